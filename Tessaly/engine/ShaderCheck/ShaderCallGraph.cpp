/*
 * Works out each shader function's costs with every call inlined. ShaderCosts keeps saturating
 * totals that can be multiplied by loop turns, subtracted and repeated. inlineCalls merges the
 * overloads of a name into one node and links each call to the node of the name it calls. It then
 * walks the call graph depth first on an explicit stack, so each name's inlined totals are built
 * only from callees whose totals are complete. Calls back into a name still being walked are
 * skipped.
 */
#include "ShaderCallGraph.h"

#include <algorithm>
#include <unordered_map>

#include "Saturating.h"

using namespace saturating;

// Each field grows by other's value times `times`, stopping at the 64-bit ends; with times 3 and
// other.tokens 10, tokens grows by 30.
void ShaderCosts::add(const ShaderCosts& other, int64_t times) {
  tokens = saturating::add(tokens, multiply(other.tokens, times));
  elements = saturating::add(elements, multiply(other.elements, times));
  branches = saturating::add(branches, multiply(other.branches, times));
  samples = saturating::add(samples, multiply(other.samples, times));
  operations = saturating::add(operations, multiply(other.operations, times));
  work = saturating::add(work, multiply(other.work, times));
  maskedWork = saturating::add(maskedWork, multiply(other.maskedWork, times));
  keptLoops = saturating::add(keptLoops, multiply(other.keptLoops, times));
  // Not multiplied: one copy of the table serves every turn.
  constantReads = saturating::add(constantReads, other.constantReads);
}

// Fieldwise saturating difference, the inverse of add with times 1.
ShaderCosts ShaderCosts::since(const ShaderCosts& before) const {
  ShaderCosts added;
  added.tokens = subtract(tokens, before.tokens);
  added.elements = subtract(elements, before.elements);
  added.branches = subtract(branches, before.branches);
  added.samples = subtract(samples, before.samples);
  added.operations = subtract(operations, before.operations);
  added.work = subtract(work, before.work);
  added.maskedWork = subtract(maskedWork, before.maskedWork);
  added.keptLoops = subtract(keptLoops, before.keptLoops);
  added.constantReads = subtract(constantReads, before.constantReads);
  return added;
}

// With before.tokens 5 and tokens now 12, the 7 added count 4 times: 5 + 28 = 33; constantReads
// still once.
void ShaderCosts::repeatSince(const ShaderCosts& before, int64_t times) {
  const ShaderCosts added = since(before);
  *this = before;
  add(added, times);
}

// First pass: one node per name, in order of first definition, each cost the largest over its
// overloads, field by field.
std::vector<ShaderInlined> inlineCalls(const std::vector<ShaderFunction>& functions) {
  std::vector<ShaderInlined> nodes;
  std::unordered_map<std::string_view, size_t> nodeOf;
  for (const ShaderFunction& f : functions) {
    const auto found = nodeOf.emplace(f.name, nodes.size());
    if (found.second) {
      nodes.emplace_back();
      nodes.back().name = f.name;
      nodes.back().line = f.line;
    }
    ShaderInlined& own = nodes[found.first->second];
    // The maxima are taken field by field, so one node may join the tokens of one overload with
    // the samples of another.
    own.costs.tokens = std::max(own.costs.tokens, f.own.tokens);
    own.costs.elements = std::max(own.costs.elements, f.own.elements);
    own.costs.branches = std::max(own.costs.branches, f.own.branches);
    own.costs.samples = std::max(own.costs.samples, f.own.samples);
    own.costs.constantReads = std::max(own.costs.constantReads, f.own.constantReads);
    own.costs.operations = std::max(own.costs.operations, f.own.operations);
    own.costs.work = std::max(own.costs.work, f.own.work);
    own.costs.maskedWork = std::max(own.costs.maskedWork, f.own.maskedWork);
    own.costs.keptLoops = std::max(own.costs.keptLoops, f.own.keptLoops);
    own.nesting = std::max(own.nesting, f.nesting);
  }
  // Second pass: calls and callees stay parallel, index for index; calls of names with no node are
  // dropped.
  for (const ShaderFunction& f : functions) {
    ShaderInlined& node = nodes[nodeOf[f.name]];
    for (const ShaderCall& c : f.calls) {
      const auto callee = nodeOf.find(c.name);
      if (callee == nodeOf.end()) continue;
      node.calls.push_back(c);
      node.callees.push_back(callee->second);
      nodes[callee->second].called = true;
    }
  }

  // Depth first on a stack of its own; each name is done once its callees are.
  enum State : uint8_t { New, Open, Done };
  std::vector<State> state(nodes.size(), New);
  // Starts from the own costs; callees' totals are added into these copies, while nodes keeps each
  // name's own costs and calls.
  std::vector<ShaderInlined> inlined = nodes;
  std::vector<std::pair<size_t, size_t>> stack;  // node, next call
  for (size_t root = 0; root < nodes.size(); ++root) {
    if (state[root] != New) continue;
    state[root] = Open;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      const size_t v = stack.back().first;
      // Steps to the node's next call; a New callee is pushed, while an Open or Done one is not
      // pushed again.
      if (stack.back().second < nodes[v].callees.size()) {
        const size_t w = nodes[v].callees[stack.back().second++];
        if (state[w] == New) {
          state[w] = Open;
          stack.push_back({w, 0});
        }
        continue;
      }
      // Every callee has been walked: fold them in; a function that calls nothing keeps depth 1.
      ShaderInlined& r = inlined[v];
      r.depth = 1;
      for (size_t i = 0; i < nodes[v].calls.size(); ++i) {
        const size_t w = nodes[v].callees[i];
        // Open here means the callee is still on the stack, a call back into it, which adds
        // nothing.
        if (state[w] != Done) continue;
        const ShaderCall& c = nodes[v].calls[i];
        const ShaderInlined& callee = inlined[w];
        // Every call is a copy of the function.
        ShaderCosts copy = callee.costs;
        copy.work = 0;
        copy.tokens = 0;
        copy.keptLoops = 0;  // counted with the calls already
        r.costs.add(copy, c.multiplier);
        // A kept loop's body compiles once: 40 callee tokens under tokenTurns 1 add 40, though the
        // multiplier may be 8.
        r.costs.tokens = saturating::add(r.costs.tokens, multiply(callee.costs.tokens, c.tokenTurns));
        r.costs.work = saturating::add(r.costs.work, multiply(callee.costs.work, c.workTurns));
        // Callee work 10, workTurns 2 and 3 ifs before the call add 60 to masked work.
        r.costs.maskedWork =
            saturating::add(r.costs.maskedWork, multiply(multiply(callee.costs.work, c.workTurns), c.ifsBefore));
        r.nesting = std::max(r.nesting, saturating::add(c.nesting, callee.nesting));
        // One more than the callee's longest chain.
        r.depth = std::max(r.depth, saturating::add(callee.depth, 1));
      }
      // Marked Done only after folding, so later callers read full totals.
      state[v] = Done;
      stack.pop_back();
    }
  }
  return inlined;
}
