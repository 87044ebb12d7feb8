#include "pbGraphInfo.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "PBKParser.h"
#include "ShaderReader.h"

namespace {

// Rewrites one node's evaluateParameters, word by word.
class EvaluateParametersParaser : public ShaderReader::Parser {
 public:
  // The graph's parameter names are looked up by search, once per word: a graph of many parameters and a long
  // text would otherwise take time in the product of the two.
  EvaluateParametersParaser(const pbGraphInfo& graph, char const* id) {
    pbCopyName(nodeID, id);
    for (const pbParameter& p : graph.parameters) graphParameters.push_back(p.declaredName());
    std::sort(graphParameters.begin(), graphParameters.end());
  }

  bool parse(ShaderReader* reader, int, ShaderReader::WordType, ShaderReader::State state,
             const aeString& word) override {
    // A word right after "." selects a field or components: it is never a node or graph parameter name.
    const bool selected = afterDot;
    afterDot = word == ".";
    if (word == "}" && reader->braceDepth == 0) {
      add(reader, "}");
      return true;
    }
    if (!text.empty() && text.back() == '\n' && (word == "\t" || word == "\n")) return false;
    if (!selected && nodeID[0] && word == nodeID) {
      if (state == ShaderReader::Preprocessor)
        add(reader, " ");
      else
        add(reader, reader->getNextWord(";"));
      return false;
    }
    if (word == ":" && reader->text.c_str()[reader->position] == ':') {
      reader->seek(1);
      add(reader, " ");
      return false;
    }
    if (!selected && isGraphParameter(word)) {
      add(reader, (word[0] == '_' ? "_tsyg" : "tsyg_") + word);
      return false;
    }
    add(reader, word);
    return false;
  }

 private:
  bool isGraphParameter(const aeString& word) const {
    return std::binary_search(graphParameters.begin(), graphParameters.end(),
                              std::string_view(word.data(), word.size()));
  }

  aeVector<std::string_view> graphParameters;
  char nodeID[32];
  bool afterDot = false;
};

}  // namespace

void pbGraphInfo::pbgNodeInfo::reset() {
  nodeID[0] = kernelName[0] = kernelVendor[0] = kernelNamespace[0] = clientID[0] = '\0';
  version = 0;
  evaluateParameters.clear();
}

void pbGraphInfo::pbgNodeInfo::parse(const pbGraphInfo& graph) {
  ShaderReader reader(evaluateParameters);
  EvaluateParametersParaser rewriter(graph, nodeID);
  reader.parseLoop(rewriter);
  rewrittenEvaluateParameters = rewriter.text;
  rewrittenLines = rewriter.lines;
}

int pbGraphInfo::parseAllKernel() {
  kernels.clear();
  kernels.resize(kernelSources.size());
  for (size_t i = 0; i < kernelSources.size(); ++i) {
    PBKParser parser(kernelSources[i], kernels[i]);
    parser.parse();
  }
  for (pbgNodeInfo& node : nodes) node.parse(*this);
  return static_cast<int>(kernelSources.size());
}
