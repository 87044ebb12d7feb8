// Calls that give constants to the parameters a function's loops count their turns by: the function's body read
// again for each, with those constants, as the driver reads it once it has inlined the call.
#include <cstdio>
#include <string>
#include <unordered_map>

#include "Saturating.h"
#include "ShaderMeasure.h"

namespace {

using saturating::add;
using saturating::multiply;

// The most tokens a call's arguments may span and be read for the constants they give.
constexpr size_t kBoundSpan = 64;

// The arguments of the call whose "(" is at `open`, at the commas outside brackets; `end` receives its ")".
std::vector<ShaderTokenSpan> argumentsAt(ShaderTokenSpan tokens, size_t open, size_t& end) {
  std::vector<ShaderTokenSpan> arguments;
  size_t from = open + 1;
  int depth = 0;
  for (size_t k = from; k < tokens.size(); ++k) {
    const ShaderToken& t = tokens[k];
    if (depth == 0 && (t.is(",") || t.is(")"))) {
      if (k > from || t.is(",")) arguments.push_back(tokens.part(from, k));
      from = k + 1;
      if (t.is(")")) {
        end = k;
        return arguments;
      }
      continue;
    }
    depth += t.is("(") || t.is("[") ? 1 : t.is(")") || t.is("]") ? -1 : 0;
  }
  end = tokens.size();
  return {};
}

// A constant as the key spells it: every bit of a float told, so that no two values share a key.
std::string keyOf(const ShaderValue& v) {
  if (v.kind == ShaderValue::Int) return "i" + std::to_string(v.i);
  if (v.kind != ShaderValue::Float) return "?";
  char text[40];
  std::snprintf(text, sizeof text, "f%a", v.f);
  return text;
}

}  // namespace

std::string_view ShaderMeasure::boundName(const ShaderToken& name) {
  // The call's tokens, the last recorded, its ")" the next to take: back to the "(" after its name. Constants are
  // short: a call whose arguments are longer is taken as giving none, so that no token is read back more than a few
  // times.
  if (!byParameters_.count(name.text) || ahead_.empty() || !ahead_.front().is(")")) return name.text;
  size_t open = recording_.size();
  int depth = 1;
  for (size_t back = 0; back <= kBoundSpan && open > 0 && depth > 0; ++back) {
    const ShaderToken& t = recording_[--open];
    depth += t.is(")") || t.is("]") ? 1 : t.is("(") || t.is("[") ? -1 : 0;
  }
  if (depth != 0 || open == 0 || !recording_[open - 1].is(name.text)) return name.text;
  std::vector<ShaderToken> call(recording_.begin() + static_cast<std::ptrdiff_t>(open - 1), recording_.end());
  call.push_back(ahead_.front());
  Bound b;
  bool given = false;
  b.key = "(";
  size_t closed = 0;
  bool passes = false;  // an argument made of the calling function's own parameters
  for (ShaderTokenSpan argument : argumentsAt({call.data(), call.data() + call.size()}, 1, closed)) {
    const ShaderFolded folded = folding_.fold(argument);
    const bool varying = surelyVaries(argument) || movesWithCounter(argument);
    const ShaderValue v = varying ? ShaderValue() : folded.value;
    b.values.push_back(v);
    b.varying.push_back(varying);
    given = given || v.known() || varying;
    passes = passes || folded.fromParameters;
    if (b.key.size() > 1) b.key += ",";
    b.key += varying ? "v" : keyOf(v);
  }
  b.key += ")";
  // A function that passes its parameters on to such a call counts by them as well.
  if (passes && current_ && parameters_ > 0) byParameters_.insert(current_->name);
  if (!given) return name.text;
  if (!again_ && !binding_) {
    // The first reading notes the call.
    std::vector<Bound>& known = bound_[name.text];
    bool seen = false;
    for (const Bound& k : known) seen = seen || k.key == b.key;
    if (!seen && known.size() < kBoundPerFunction) known.push_back(std::move(b));
    return name.text;
  }
  // The second calls the body read for it; one not yet read, made by a body read for a call's constants, is
  // noted for the next reading.
  const auto named = boundNames_.find(std::string(name.text) + b.key);
  if (named != boundNames_.end()) return named->second;
  const auto known = bound_.find(name.text);
  if (known != bound_.end() && known->second.size() < kBoundPerFunction) {
    bool seen = false;
    for (const Bound& k : known->second) seen = seen || k.key == b.key;
    std::vector<Bound>& more = more_[name.text];
    for (const Bound& k : more) seen = seen || k.key == b.key;
    if (!seen && known->second.size() + more.size() < kBoundPerFunction) more.push_back(std::move(b));
  }
  return name.text;
}

