/*
 * Runs the plug-in's translation on a file's text and checks each node's shaders as the plug-in
 * would, while totalling counts and cost over every node. Each stage is checked twice: once
 * against wide() limits only to gather counts, and once against the real limits to decide whether
 * the node is kept.
 */
#include "CheckedText.h"

#include <cstdio>

#include "BaselineStages.h"
#include "MeasuredLimits.h"

namespace bench {

CheckedText checkText(const std::string& text, bool graph) {
  ShaderLimitValues limits = kShaderLimits;
  limits.set(ShaderLimit::Varyings, 128);
  // Counted whole, past any limit.
  const ShaderLimitValues unlimited = wide();
  CheckedText checked;
  ShaderBudget budget;
  int node = 0;
  for (const Shaders& s : translateAlone(text, graph)) {
    checked.translated = true;
    ShaderCost stages[2];
    // Once a node has been refused, later nodes are still counted and costed but no longer
    // checked, so finding keeps the first refusal.
    bool kept = checked.refusedNode < 0;
    for (int k = 0; k < 2; ++k) {
      const std::string* stage = k ? &s.fragment : &s.vertex;
      ShaderLimitFinding f;
      ShaderCounts c;
      checkShaderLimits(stage->c_str(), f, unlimited, &c);
      checked.counts.samples += c.samples;
      checked.counts.tokens += c.tokens;
      checked.counts.work += c.work;
      checked.counts.maskedWork += c.maskedWork;
      checked.counts.branches += c.branches;
      checked.counts.arrayComponents += c.arrayComponents;
      checked.counts.uniformComponents += c.uniformComponents;
      stages[k] = shaderCost(c);
      // Only the first stage that fails sets finding; when the vertex stage fails, the fragment
      // stage's limit check is skipped.
      if (kept && !checkShaderLimits(stage->c_str(), f, limits)) {
        kept = false;
        checked.finding = f;
      }
    }
    const ShaderCost cost = kernelCost(stages[0], stages[1]);
    checked.cost += cost;
    // The budget is spent only on kept nodes and accumulates across the graph, so a later node can
    // be refused for what earlier nodes used.
    if (kept && !budget.spend(cost, checked.finding, limits)) kept = false;
    if (!kept && checked.refusedNode < 0) checked.refusedNode = node;
    ++node;
  }
  // A translation that produced no nodes counts as not kept.
  checked.kept = checked.translated && checked.refusedNode < 0;
  return checked;
}

std::string describeCost(const CheckedText& c) {
  char text[280];
  std::snprintf(text, sizeof text,
                "cost %.1f%% of the time, %.1f%% of the memory (texture reads %lld, tokens %lld, work %lld, "
                "ifs and loops %lld, array components %lld, uniform components %lld)",
                c.cost.time / 10000.0, c.cost.memory / 10000.0, static_cast<long long>(c.counts.samples),
                static_cast<long long>(c.counts.tokens), static_cast<long long>(c.counts.work),
                static_cast<long long>(c.counts.branches),
                static_cast<long long>(c.counts.arrayComponents), static_cast<long long>(c.counts.uniformComponents));
  return text;
}

}  // namespace bench
