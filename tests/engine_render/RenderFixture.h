// Ground of the render tests: host memory for the engine's objects, a desktop OpenGL context current, the three
// print channels captured, and host-order pixel buffers at 8, 16 and 32 bits.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "HostGLFixture.h"
#include "ImageNode.h"
#include "NodeBase.h"
#include "RenderInfo.h"
#include "pbGraph.h"
#include "pbKernelInfo.h"
#include "pbPrint.h"

// What each print channel received during one test.
struct PrintCapture {
  static std::string& channel(int c) {
    static std::string text[3];
    return text[c];
  }
  static void install() {
    for (int c = 0; c < 3; ++c) channel(c).clear();
    set_pbPrinter([](char const* t) { channel(0) += t; }, PrintDebug);
    set_pbPrinter([](char const* t) { channel(1) += t; }, PrintNotice);
    set_pbPrinter([](char const* t) { channel(2) += t; }, PrintErrorLog);
  }
  static void remove() {
    for (PrinterType c : {PrintDebug, PrintNotice, PrintErrorLog}) set_pbPrinter(nullptr, c);
  }
};

class RenderFixture : public HostGLFixture {
 protected:
  void SetUp() override {
    HostGLFixture::SetUp();
    PrintCapture::install();
  }
  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    PrintCapture::remove();
    HostGLFixture::TearDown();
  }
  static const std::string& printed(int c) { return PrintCapture::channel(c); }
};

// One pixel in the host's order as normalised values: 1.0 is 255 at 8 bits and 32768 at 16 bits.
struct Argb {
  float a, r, g, b;
};

// A host pixel buffer of width x height pixels (rows of rowLength pixels) at 1, 2 or 4 bytes per channel, channels
// stored alpha, red, green, blue.
class HostBuffer {
 public:
  HostBuffer(uint32_t channelSize, uint32_t width, uint32_t height, uint32_t rowLength = 0)
      : size(channelSize), w(width), h(height), row(rowLength ? rowLength : width),
        bytes(static_cast<size_t>(row) * height * 4 * channelSize) {}

  // The white level of the depth: 255, 32768 or 1.
  static float white(uint32_t channelSize) { return channelSize == 1 ? 255.0f : channelSize == 2 ? 32768.0f : 1.0f; }

  void setRaw(uint32_t x, uint32_t y, int c, float raw) {
    uint8_t* at = &bytes[(static_cast<size_t>(y) * row + x) * 4 * size + c * size];
    if (size == 1) *at = static_cast<uint8_t>(raw);
    if (size == 2) {
      const uint16_t v = static_cast<uint16_t>(raw);
      std::memcpy(at, &v, 2);
    }
    if (size == 4) std::memcpy(at, &raw, 4);
  }
  float raw(uint32_t x, uint32_t y, int c) const {
    const uint8_t* at = &bytes[(static_cast<size_t>(y) * row + x) * 4 * size + c * size];
    if (size == 1) return *at;
    if (size == 2) {
      uint16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
    float f;
    std::memcpy(&f, at, 4);
    return f;
  }
  void set(uint32_t x, uint32_t y, Argb p) {
    const float k = white(size);
    setRaw(x, y, 0, p.a * k);
    setRaw(x, y, 1, p.r * k);
    setRaw(x, y, 2, p.g * k);
    setRaw(x, y, 3, p.b * k);
  }
  void fill(float raw) {
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < row; ++x)
        for (int c = 0; c < 4; ++c) setRaw(x, y, c, raw);
  }

  // The buffer as an image of the render, placed at (x, y).
  pbImage image(int32_t layer, int32_t x = 0, int32_t y = 0) {
    pbImage i;
    i.layerIndex = layer;
    i.channelSize = size;
    i.channelCount = 4;
    i.originX = x;
    i.originY = y;
    i.width = w;
    i.height = h;
    i.rowLength = row;
    i.data = bytes.data();
    return i;
  }

  uint32_t size, w, h, row;
  std::vector<uint8_t> bytes;
};

// The frame of a render of width x height at the given depth.
inline RenderInfo frameOf(uint32_t channelSize, uint32_t width, uint32_t height) {
  RenderInfo info;
  info.output.layerIndex = 0;
  info.output.channelSize = channelSize;
  info.output.channelCount = 4;
  info.output.width = width;
  info.output.height = height;
  info.output.rowLength = width;
  return info;
}

// A kernel as the parser hands it over: declarations kept in the body, parameters listed beside it.
inline pbKernelInfo kernelOf(char const* name, std::vector<char const*> inputs, char const* body) {
  pbKernelInfo k;
  k.setName(name);
  for (char const* input : inputs) k.inputs.push_back(pbVariable(pbVariable::pbImage4, input));
  k.output = pbVariable(pbVariable::pbPixel4, "dst");
  k.body = body;
  return k;
}

// Kernel bodies shared by the tests, in the form the parser hands over (declarations kept, metadata removed).
namespace kernels {
// Red takes green, green takes blue, blue takes red, alpha stays.
inline char const* rotate() {
  return "input image4 src;\noutput pixel4 dst;\n"
         "void evaluatePixel(){ pixel4 p = sampleNearest(src, outCoord()); dst = pixel4(p.g, p.b, p.r, p.a); }\n";
}
inline char const* invert() {
  return "input image4 src;\noutput pixel4 dst;\n"
         "void evaluatePixel(){ pixel4 p = sampleNearest(src, outCoord()); dst = pixel4(1.0 - p.rgb, p.a); }\n";
}
// The sum of two inputs.
inline char const* add() {
  return "input image4 a;\ninput image4 b;\noutput pixel4 dst;\n"
         "void evaluatePixel(){ dst = sampleNearest(a, outCoord()) + sampleNearest(b, outCoord()); }\n";
}
}  // namespace kernels

// Renders a frame, reads the whole render back from the output node and ends the frame.
inline HostBuffer renderAndRead(pbGraph& g, const RenderInfo& info) {
  HostBuffer out(info.output.channelSize, info.output.width, info.output.height);
  out.fill(info.output.channelSize == 4 ? -9.0f : 7.0f);
  g.render(info);
  pbImage o = out.image(0);
  if (g.isValid()) g.nodes[g.outputNodeIndex]->ReadPixels(o);
  g.clear();
  return out;
}
