/*
 * Turns kernel and graph text into vertex and fragment shader pairs through the engine's own
 * parser and translators, then wraps them as baseline stages with fixed uniform values.
 * translateText relies on an EngineCall that is already alive. The other functions each make one,
 * on the given host or on a fresh SimHost, before they translate.
 */
#include "BaselineStages.h"

#include "BenchFiles.h"
#include "EngineCall.h"
#include "PBKParser.h"
#include "pb2glsl.h"
#include "pbGraph.h"
#include "pbGraphInfo.h"
#include "pbGraphReader.h"

namespace bench {

namespace {

// Copies by size, so embedded zero bytes survive.
std::string str(const aeString& s) { return std::string(s.c_str(), s.size()); }

}  // namespace

std::vector<Shaders> translateText(const std::string& text, bool graph) {
  std::vector<Shaders> out;
  aeString vertex, fragment;
  if (graph) {
    pbGraphInfo info;
    GenerateGraphInfoFromMemory(text.c_str(), info);
    // One pair per node index of the graph, in node order.
    for (int j = 0; j < static_cast<int>(info.nodes.size()); ++j) {
      pbgNode2glsl(info, j, vertex, fragment, pbGraph::eSwizzleARGB);
      out.push_back({str(vertex), str(fragment)});
    }
  } else {
    pbKernelInfo kernel;
    PBKParser(aeString(text.data(), text.size()), kernel).parse();
    pbk2glsl(kernel, vertex, fragment, pbGraph::eSwizzleARGB);
    out.push_back({str(vertex), str(fragment)});
  }
  return out;
}

std::vector<Shaders> translateAlone(const std::string& text, bool graph) {
  tsyhost::SimHost host;
  // Kept alive across the translation, because the engine's strings are allocated in this host's
  // memory.
  EngineCall engine(host);
  return translateText(text, graph);
}

std::vector<GLBaseline::Stage> twirlStages(tsyhost::SimHost& host, int width, int height) {
  EngineCall engine(host);
  const Shaders s = translateText(readText(exampleFile("twirl.pbk")), false).at(0);
  GLBaseline::Stage stage{s.vertex, s.fragment, "src", {}};
  // The centre is half the layer size: a 640 x 480 layer gives (320, 240).
  stage.uniforms = {{"center", {width * 0.5f, height * 0.5f}}, {"angle", {120.0f}}, {"radius", {90.0f}}};
  return {stage};
}

std::vector<GLBaseline::Stage> chainStages(tsyhost::SimHost& host, int nodes) {
  EngineCall engine(host);
  std::vector<GLBaseline::Stage> stages;
  for (const Shaders& s : translateText(readText(chainGraphFile(nodes)), true))
    stages.push_back({s.vertex, s.fragment, kChainInput, {{str(pbGraphUniformName("gain")), {kChainGain}}}});
  return stages;
}

}  // namespace bench
