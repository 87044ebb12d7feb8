// What the shader check makes of a kernel or graph file, its text translated as the plug-in translates it: whether
// the plug-in would compile every node (the limits with llvmpipe's 128 components between the shaders, the budget
// spent node by node), and what its nodes count and cost together.
#pragma once
#include <string>

#include "ShaderLimits.h"

namespace bench {

struct CheckedText {
  bool translated = false;  // some node was translated
  bool kept = false;
  int refusedNode = -1;  // the first node refused, when one is
  ShaderLimitFinding finding;
  ShaderCounts counts;  // every node's, kept or not
  ShaderCost cost;
};

CheckedText checkText(const std::string& text, bool graph);

// "cost 40.0% of the time, 21.5% of the memory (texture reads 100, ...)".
std::string describeCost(const CheckedText& checked);

}  // namespace bench
