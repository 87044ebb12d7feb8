// Any bytes through the GLSL translator, in the channel order a load uses, as a load reaches it: as a kernel file;
// as the kernel and the evaluateParameters text of a one-node graph whose parameters are the kernel's; and, where
// they read as a graph file, every node of that graph. Both shaders are generated, never compiled. The translation
// must end, without a sanitizer finding, with host memory balanced; the one node must find its kernel.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzHostCall.h"
#include "PBKParser.h"
#include "pb2glsl.h"
#include "pbGraph.h"
#include "pbGraphInfo.h"
#include "pbGraphReader.h"

namespace {

constexpr int kChannelOrder = pbGraph::eSwizzleARGB;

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
  aeString vertex, fragment;
  if (pbgNode2glsl(graph, 0, vertex, fragment, kChannelOrder) != 0) std::abort();
}

void translateGraphFile(const aeString& text) {
  pbGraphInfo graph;
  if (GenerateGraphInfoFromMemory(text.c_str(), graph) != 0) return;
  for (size_t j = 0; j < graph.nodes.size(); ++j) {
    aeString vertex, fragment;
    const int result = pbgNode2glsl(graph, static_cast<int>(j), vertex, fragment, kChannelOrder);
    if (result != 0 && result != -1) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runInHostCall([&] {
    const aeString text(reinterpret_cast<const char*>(data), size);
    pbKernelInfo kernel;
    PBKParser(text, kernel).parse();
    aeString vertex, fragment;
    if (pbk2glsl(kernel, vertex, fragment, kChannelOrder) != 0) std::abort();
    translateOneNodeGraph(text, kernel);
    translateGraphFile(text);
  });
  return 0;
}
