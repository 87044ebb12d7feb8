// The OpenGL side of a kernel node: the program compiled from the kernel's translated shaders and the texture and
// frame buffer it draws into.
#pragma once
#include "GLRenderTarget.h"
#include "ProbeGate.h"
#include "RenderInfo.h"
#include "ShaderLimits.h"
#include "aeLibInit.h"
#include "pb2glsl.h"
#include "pbGraph.h"

// The limits a shader is held to in the current context: the table's, with the driver's own maximum of the
// components passed between the shaders.
ShaderLimitValues shaderLimitsOfContext();

class NodeImpl : public aeBase {
 public:
  // The kernel's shaders are compiled only within the budget, which they spend (a graph's nodes share one), and,
  // with a gate, only when the gate's verdict allows it.
  NodeImpl(const pbKernelInfo& kernel, pbGraph::eSwizzle order, ShaderBudget& budget, ProbeGate* gate = nullptr);
  NodeImpl(const pbGraphInfo& info, unsigned j, pbGraph::eSwizzle order, ShaderBudget& budget,
           ProbeGate* gate = nullptr);
  ~NodeImpl() override;
  NodeImpl(const NodeImpl&) = delete;
  NodeImpl& operator=(const NodeImpl&) = delete;

  // Binds the frame buffer for drawing and uses the program (none when it failed to link).
  void beginRender() const;
  // Draws the frame: the texture takes the render size and format, starts transparent black and is covered by
  // one polygon drawn with the program. A program that did not link draws nothing.
  void render(const RenderInfo& info);
  void ReadPixels(int x, int y, int width, int height, int rowLength, unsigned format, unsigned type, void* data,
                  bool scale16) const;
  // Shrinks the texture to one pixel.
  void clear() { target.shrink(); }

  bool isLinked() const { return linked; }

  GLRenderTarget target;
  GLuint program = 0;

 private:
  // Creates the OpenGL objects and compiles and links the program. Failures are reported on the print channels
  // (headline on 0 and 1, source and log on standard output, name and log on 2) and the node stays in the graph.
  void _init(char const* name, char const* vertex, char const* fragment);
  // Whether both shaders keep the limits of the compiler (ShaderLimits.h) and what is left of the budget, which
  // they then spend. A shader past one never reaches the driver: it is reported like one that does not compile,
  // naming `who` (the kernel, or the node and its kernel, `graphKernel` for a graph node), the line, the function,
  // what was found and the limit, and the node keeps its texture and no program. Always true while the check is
  // off (shaderModelOn).
  bool withinLimits(char const* name, const aeString& who, char const* graphKernel, const aeString& vertex,
                    const pbShaderLines& vertexLines, const aeString& fragment, const pbShaderLines& fragmentLines,
                    ShaderBudget& budget);
  // Whether the gate lets the pair be compiled here. A pair it refuses is reported as this process's driver would
  // have reported it (the probe's driver's logs), or, when the driver's compiler crashed or passed its time or
  // memory, as one that does not compile, naming `who` and the cause; the node keeps its texture and no program.
  bool allowedByGate(ProbeGate* gate, char const* name, const aeString& who, const aeString& vertex,
                     const aeString& fragment);

  bool linked = false;
};
