/*
 * Builds and renders one kernel node. The constructors add one socket per kernel input before the
 * NodeImpl is created. render renders every wired source first, then draws with this node's
 * program. The done flag limits each node to one render between clear calls, so ReadPixels returns
 * this frame's output only after render has run.
 */
#include "Node.h"

#include <cstring>

#include "NodeImpl.h"
#include "pbGraph.h"
#include "pbGraphInfo.h"
#include "pbKernelInfo.h"

// The program last: nothing that can run out of host memory may follow it, as a constructor that throws never runs
// the destructor that would delete it.
Node::Node(const pbGraph& graph, const pbKernelInfo& kernel, ShaderBudget& budget, ProbeGate* gate)
    : NodeBase(graph, kernel.name) {
  for (const pbVariable& input : kernel.inputs) addSocket(input.declaredName());
  impl = new NodeImpl(kernel, graph.channelOrder, budget, gate);
}

// Only the first kernel whose name matches the node's kernelName gives sockets; with no match the
// node has none, and the NodeImpl is still created.
Node::Node(const pbGraph& graph, const pbGraphInfo& info, unsigned j, ShaderBudget& budget, ProbeGate* gate)
    : NodeBase(graph, info.nodes[j].nodeID) {
  for (const pbKernelInfo& kernel : info.kernels) {
    if (std::strcmp(kernel.name, info.nodes[j].kernelName) != 0) continue;
    for (const pbVariable& input : kernel.inputs) addSocket(input.declaredName());
    break;
  }
  impl = new NodeImpl(info, j, graph.channelOrder, budget, gate);
}

Node::~Node() { delete impl; }

void Node::render(const RenderInfo& info) {
  if (done) return;
  // Sources render first, so the textures bound for them afterwards hold this frame's output; a
  // source that is already done returns at once.
  for (const Socket& s : sockets)
    if (s.source) s.source->render(info);
  if (impl) {
    impl->beginRender();
    // An unlinked program gets no uploads or input bindings; impl->render still sizes the texture
    // and clears it.
    if (impl->isLinked()) {
      info.upload(impl->program);
      owner->uploadParameters(impl->program);
      bindInputs(info);
    }
    impl->render(info);
  }
  // Reached even without impl, so the default program and frame buffer are left bound for whatever
  // GL work follows.
  glUseProgram(0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  done = true;
}

// Inputs go to texture units 1 to n; an input that no connection feeds reads transparent black.
void Node::bindInputs(const RenderInfo& info) const {
  PixelSize sizes[pbGraph::MaxInputs];
  // Sockets beyond MaxInputs get no texture unit and no pixel size.
  const size_t n = std::min<size_t>(sockets.size(), pbGraph::MaxInputs);
  for (size_t i = 0; i < n; ++i) {
    const Socket& s = sockets[i];
    const int unit = static_cast<int>(i) + 1;
    if (s.source) {
      s.source->updateTexture(impl->program, s.name, unit);
      sizes[i] = s.source->getPixelSize(info);
    } else {
      bindTextureToUnit(impl->program, s.name, unit, owner->getBlankTexture());
      sizes[i] = PixelSize{1.0f, 1.0f};
    }
  }
  // Reads 2n floats from the packed array: with two sockets, x0, y0, x1, y1. A program that never
  // declares the uniform gets location -1, and GL ignores the call.
  if (n) glUniform2fv(glGetUniformLocation(impl->program, "tsyk_texturePixelSize"), static_cast<GLsizei>(n), &sizes[0].x);
}

void Node::clear() {
  if (impl) impl->clear();
  done = false;
}

void Node::ReadPixels(pbImage& image) const {
  if (done && impl) impl->target.readImage(image);
}

void Node::updateTexture(unsigned program, char const* socketName, int unit) const {
  bindTextureToUnit(program, socketName, unit, getGLTextureHandle());
}

// Only the horizontal size follows the output's pixel aspect; an image node instead reports the
// aspect of its own layer.
NodeBase::PixelSize Node::getPixelSize(const RenderInfo& info) const { return {info.output.pixelAspect, 1.0f}; }

// Zero without impl, so a consumer then binds texture 0 for this input.
unsigned Node::getGLTextureHandle() const { return impl ? impl->target.texture : 0; }
