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

std::string str(const aeString& s) { return std::string(s.c_str(), s.size()); }

}  // namespace

std::vector<GLBaseline::Stage> twirlStages(tsyhost::SimHost& host, int width, int height) {
  EngineCall engine(host);
  const std::string text = readText(exampleFile("twirl.pbk"));
  pbKernelInfo kernel;
  PBKParser(aeString(text.data(), text.size()), kernel).parse();
  aeString vertex, fragment;
  pbk2glsl(kernel, vertex, fragment, pbGraph::eSwizzleARGB);
  GLBaseline::Stage stage{str(vertex), str(fragment), "src", {}};
  stage.uniforms = {{"center", {width * 0.5f, height * 0.5f}}, {"angle", {120.0f}}, {"radius", {90.0f}}};
  return {stage};
}

std::vector<GLBaseline::Stage> chainStages(tsyhost::SimHost& host, int nodes) {
  EngineCall engine(host);
  pbGraphInfo info;
  GenerateGraphInfoFromMemory(readText(chainGraphFile(nodes)).c_str(), info);
  std::vector<GLBaseline::Stage> stages;
  for (int j = 0; j < static_cast<int>(info.nodes.size()); ++j) {
    aeString vertex, fragment;
    pbgNode2glsl(info, j, vertex, fragment, pbGraph::eSwizzleARGB);
    stages.push_back({str(vertex), str(fragment), kChainInput, {{str(pbGraphUniformName("gain")), {kChainGain}}}});
  }
  return stages;
}

}  // namespace bench
