// Any bytes through the GLSL translator, in the channel order a load uses, as a load reaches it: as a kernel file;
// as the kernel and the evaluateParameters text of a one-node graph whose parameters are the kernel's; and, where
// they read as a graph file, every node of that graph. Both shaders are generated, never compiled, and measured
// against the limits of the driver's compiler as a load measures them. The translation and the check must end,
// without a sanitizer finding, with host memory balanced; the one node must find its kernel; every line of a
// shader must have its origin, and a limit passed must name a line of the shader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzHostCall.h"
#include "PBKParser.h"
#include "ShaderLimits.h"
#include "pb2glsl.h"
#include "pbGraph.h"
#include "pbGraphInfo.h"
#include "pbGraphReader.h"

namespace {

constexpr int kChannelOrder = pbGraph::eSwizzleARGB;

void check(const aeString& shader, const pbShaderLines& lines) {
  size_t count = 1;
  for (char c : shader) count += c == '\n';
  if (lines.size() != count) std::abort();
  ShaderLimitFinding finding;
  if (!checkShaderLimits(shader.c_str(), finding) && finding.line > count) std::abort();
}

// Both shaders of a kernel or node, with where their lines come from, measured.
template <class Translate>
int translated(Translate translate) {
  aeString vertex, fragment;
  pbShaderLines vertexLines, fragmentLines;
  const int result = translate(vertex, fragment, &vertexLines, &fragmentLines);
  if (result == 0) {
    check(vertex, vertexLines);
    check(fragment, fragmentLines);
  }
  return result;
}

// The node is named after the kernel, so that its evaluateParameters text can address the kernel's parameters as
// a graph file's would; the graph's parameters carry the same names, so that the rewriting renames them too.
void translateOneNodeGraph(const aeString& text, const pbKernelInfo& kernel) {
  pbGraphInfo graph;
  graph.parameters = kernel.parameters;
  graph.kernels.push_back(kernel);
  pbGraphInfo::pbgNodeInfo node;
  node.setNodeID(kernel.name);
  node.setKernelName(kernel.name);
  node.evaluateParameters = text;
  node.parse(graph);
  graph.nodes.push_back(node);
  const int result = translated([&](aeString& v, aeString& f, pbShaderLines* vl, pbShaderLines* fl) {
    return pbgNode2glsl(graph, 0, v, f, kChannelOrder, vl, fl);
  });
  if (result != 0) std::abort();
}

void translateGraphFile(const aeString& text) {
  pbGraphInfo graph;
  if (GenerateGraphInfoFromMemory(text.c_str(), graph) != 0) return;
  for (size_t j = 0; j < graph.nodes.size(); ++j) {
    const int result = translated([&](aeString& v, aeString& f, pbShaderLines* vl, pbShaderLines* fl) {
      return pbgNode2glsl(graph, static_cast<int>(j), v, f, kChannelOrder, vl, fl);
    });
    if (result != 0 && result != -1) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runInHostCall([&] {
    const aeString text(reinterpret_cast<const char*>(data), size);
    pbKernelInfo kernel;
    PBKParser(text, kernel).parse();
    const int result = translated([&](aeString& v, aeString& f, pbShaderLines* vl, pbShaderLines* fl) {
      return pbk2glsl(kernel, v, f, kChannelOrder, vl, fl);
    });
    if (result != 0) std::abort();
    translateOneNodeGraph(text, kernel);
    translateGraphFile(text);
  });
  return 0;
}
