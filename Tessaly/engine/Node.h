// A kernel node: runs one translated kernel over the render area, reading its inputs from the nodes wired to its
// sockets.
#pragma once
#include "NodeBase.h"

class NodeImpl;
class pbKernelInfo;
class pbGraphInfo;
class ProbeGate;
class ShaderBudget;

class Node : public NodeBase {
 public:
  // Its shaders spend the budget of the graph's shaders (ShaderLimits.h) and, with a gate, are compiled only as far
  // as the gate allows (ProbeGate.h).
  Node(const pbGraph& graph, const pbKernelInfo& kernel, ShaderBudget& budget, ProbeGate* gate);
  Node(const pbGraph& graph, const pbGraphInfo& info, unsigned j, ShaderBudget& budget, ProbeGate* gate);
  ~Node() override;

  int nodeType() const override { return 1; }
  void ReadPixels(pbImage& image) const override;
  void render(const RenderInfo& info) override;
  void clear() override;
  void updateTexture(unsigned program, char const* name, int unit) const override;
  PixelSize getPixelSize(const RenderInfo& info) const override;
  unsigned getGLTextureHandle() const override;

  NodeImpl* impl = nullptr;  // owned; null only when host memory ran out

 private:
  void bindInputs(const RenderInfo& info) const;
};
