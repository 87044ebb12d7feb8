// Graphs under test, deleted with the context still current, and an 8-bit frame with distinct values in every
// channel.
#pragma once
#include <memory>

#include "RenderFixture.h"

struct GraphDeleter {
  void operator()(pbGraph* g) const { delete g; }
};
using GraphPtr = std::unique_ptr<pbGraph, GraphDeleter>;

class Graphs : public RenderFixture {
 protected:
  GraphPtr build(const pbGraphInfo& info) { return GraphPtr(new pbGraph(info, pbGraph::eSwizzleARGB)); }
  GraphPtr build(const pbKernelInfo& k) { return GraphPtr(new pbGraph(k, pbGraph::eSwizzleARGB)); }

  // One 8-bit frame of 3x2 whose input layer 0 holds distinct values in every channel.
  RenderInfo frame() {
    input = std::make_unique<HostBuffer>(1, 3, 2);
    for (uint32_t y = 0; y < 2; ++y)
      for (uint32_t x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c) input->setRaw(x, y, c, static_cast<float>(10 + 40 * c + 7 * (y * 3 + x)));
    RenderInfo info = frameOf(1, 3, 2);
    info.inputs[0] = input->image(0);
    return info;
  }
  float in(uint32_t x, uint32_t y, int c) const { return input->raw(x, y, c); }

  // The samples OpenGL counted as drawn while the graph rendered this frame.
  static GLuint samplesDrawn(pbGraph& g, const RenderInfo& info) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    g.render(info);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    return samples;
  }

  std::unique_ptr<HostBuffer> input;
};
