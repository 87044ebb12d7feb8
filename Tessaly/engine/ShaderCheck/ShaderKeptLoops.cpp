// Loops the driver keeps as loops, one after another. llvmpipe counts every turn of every loop it keeps against one
// counter for the whole shader, and LLVM's analysis of the loops follows that counter from each such loop into the
// next: its time grows several times over with each more such loop in a row, wherever they stand outside other loops
// (the ways through an if count both), whatever their counters and bounds: 12 take it 1 s, 13 2.1 s, 14 5.6 s, 15
// 20 s, 20 more than 100 s. A loop that holds a loop the driver surely keeps is no such loop: the analysis does not
// follow the counter through it (80 of them in a row: 0.8 s). Unless nothing the inner loop makes reaches the output,
// or a break under no if ends its first turn: the driver removes it, or makes an if of it, and the loop around is one
// of those again (16 such: past 60 s).
#include <algorithm>

#include "Saturating.h"
#include "ShaderMeasure.h"

namespace {

using saturating::add;
using saturating::multiply;
using saturating::subtract;

int64_t valueOf(const std::unordered_map<std::string_view, int64_t>& of, std::string_view function) {
  const auto found = of.find(function);
  return found == of.end() ? 0 : found->second;
}

// The most instructions the driver may make of some of a function's costs: each operation one and its work more,
// each texture read one.
int64_t instructions(const ShaderCosts& c) { return add(add(c.operations, c.work), c.samples); }

}  // namespace

void ShaderMeasure::liveDone() {
  std::unordered_set<uint32_t> reaches;  // the variables whose value reaches what the function gives, from here on
  liveLoops_.assign(loops_.size(), false);
  liveCalls_.assign(current_->calls.size(), false);
  for (size_t i = made_.size(); i-- > 0;) {
    const Made& m = made_[i];
    bool live = m.given;
    for (uint32_t id : m.assigns)
      live = live || reaches.count(id) || !scopes_[id].local || passesBack_.count(id);
    if (!live) continue;
    // A value replaced on every way through ends what reaches of the one before.
    if (m.replaces && m.always && m.target != Made::kNothing) reaches.erase(m.target);
    reaches.insert(reads_.begin() + static_cast<std::ptrdiff_t>(m.readsFrom),
                   reads_.begin() + static_cast<std::ptrdiff_t>(m.readsTo));
    for (size_t k = m.loop; k != SIZE_MAX && !liveLoops_[k]; k = loops_[k].parent) liveLoops_[k] = true;
    for (size_t c = m.callsFrom; c < m.callsTo && c < liveCalls_.size(); ++c) liveCalls_[c] = true;
  }
}

void ShaderMeasure::keptLoopsDone() {
  // The driver surely unrolls a loop whose turns the text counts from constants, at most as many as it unrolls, with
  // no way out before them, every loop inside it surely unrolled, no call of a function that may keep a loop, and
  // turns whose instructions, those of what it calls included, it surely unrolls. Loops inside others first (a
  // loop's record follows its parent's); a loop's turn holds those inside it once or once per turn (loopEnded), and
  // each of their turns is counted here.
  const size_t count = loops_.size();
  std::vector<int64_t> turn(count), total(count);
  std::vector<bool> unrolled(count, true), holdsKept(count, false);
  std::vector<size_t> owner(current_->calls.size(), SIZE_MAX);  // the innermost loop around each call
  for (size_t k = 0; k < count; ++k)
    for (size_t i = loops_[k].callsFrom; i < loops_[k].callsTo && i < owner.size(); ++i) owner[i] = k;
  for (size_t k = 0; k < count; ++k) turn[k] = instructions(loops_[k].turn);
  for (size_t i = 0; i < owner.size(); ++i) {
    if (owner[i] == SIZE_MAX) continue;
    const std::string_view callee = current_->calls[i].name;
    turn[owner[i]] = add(turn[owner[i]], valueOf(instructionsOf_, callee));
    if (valueOf(keptLoopsOf_, callee) > 0) unrolled[owner[i]] = false;
    // A loop the callee surely keeps, inside every loop around the call.
    if (uncountedIn_.count(callee) && liveCalls_[i])
      for (size_t p = owner[i]; p != SIZE_MAX; p = loops_[p].parent) holdsKept[p] = true;
  }
  for (size_t k = count; k-- > 0;) {
    const LoopRecord& r = loops_[k];
    total[k] = multiply(std::max<int64_t>(r.turns, 1), turn[k]);
    unrolled[k] = unrolled[k] && r.sure && !r.kept && r.turns <= kUnrolledTurns && total[k] <= kUnrolledCost;
    if (r.parent == SIZE_MAX) continue;
    // The parent's turn holds this loop's body once, or once per turn where it was counted so (loopEnded): the rest
    // of its turns.
    const int64_t counted = r.turns >= 2 && !r.candidate ? r.turns : 1;
    turn[r.parent] = add(subtract(turn[r.parent], multiply(instructions(r.turn), counted)), total[k]);
    unrolled[r.parent] = unrolled[r.parent] && unrolled[k];
    if ((r.uncounted && !r.once && liveLoops_[k]) || holdsKept[k]) holdsKept[r.parent] = true;
  }
  int64_t kept = 0;
  bool uncounted = false;
  for (size_t k = 0; k < count; ++k) {
    const LoopRecord& r = loops_[k];
    uncounted = uncounted || (r.uncounted && !r.once && liveLoops_[k]);
    if (r.parent == SIZE_MAX && !holdsKept[k] && !unrolled[k]) kept = add(kept, 1);
  }
  // With those of the functions it calls outside every loop, and what the function brings where it is called.
  int64_t most = instructions(current_->own);
  for (size_t i = 0; i < current_->calls.size(); ++i) {
    const ShaderCall& c = current_->calls[i];
    most = add(most, multiply(valueOf(instructionsOf_, c.name), c.multiplier));
    if (c.outer) kept = add(kept, valueOf(keptLoopsOf_, c.name));
    uncounted = uncounted || (uncountedIn_.count(c.name) && liveCalls_[i]);
  }
  current_->own.keptLoops = kept;
  int64_t& keptOf = keptLoopsOf_[current_->name];
  keptOf = std::max(keptOf, kept);
  int64_t& instructionsOf = instructionsOf_[current_->name];
  instructionsOf = std::max(instructionsOf, most);
  if (uncounted) uncountedIn_.insert(current_->name);
}