bool ShaderMeasure::movesWithCounter(ShaderTokenSpan argument) {
  int counters = 0;
  for (size_t k = 0; k < argument.size(); ++k) {
    const ShaderToken& t = argument[k];
    if (t.kind == ShaderToken::Number || t.is("+") || t.is("-") || t.is("(") || t.is(")")) continue;
    if (t.kind != ShaderToken::Identifier) return false;
    uint32_t id = 0;
    const ShaderVariable* v = scopes_.find(t.text, &id);
    if (!v) {
      if (!constants_.count(t.text)) return false;
      continue;
    }
    if (v->uniform || (parameterIds_.count(id) && v->assignments <= 1)) continue;
    // The counter of a loop around: moved by a constant step a turn, and by nothing else.
    bool counter = false;
    for (const Level& l : levels_) {
      if (l.kind != Level::Loop || (l.comparedIds[0] != id && l.comparedIds[1] != id)) continue;
      const auto m = l.moved.find(id);
      if (m == l.moved.end() || !m->second.step.known()) continue;
      const ShaderValue& step = m->second.step;
      counter = counter || (step.kind == ShaderValue::Int ? step.i != 0 : step.f != 0);
    }
    if (!counter) return false;
    ++counters;
  }
  return counters == 1;
}

void ShaderMeasure::readBound(const ShaderToken& name, const std::vector<ShaderToken>& tokens) {
  const auto b = bound_.find(name.text);
  if (b == bound_.end() || tokens.empty() || !tokens.back().is("}")) return;
  for (const Bound& bound : b->second) {
    // Once for a name (a function defined twice over is read for the first), the bodies read so bounded by the text
    // (boundBudget_), each read twice.
    const std::string full = std::string(name.text) + bound.key;
    if (boundNames_.count(full)) continue;
    const int64_t reading = multiply(2, static_cast<int64_t>(tokens.size()));
    if (stopped_ || add(boundTokens_, reading) > boundBudget_) return;
    boundTokens_ = add(boundTokens_, reading);
    boundNameTexts_.push_back(full);
    ShaderToken named = name;
    named.text = boundNameTexts_.back();
    // Twice: the chains through the loops it keeps count the turns the first reading tells (keptTurns_), as the
    // text's own do in the second reading of the text. What the first reads of a chain past its limit waits, and
    // what it defines is forgotten.
    const uint32_t loops = boundLoops_;
    const bool again = again_;
    const bool chainWaits = chainWaits_;
    const auto chainPast = chainPast_;
    const size_t functions = functions_.size();
    again_ = false;
    readKept(named, tokens, &bound);
    again_ = again;
    chainWaits_ = chainWaits;
    chainPast_ = chainPast;
    functions_.resize(functions);
    profiles_.erase(named.text);
    floors_.erase(named.text);
    keptLoopsOf_.erase(named.text);
    instructionsOf_.erase(named.text);
    uncountedIn_.erase(named.text);
    passedBack_.erase(named.text);
    boundLoops_ = loops;
    if (!stopped_) readKept(named, tokens, &bound);
    boundFunctions_ += functions_.size() - functions;
    boundNames_.emplace(full, named.text);
  }
}

void ShaderMeasure::readKept(const ShaderToken& name, const std::vector<ShaderToken>& tokens, const Bound* binding) {
  // Read from the kept tokens, as a waiting body is, and then from where the text was.
  const std::vector<ShaderToken>* kept = kept_;
  const size_t keptAt = keptAt_;
  const Ahead ahead = ahead_;
  const ShaderToken last = last_;
  const uint32_t loops = loopsBegun_;
  const size_t variables = scopes_.count();
  kept_ = &tokens;
  keptAt_ = 0;
  ahead_ = Ahead();
  binding_ = binding;
  if (binding) {
    // Its loops numbered apart from the text's own, which the second reading of the text finds by their numbers.
    loopsBegun_ = boundLoops_;
    defineOnce(name);
    boundLoops_ = loopsBegun_;
    loopsBegun_ = loops;
    scopes_.forget(variables);
  } else {
    // Read for the calls that give its parameters no constants: a chain past its limit is found where such a call
    // is made (called), for only the turns such calls leave in doubt may make it.
    softly_ = true;
    defineOnce(name);
    softly_ = false;
    if (chainWaits_ && !stopped_) {
      // Where it made the chain, or the call of such a function that brings it.
      ShaderLimitFinding made = inherited_;
      if (made.limit != ShaderLimit::ValueChain) {
        const ShaderLimitFinding finding = finding_;
        stop(ShaderLimit::ValueChain, chainPast_.found, chainPast_.where, chainPast_.value);
        made = finding_;
        finding_ = finding;
        stopped_ = false;
      }
      softFindings_.emplace(name.text, made);
      inherited_ = ShaderLimitFinding();
      chainWaits_ = false;
    }
  }
  binding_ = nullptr;
  kept_ = kept;
  keptAt_ = keptAt;
  ahead_ = ahead;
  last_ = last;
}
