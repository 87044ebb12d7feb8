#include "ShaderMeasure.h"

#include <algorithm>
#include <iterator>

#include "Saturating.h"
#include "ShaderFolding.h"
#include "ShaderLimits.h"
#include "ShaderLoops.h"
#include "ShaderWords.h"

namespace {

using namespace saturating;

// Whether the token at i is a name that may be a variable's: no field or swizzle after a ".".
bool variableAt(ShaderTokenSpan tokens, size_t i) {
  return tokens[i].kind == ShaderToken::Identifier && (i == 0 || !tokens[i - 1].is("."));
}

// Whether the tokens are a list: a comma outside brackets.
bool hasComma(ShaderTokenSpan tokens) {
  int depth = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    depth += tokens[i].is("(") || tokens[i].is("[") ? 1 : tokens[i].is(")") || tokens[i].is("]") ? -1 : 0;
    if (depth == 0 && tokens[i].is(",")) return true;
  }
  return false;
}

// Whether a built-in function of that name reads a texture: texture2D, texture2DLod, textureCube, texture,
// textureLod, shadow2D, ...
bool readsTexture(std::string_view function) {
  return function.substr(0, 7) == "texture" || function.substr(0, 6) == "shadow";
}

// The component a swizzle of one letter picks (x, r or s the first), or -1.
int laneOf(std::string_view member) {
  if (member.size() != 1) return -1;
  for (std::string_view set : {"xyzw", "rgba", "stpq"}) {
    const size_t at = set.find(member[0]);
    if (at != std::string_view::npos) return static_cast<int>(at);
  }
  return -1;
}

// The parts of a list of expressions: "i++, j++".
template <class Each>
void eachPart(ShaderTokenSpan tokens, Each each) {
  int depth = 0;
  size_t from = 0;
  for (size_t i = 0; i <= tokens.size(); ++i) {
    if (i == tokens.size() || (depth == 0 && tokens[i].is(","))) {
      if (i > from) each(tokens.part(from, i));
      from = i + 1;
      continue;
    }
    if (tokens[i].is("(") || tokens[i].is("[")) ++depth;
    if (tokens[i].is(")") || tokens[i].is("]")) --depth;
  }
}

}  // namespace

ShaderMeasure::ShaderMeasure(ShaderTokenSource& source, const ShaderLimitValues& limits, ShaderLimitFinding& finding)
    : text_(source), limits_(limits), finding_(finding), expression_(*this) {}

bool ShaderMeasure::peek(ShaderToken& t, size_t ahead) {
  while (!stopped_ && ahead_.size() <= ahead) {
    ShaderToken next;
    if (kept_) {
      if (keptAt_ >= kept_->size()) return false;
      next = (*kept_)[keptAt_++];
    } else {
      if (!text_.peek(next)) return false;
      text_.take();
      if (!again_) read_.push_back(next);
    }
    ahead_.push_back(next);
  }
  if (stopped_) return false;
  t = ahead_[ahead];
  return true;
}

void ShaderMeasure::take() {
  if (ahead_.empty()) return;
  last_ = ahead_.front();
  ahead_.pop_front();
  ++taken_;
  if (recorders_) recording_.push_back(last_);
  if (current_) current_->own.tokens = add(current_->own.tokens, 1);
  // A kept body's tokens were counted when they were first read.
  if (!kept_ && ++tokens_ > limits_.of(ShaderLimit::Tokens)) within(ShaderLimit::Tokens, tokens_, last_.line);
}

size_t ShaderMeasure::recordFrom() {
  if (recorders_++ == 0) recording_.clear();
  return recording_.size();
}

ShaderTokenSpan ShaderMeasure::recorded(size_t from) const {
  const ShaderToken* base = recording_.data();
  return {base + from, base + recording_.size()};
}

void ShaderMeasure::recordDone() { --recorders_; }

bool ShaderMeasure::stop(ShaderLimit limit, int64_t found, ShaderOrigin where, ShaderOrigin value) {
  if (!stopped_) {
    stopped_ = true;
    auto name = [&](int32_t function) {
      // A body read again with constants for parameters is told by its function's name.
      std::string_view named = current_ ? current_->name : open_;
      if (function >= 0 && static_cast<size_t>(function) < functions_.size()) named = functions_[function].name;
      return std::string(named.substr(0, named.find('(')));
    };
    finding_.limit = limit;
    finding_.found = found;
    finding_.allowed = limits_.of(limit);
    finding_.line = where.line;
    finding_.function = name(where.function);
    finding_.valueLine = value.line;
    if (value.line) finding_.valueFunction = name(value.function);
  }
  return false;
}

ShaderOrigin ShaderMeasure::here() const {
  const bool reading = current_ && !functions_.empty() && current_ == &functions_.back();
  return {last_.line, reading ? static_cast<int32_t>(functions_.size() - 1) : -1};
}

bool ShaderMeasure::within(ShaderLimit limit, int64_t found, uint32_t line, ShaderOrigin value) {
  if (found <= limits_.of(limit)) return true;
  ShaderOrigin where = here();
  where.line = line;
  if (limit == ShaderLimit::ValueChain && (!again_ || softly_)) {
    // Told once the function is read, when none of the loops read so far stays a loop (chainsSettled), or where
    // a call that gives its parameters no constants is made (readKept).
    if (!chainWaits_) chainPast_ = {found, where, value};
    chainWaits_ = true;
    return true;
  }
  return stop(limit, found, where, value);
}

bool ShaderMeasure::run() {
  for (ShaderToken t; !stopped_ && peek(t);) {
    if (t.is(";") || t.is("{") || t.is("}")) {
      take();
    } else if (t.is("precision")) {
      skipPast(";");
    } else {
      declarationOrFunction();
    }
  }
  if (!stopped_) readWaiting(true);
  if (!stopped_) chainsSettled();
  // Every function whose loops count by its parameters is read again (readBound), even where no call gives it
  // constants, for a chain it makes is told only where a call gives it none. Not one with overloads: which one a call
  // picks, the check does not tell.
  if (!again_)
    for (std::string_view function : byParameters_) bound_[function];
  for (auto b = bound_.begin(); b != bound_.end();) b = defined_[b->first].size() > 1 ? bound_.erase(b) : std::next(b);
  // A chain past its limit in a reading that counted every turn of a loop the driver keeps: read again, with the
  // turns the loops it keeps count.
  if (!stopped_ && chainWaits_) return readAgain();
  for (uint32_t id : globalsOther_) globalsVarying_.erase(id);
  if (!stopped_ && !again_ && (!globalsVarying_.empty() || !bound_.empty())) return readAgain();
  // A reading that found a call whose constants are still to be read is read again with them: what it found past a
  // limit may come of the call's counting in doubt.
  if (!more_.empty() && revisable_) revised_ = true;
  if (!stopped_ && !revised_) functionsDone();
  return !stopped_;
}

bool ShaderMeasure::readAgain() {
  for (uint32_t id : globalsOther_) globalsVarying_.erase(id);
  // Read until no body read for a call's constants gives a call of its own constants not yet read (a helper that
  // passes its parameter on to another), at most kBoundPasses times.
  for (int pass = 1;; ++pass) {
    ShaderSpanSource tokens({read_.data(), read_.data() + read_.size()});
    ShaderMeasure again(tokens, limits_, finding_);
    again.again_ = true;
    again.keptTurns_ = keptTurns_;
    again.variesGlobals_ = globalsVarying_;
    again.bound_ = bound_;
    again.boundBudget_ = add(multiply(kBoundReadings, static_cast<int64_t>(read_.size())), kBoundTokens);
    again.revisable_ = pass < kBoundPasses;
    stopped_ = !again.run();
    if (!again.revised_) {
      counts_ = again.counts_;
      open_ = again.open_;
      return !stopped_;
    }
    finding_ = ShaderLimitFinding();
    keptTurns_ = std::move(again.keptTurns_);
    // Each within kBoundPerFunction with what it adds to (boundName).
    for (auto& more : again.more_) {
      std::vector<Bound>& known = bound_[more.first];
      std::move(more.second.begin(), more.second.end(), std::back_inserter(known));
    }
  }
}

void ShaderMeasure::chainsSettled() {
  // With no loop kept so far, every chain was counted as the driver makes it: unless some function's loops count by
  // its parameters, where the second reading tells what the calls that give them constants make.
  if (!chainWaits_ || !keptTurns_.empty() || softly_) return;
  if (!again_ && !byParameters_.empty()) {
    chainWaits_ = false;
    return;
  }
  stop(ShaderLimit::ValueChain, chainPast_.found, chainPast_.where, chainPast_.value);
}

// Most qualifiers of later GLSL are plain names in the GLSL 1.10 that kernels are compiled as ("sample" is even a
// function of the runtime library): a word counts as a qualifier only where a declaration goes on after it.
bool ShaderMeasure::qualifierAhead() {
  ShaderToken t, next;
  if (!peek(t) || !isShaderQualifier(t.text) || !peek(next, 1)) return false;
  return next.kind == ShaderToken::Identifier || (t.is("layout") && next.is("("));
}

int64_t ShaderMeasure::type(Qualifiers& qualifiers) {
  ShaderToken t;
  while (qualifierAhead() && peek(t)) {
    qualifiers.isConst = qualifiers.isConst || t.is("const");
    qualifiers.isUniform = qualifiers.isUniform || t.is("uniform");
    qualifiers.isVarying = qualifiers.isVarying || t.is("varying");
    qualifiers.isInput = qualifiers.isInput || t.is("varying") || t.is("in") || t.is("attribute");
    qualifiers.isOut = qualifiers.isOut || t.is("out");
    qualifiers.isInout = qualifiers.isInout || t.is("inout");
    take();
    if (t.is("layout")) skipPast(")");
  }
  if (stopped_ || !peek(t)) return -1;
  lastTypeIsStructure_ = t.is("struct");
  lastTypeIsMatrix_ = isMatrixType(t.text);
  lastTypeIsSampler_ = t.text.find("sampler") != std::string_view::npos && builtinTypeSize(t.text) == 1;
  lastTypeIsArray_ = false;
  lastTypeShape_ = builtinTypeShape(t.text);
  int64_t size = 1;
  if (t.is("struct")) {
    size = structure();
    lastTypeShape_ = ShaderShape();
    lastTypeShape_.structure = lastStructure_;
  } else {
    if (t.kind != ShaderToken::Identifier) return -1;
    take();
    size = builtinTypeSize(t.text);
    if (!size) {
      const auto s = structures_.find(t.text);
      lastTypeIsStructure_ = s != structures_.end();
      size = lastTypeIsStructure_ ? s->second : 1;
      const auto n = structureNumbers_.find(t.text);
      if (n != structureNumbers_.end()) lastTypeShape_.structure = n->second;
    }
  }
  lastTypeName_ = last_.text;
  // "float[4] a, b;": each name an array of four.
  while (!stopped_ && peek(t) && t.is("[")) {
    size = multiply(size, arraySize());
    lastTypeIsArray_ = true;
  }
  return size;
}

// Structures nest by definitions inside definitions and by members of structure types: both count as nesting.
int64_t ShaderMeasure::structure() {
  struct Open {
    std::string_view name;
    int64_t size = 0;
    int64_t depth = 1;
    std::unordered_map<std::string_view, ShaderShape> members;
  };
  std::vector<Open> open;
  ShaderToken t;
  ShaderShape memberShape;  // of the type of the members being declared
  auto begin = [&]() {
    take();  // "struct"
    Open o;
    if (peek(t) && t.kind == ShaderToken::Identifier) {
      o.name = t.text;
      take();
    }
    if (!peek(t) || !t.is("{")) {
      // A structure type used by name.
      const auto s = structures_.find(o.name);
      const auto n = structureNumbers_.find(o.name);
      memberShape = ShaderShape();
      memberShape.structure = lastStructure_ = n == structureNumbers_.end() ? 0 : n->second;
      return s == structures_.end() ? int64_t(1) : s->second;
    }
    take();
    open.push_back(o);
    within(ShaderLimit::StructureNesting, static_cast<int64_t>(open.size()), t.line);
    return int64_t(-1);
  };
  int64_t size = begin();
  if (size >= 0) return size;
  int64_t memberSize = -1;  // the type of the members being declared, once read
  int64_t memberDepth = 0;
  while (!stopped_ && !open.empty() && peek(t)) {
    if (memberSize < 0) {
      if (t.is("}")) {
        take();
        Open done = std::move(open.back());
        open.pop_back();
        // Numbered as far as a number goes; past that, its members' shapes are not known.
        uint16_t number = 0;
        if (structureMembers_.size() < UINT16_MAX) {
          structureMembers_.push_back(std::move(done.members));
          number = static_cast<uint16_t>(structureMembers_.size());
        }
        lastStructure_ = number;
        if (!done.name.empty()) {
          structures_[done.name] = done.size;
          structureDepths_[done.name] = done.depth;
          structureNumbers_[done.name] = number;
        }
        if (open.empty()) return done.size;
        memberSize = done.size;
        memberDepth = done.depth;
        memberShape = ShaderShape();
        memberShape.structure = number;
        continue;
      }
      if (t.is(";")) {
        take();
        continue;
      }
      Qualifiers qualifiers;
      if (t.is("struct")) {
        const int64_t named = begin();
        if (named >= 0) {
          memberSize = named;
          memberDepth = 0;
        }
        continue;
      }
      memberSize = type(qualifiers);
      if (memberSize < 0) {
        take();
        continue;
      }
      memberShape = lastTypeShape_;
      memberShape.array = lastTypeIsArray_;
      memberDepth = 0;
      {
        const auto d = structureDepths_.find(lastTypeName_);
        if (d != structureDepths_.end()) memberDepth = d->second;
      }
      continue;
    }
    // The member names of the type just read.
    if (t.kind == ShaderToken::Identifier) {
      const std::string_view name = t.text;
      take();
      int64_t elements = 1;
      ShaderShape shape = memberShape;
      while (!stopped_ && peek(t) && t.is("[")) {
        elements = multiply(elements, arraySize());
        shape.array = true;
      }
      const int64_t member = multiply(memberSize, elements);
      if (!within(ShaderLimit::ArrayElements, member, last_.line)) return 0;
      Open& o = open.back();
      o.members[name] = shape;
      o.size = add(o.size, member);
      o.depth = std::max(o.depth, memberDepth + 1);
      within(ShaderLimit::StructureNesting, o.depth + static_cast<int64_t>(open.size()) - 1, last_.line);
      continue;
    }
    if (!t.is(",")) memberSize = -1;
    if (!t.is("}")) take();
  }
  return 1;
}

ShaderShape ShaderMeasure::memberShape(const ShaderShape& structure, std::string_view member) {
  if (structure.structure == 0 || structure.structure > structureMembers_.size()) return ShaderShape();
  const auto& members = structureMembers_[structure.structure - 1];
  const auto m = members.find(member);
  return m == members.end() ? ShaderShape() : m->second;
}

int64_t ShaderMeasure::arraySize() {
  const uint32_t line = last_.line;
  take();  // "["
  ShaderToken t;
  if (peek(t) && t.is("]")) {
    take();
    return 1;
  }
  const ShaderExpression::Result size = expression(false, false);
  if (peek(t) && t.is("]")) take();
  if (stopped_ || size.empty) return 1;
  const ShaderValue& v = size.value;
  if (!v.known()) {
    // No limit can be kept by a size that cannot be told.
    within(ShaderLimit::ArraySize, 1, line);
    return 1;
  }
  const int64_t n = v.kind == ShaderValue::Int ? v.i : fromDouble(v.f);
  return std::max<int64_t>(n, 1);
}

uint32_t ShaderMeasure::declare(const ShaderToken& name, const ShaderOperand* value, int64_t elements,
                                ShaderVariable v) {
  if (value) {
    v.assignments = 1;
    v.substituted = true;
    v.depth = value->depth;
    v.origin = here();
    v.chain = value->chain;
    v.carried = value->carried;
    for (int64_t& part : v.parts) part = v.chain;
  }
  const Level* loop = innermostLoop();
  v.loop = loop ? loop->serial : 0;
  v.local = current_ != nullptr;
  const uint32_t id = scopes_.declare(name.text, v);
  within(ShaderLimit::Variables, scopes_.innermost(), name.line);
  if (!within(ShaderLimit::ArrayElements, elements, name.line) || elements == 0) return id;
  if (current_)
    current_->own.elements = add(current_->own.elements, elements);
  else
    globalElements_ = add(globalElements_, elements);
  within(ShaderLimit::ArrayElements, current_ ? add(current_->own.elements, globalElements_) : globalElements_,
         name.line);
  return id;
}

void ShaderMeasure::declarators(int64_t typeSize, Qualifiers qualifiers, const ShaderToken& first) {
  ShaderToken name = first, t;
  const bool arrayType = lastTypeIsArray_;
  while (!stopped_) {
    bool array = arrayType;
    int64_t elements = 1;
    while (!stopped_ && peek(t) && t.is("[")) {
      elements = multiply(elements, arraySize());
      array = true;
    }
    if (stopped_) return;
    if (qualifiers.isUniform && (lastTypeIsSampler_ || lastTypeIsStructure_))
      samplers_ = lastTypeIsStructure_ || samplers_ < 0 ? -1 : add(samplers_, elements);
    bool constant = false, initialized = false;
    size_t made = SIZE_MAX;  // the record of its initial value
    ShaderOperand start;
    ShaderVariable v;
    v.uniform = qualifiers.isUniform;
    v.input = qualifiers.isInput && !current_;
    v.components = multiply(typeSize, elements);
    v.shape = lastTypeShape_;
    v.shape.array = array;
    v.table = (array || lastTypeIsMatrix_) && !lastTypeIsStructure_ && !v.uniform;
    v.structure = lastTypeIsStructure_ && !array && !v.uniform;
    if (peek(t) && t.is("=")) {
      take();
      const size_t from = recordFrom();
      made = made_.size();
      const ShaderExpression::Result init = expression(true, false);
      // The value, folded as it was before the name is bound: "int i = i + 1" reads an outer i.
      const ShaderFolded folded = folding_.fold(recorded(from));
      if (!array && !lastTypeIsStructure_ && typeSize == 1) {
        v.value = folded.value;
        v.fromParameters = folded.fromParameters;
        v.fromCalls = !folded.value.known() && folded.noVariables;
      }
      if (!array && !lastTypeIsStructure_ && typeSize >= 2 && typeSize <= 4) {
        lanesOf(recorded(from), typeSize, v.lanes);
        for (int64_t k = 0; k < typeSize && folded.noVariables; ++k)
          if (!v.lanes[k].known()) v.lanesFromCalls |= static_cast<uint8_t>(1u << k);
      }
      v.constantTable = (v.table || v.structure) && (qualifiers.isConst || folded.ofConstants);
      v.varies = current_ && !array && !lastTypeIsStructure_ && surelyVaries(recorded(from));
      recordDone();
      initialized = true;
      start.depth = init.depth;
      start.origin = init.origin;
      start.chain = init.chain;
      start.carried = init.carried;
      if (qualifiers.isConst && init.value.known() && !stopped_) {
        constants_[name.text] = init.value;
        constant = true;
      }
    }
    if (!constant) constants_.erase(name.text);
    if (!initialized && current_ && !qualifiers.isUniform && !array && !lastTypeIsStructure_) {
      // A local given no value holds one the compiler takes for any constant it likes.
      v.fromCalls = typeSize == 1;
      if (typeSize >= 2 && typeSize <= 4) v.lanesFromCalls = static_cast<uint8_t>((1u << typeSize) - 1);
    }
    const int64_t counted = array || lastTypeIsStructure_ ? v.components : 0;
    const uint32_t id = declare(name, initialized ? &start : nullptr, counted, v);
    if (!current_ && !v.uniform && !v.input) {
      if (initialized) globalsOther_.insert(id);
      scopes_[id].varies = variesGlobals_.count(id) > 0;
    }
    if (made < made_.size()) {
      made_[made].target = id;
      made_[made].replaces = true;
      targetKnown(made_[made]);
    }
    if (qualifiers.isVarying && !current_) {
      varyings_ = add(varyings_, v.components);
      within(ShaderLimit::Varyings, varyings_, name.line);
    }
    if (!peek(t) || !t.is(",")) break;
    take();
    if (!peek(name) || name.kind != ShaderToken::Identifier) return;
    take();
  }
  if (peek(t) && t.is(";")) take();
}

void ShaderMeasure::declarationOrFunction() {
  Qualifiers qualifiers;
  const int64_t size = type(qualifiers);
  ShaderToken t;
  if (size < 0) {
    if (peek(t)) take();
    return;
  }
  if (lastTypeIsArray_ && lastTypeIsSampler_) samplers_ = -1;
  if (!peek(t) || t.kind != ShaderToken::Identifier) return;
  const ShaderToken name = t;
  take();
  if (peek(t) && t.is("(")) {
    // What its calls give back: the widest of its overloads, one whose shape is not known the widest of all.
    ShaderShape& returns = returnShapes_.emplace(name.text, lastTypeShape_).first->second;
    if (!lastTypeShape_.known() || (returns.known() && lastTypeShape_.components() > returns.components()))
      returns = lastTypeShape_;
    function(name);
  } else {
    declarators(size, qualifiers, name);
  }
}

void ShaderMeasure::lanesOf(ShaderTokenSpan init, int64_t size, ShaderValue lanes[4]) {
  const size_t n = init.size();
  if (n < 4 || init[0].kind != ShaderToken::Identifier || builtinTypeSize(init[0].text) != size || !init[1].is("("))
    return;
  // The constructor's parentheses close at the end.
  int depth = 0;
  for (size_t i = 1; i < n; ++i) {
    depth += init[i].is("(") ? 1 : init[i].is(")") ? -1 : 0;
    if (depth == 0 && i + 1 < n) return;
  }
  if (depth != 0) return;
  std::vector<ShaderValue> values;
  eachPart(init.part(2, n - 1), [&](ShaderTokenSpan part) { values.push_back(folding_.fold(part).value); });
  for (int64_t k = 0; k < size; ++k) {
    if (values.size() == 1) lanes[k] = values[0];
    if (static_cast<int64_t>(values.size()) == size) lanes[k] = values[static_cast<size_t>(k)];
  }
}

uint8_t ShaderMeasure::swizzleGiven(std::string_view swizzle, ShaderTokenSpan value, ShaderValue values[4]) {
  int lanes[4];
  const size_t n = swizzle.size();
  if (n == 0 || n > 4) return 0;
  uint8_t given = 0;
  for (size_t k = 0; k < n; ++k) {
    lanes[k] = laneOf(swizzle.substr(k, 1));
    if (lanes[k] < 0 || (given & (1u << lanes[k]))) return 0;
    given |= static_cast<uint8_t>(1u << lanes[k]);
  }
  ShaderValue made[4];
  if (n == 1)
    made[0] = folding_.fold(value).value;
  else
    lanesOf(value, static_cast<int64_t>(n), made);
  for (size_t k = 0; k < n; ++k) values[lanes[k]] = made[k];
  return given;
}

void ShaderMeasure::localDeclaration() {
  Qualifiers qualifiers;
  const int64_t size = type(qualifiers);
  ShaderToken t;
  if (size < 0 || !peek(t)) return;
  if (t.kind != ShaderToken::Identifier) {
    if (t.is(";")) take();
    return;
  }
  take();
  declarators(size, qualifiers, t);
}

void ShaderMeasure::function(const ShaderToken& name) {
  if (undefined_.empty()) {
    // Nothing it could call is still to be defined: read it as it comes.
    define(name);
    return;
  }
  Waiting w{name, {}, 0};
  if (!definition(w.tokens) || stopped_) return;

  // The names it calls that are declared and not yet defined.
  std::vector<std::string_view> awaited;
  for (size_t i = 0; i + 1 < w.tokens.size(); ++i) {
    const ShaderToken& c = w.tokens[i];
    if (c.kind != ShaderToken::Identifier || !w.tokens[i + 1].is("(") || c.text == name.text) continue;
    const auto u = undefined_.find(c.text);
    if (u == undefined_.end() || std::find(awaited.begin(), awaited.end(), c.text) != awaited.end()) continue;
    awaited.push_back(c.text);
    u->second.push_back(waiting_.size());
  }
  w.pending = awaited.size();
  waiting_.push_back(std::move(w));
  if (!waiting_.back().pending) ready_.push_back(waiting_.size() - 1);
  readWaiting(false);
}

bool ShaderMeasure::definition(std::vector<ShaderToken>& tokens) {
  ShaderToken t;
  int depth = 0;
  bool parameters = true;
  while (!stopped_ && peek(t)) {
    // No ")": no function, and what follows is read as ever.
    if (parameters && (t.is("{") || t.is(";")) && !tokens.empty()) return false;
    take();
    tokens.push_back(t);
    if (t.is("(") || t.is("{")) ++depth;
    if ((t.is(")") || t.is("}")) && --depth == 0) {
      if (!parameters || !peek(t) || !(t.is("{") || t.is(";"))) break;
      parameters = false;
      if (t.is(";")) {
        take();
        tokens.push_back(t);
        break;
      }
    }
  }
  return true;
}

void ShaderMeasure::readWaiting(bool all) {
  for (size_t next = 0; !stopped_;) {
    size_t i = 0;
    if (!ready_.empty()) {
      i = ready_.back();
      ready_.pop_back();
    } else if (all) {
      // At the end of the text: the bodies whose functions were never defined wait no longer.
      while (next < waiting_.size() && waiting_[next].tokens.empty()) ++next;
      if (next == waiting_.size()) return;
      i = next;
    } else {
      return;
    }
    // Read from where it was kept: the text's next tokens are not yet peeked at.
    const std::vector<ShaderToken> tokens = std::move(waiting_[i].tokens);
    waiting_[i].tokens.clear();
    waiting_[i].pending = 0;
    kept_ = &tokens;
    keptAt_ = 0;
    define(waiting_[i].name);
    while (!ahead_.empty()) ahead_.pop_front();
    kept_ = nullptr;
  }
}

void ShaderMeasure::Profile::widen(const Profile& other) {
  if (other.returned > returned) {
    returned = other.returned;
    returnedOrigin = other.returnedOrigin;
  }
  if (other.deepest > deepest) {
    deepest = other.deepest;
    deepestOrigin = other.deepestOrigin;
  }
  returnedChain = std::max(returnedChain, other.returnedChain);
  longestChain = std::max(longestChain, other.longestChain);
  ifs = std::max(ifs, other.ifs);
}

void ShaderMeasure::define(const ShaderToken& name) {
  if (binding_ || !again_ || !bound_.count(name.text)) {
    defineOnce(name);
    return;
  }
  // A function read again for calls that give its parameters constants: its tokens kept, and read as they are
  // for calls that give none, and for each call that gives some.
  std::vector<ShaderToken> tokens;
  if (!definition(tokens) || stopped_) return;
  if (!within(ShaderLimit::Functions, textFunctions() + 1, name.line)) return;
  readKept(name, tokens, nullptr);
  if (!stopped_) readBound(name, tokens);
}

void ShaderMeasure::defineOnce(const ShaderToken& name) {
  ShaderToken t;
  if (peek(t) && t.is("(")) take();
  // The parameters share their scope with the body's outermost declarations.
  const size_t outerScope = scopes_.open();
  ShaderFunction f;
  f.name = name.text;
  f.line = name.line;
  functions_.push_back(f);
  current_ = &functions_.back();
  std::string parameters;  // their types, as a prototype and a definition both spell them
  std::vector<Parameter> passed;
  while (!stopped_ && peek(t) && !t.is(")")) {
    if (t.is(",")) {
      take();
      continue;
    }
    Qualifiers qualifiers;
    const int64_t size = type(qualifiers);
    if (size < 0) {
      if (t.is("{") || t.is(";")) break;  // no ")": no function
      take();
      continue;
    }
    parameters += std::string(lastTypeName_) + (lastTypeIsArray_ ? " [] " : " ");
    if (!peek(t) || t.kind != ShaderToken::Identifier) {
      // "void", or a parameter without a name
      passed.emplace_back();
      continue;
    }
    take();
    const ShaderToken parameter = last_;
    bool array = lastTypeIsArray_;
    int64_t elements = 1;
    while (!stopped_ && peek(t) && t.is("[")) {
      elements = multiply(elements, arraySize());
      array = true;
      parameters += "[] ";
    }
    // An argument's depth counts where the call is; its value is whatever the call passes.
    const ShaderOperand argument;
    ShaderVariable v;
    v.fromParameters = true;
    const size_t at = passed.size();
    if (binding_ && at < binding_->values.size() && !array && !qualifiers.isOut && !qualifiers.isInout) {
      // A constant an int takes as it stands, and a float converted.
      const ShaderValue given = binding_->values[at];
      if (lastTypeName_ == "int" && given.kind == ShaderValue::Int) v.value = given;
      if (lastTypeName_ == "float" && given.known()) v.value = ShaderValue::real(given.asFloat());
      v.fromParameters = !v.value.known();
      if (binding_->varying[at]) {
        v.varies = true;
        v.fromParameters = false;
      }
    }
    // Whatever a call passes, a constant table too.
    v.table = v.constantTable = array || lastTypeIsMatrix_;
    v.shape = lastTypeShape_;
    v.shape.array = array;
    passed.push_back({declare(parameter, &argument, array || lastTypeIsStructure_ ? multiply(size, elements) : 0, v),
                      qualifiers.isOut, qualifiers.isInout});
  }
  parameters_ = 0;
  parameterIds_.clear();
  passesBack_.clear();
  for (const Parameter& p : passed) {
    parameters_ += p.variable != UINT32_MAX;
    parameterIds_.insert(p.variable);
    if (p.out || p.inout) passesBack_.insert(p.variable);
  }
  const bool defined = !stopped_ && peek(t) && t.is(")") && (take(), peek(t)) && t.is("{");
  if (!defined) {
    if (!stopped_ && peek(t) && t.is(";")) {
      // A prototype: until the function is defined with these parameters, a body that calls it waits.
      take();
      declared_[name.text].insert(parameters);
      if (!defined_[name.text].count(parameters)) undefined_.emplace(name.text, std::vector<size_t>());
    }
    functions_.pop_back();
  } else if (binding_ || softly_ || within(ShaderLimit::Functions, textFunctions(), name.line)) {
    currentProfile_ = Profile();
    floor_ = ShaderFloor();
    made_.clear();
    reads_.clear();
    loops_.clear();
    freshReads_.clear();
    differsIn_.clear();
    heldReads_.clear();
    open_ = f.name;
    steps_.clear();
    madeDepths_.clear();
    ifsBefore_ = 0;
    take();  // "{"
    body();
    parametersSettled(f.name, passed);
    if (!stopped_) floorsDone();
    if (!stopped_) liveDone();
    if (!stopped_) keptLoopsDone();
    if (!stopped_) chainsSettled();
    if (levels_.empty()) open_ = std::string_view();
    currentProfile_.ifs = ifsBefore_;
    profiles_[f.name].widen(currentProfile_);
    // The compiler may pick any overload: a call surely costs what the cheapest does, and may index what any does.
    const auto known = floors_.emplace(f.name, floor_);
    if (!known.second) {
      ShaderFloor& least = known.first->second;
      least.called = std::min(least.called, floor_.called);
      least.reads = std::min(least.reads, floor_.reads);
      least.indices = std::max(least.indices, floor_.indices);
    }
    // Bodies that waited for this function may be read, once each of its declarations is defined.
    std::unordered_set<std::string>& defined = defined_[name.text];
    defined.insert(parameters);
    const auto u = undefined_.find(name.text);
    bool whole = u != undefined_.end();
    for (const std::string& d : declared_[name.text]) whole = whole && defined.count(d);
    if (whole) {
      for (size_t i : u->second)
        if (waiting_[i].pending && --waiting_[i].pending == 0) ready_.push_back(i);
      undefined_.erase(u);
    }
  }
  current_ = nullptr;
  levels_.clear();
  scopes_.close(outerScope);
}

bool ShaderMeasure::pushLevel(Level::Kind kind, bool closesScope) {
  Level l;
  l.kind = kind;
  l.more = kind == Level::If || kind == Level::Do;
  l.closesScope = closesScope;
  l.outerScope = closesScope ? scopes_.open() : 0;
  if (kind == Level::Loop || kind == Level::Do) l.serial = ++loopsBegun_;
  if (kind != Level::Block) current_->own.branches = add(current_->own.branches, 1);
  l.before = current_->own;
  l.callsBefore = current_->calls.size();
  if (kind == Level::Loop || kind == Level::Do) {
    LoopRecord r;
    for (auto around = levels_.rbegin(); around != levels_.rend() && r.parent == SIZE_MAX; ++around)
      if (around->kind == Level::Loop || around->kind == Level::Do) r.parent = around->record;
    l.record = loops_.size();
    l.indicesBefore = floor_.indices;
    loops_.push_back(r);
  }
  levels_.push_back(std::move(l));
  const int64_t nesting = static_cast<int64_t>(levels_.size()) - 1;
  current_->nesting = std::max(current_->nesting, nesting);
  return within(ShaderLimit::StatementNesting, nesting, last_.line);
}

void ShaderMeasure::popLevel() {
  Level l = std::move(levels_.back());
  levels_.pop_back();
  if (l.kind == Level::Loop || l.kind == Level::Do) loopEnded(l);
  if (l.kind == Level::If) ifEnded(l);
  if (l.kind == Level::If && !innermostLoop()) ++ifsBefore_;
  if (l.closesScope) scopes_.close(l.outerScope);
}

void ShaderMeasure::hold(uint32_t id, const ShaderVariable& h) {
  ShaderVariable& v = scopes_[id];
  if (&v == &h) return;
  v.value = h.value;
  std::copy(std::begin(h.lanes), std::end(h.lanes), v.lanes);
  v.fromParameters = h.fromParameters;
  v.fromCalls = h.fromCalls;
  v.lanesFromCalls = h.lanesFromCalls;
  v.chain = h.chain;
  v.carried = h.carried;
  std::copy(std::begin(h.parts), std::end(h.parts), v.parts);
}

void ShaderMeasure::elseBegun(Level& l) {
  l.split = true;
  for (auto& m : l.merges) {
    m.second.first = scopes_[m.first];
    m.second.split = true;
    hold(m.first, m.second.before);
  }
}

namespace {

// The value of one way through an if or of the other: a constant only where both are the same one.
ShaderValue eitherOf(const ShaderValue& a, const ShaderValue& b) {
  if (!a.known() || a.kind != b.kind) return ShaderValue();
  return (a.kind == ShaderValue::Int ? a.i == b.i : a.f == b.f) ? a : ShaderValue();
}

}  // namespace

void ShaderMeasure::ifEnded(const Level& l) {
  // After an if, a variable it assigns holds what one way through made or what the other did (or what it held
  // before, where the if has no else): a constant only where both are the same constant. Where the driver flattens
  // the if (one that is small), it picks that value by a select over both, one operation more on its chain (1,024
  // ifs each adding to one sum, then its abs, crash it on a thread of 256 KiB; 550 before a product of a uniform
  // matrix and a vector).
  for (const auto& m : l.merges) {
    const ShaderVariable& now = scopes_[m.first];
    const ShaderVariable& a = l.split ? (m.second.split ? m.second.first : m.second.before) : now;
    const ShaderVariable& b = l.split ? now : m.second.before;
    // A way through that ends in a jump reaches nothing after the if: the other's values follow it alone.
    const bool aReaches = !l.firstLeaves, bReaches = !(l.split && l.secondLeaves);
    if (aReaches != bReaches || !aReaches) {
      hold(m.first, aReaches ? a : bReaches ? b : m.second.before);
      continue;
    }
    ShaderVariable after;
    after.value = eitherOf(a.value, b.value);
    for (int k = 0; k < 4; ++k) after.lanes[k] = eitherOf(a.lanes[k], b.lanes[k]);
    // A condition the driver folds leaves one way through: a value made of constants and calls either way is one,
    // and one made of constants and parameters either way where the condition is so made too.
    after.fromParameters = !after.value.known() && l.conditionFromParameters && ShaderFolded::of(a).foldable() &&
                           ShaderFolded::of(b).foldable();
    if (l.conditionFolds) {
      after.fromCalls =
          !after.value.known() && ShaderFolded::of(a).foldsWithCalls() && ShaderFolded::of(b).foldsWithCalls();
      for (int k = 0; k < 4; ++k)
        if (!after.lanes[k].known() && a.laneFolds(k) && b.laneFolds(k))
          after.lanesFromCalls |= static_cast<uint8_t>(1u << k);
    }
    if (!after.value.known()) {
      after.chain = add(std::max(a.chain, b.chain), 1);
      const int64_t carried = std::max(a.carried, b.carried);
      after.carried = carried >= 0 ? add(carried, 1) : -1;
      for (int k = 0; k < 4; ++k) after.parts[k] = add(std::max(a.parts[k], b.parts[k]), 1);
    }
    hold(m.first, after);
  }
  // What the variables held before this if, they held before the if around it too, unless that if assigned them
  // first.
  for (auto around = levels_.rbegin(); around != levels_.rend(); ++around) {
    if (around->kind != Level::If) continue;
    for (const auto& m : l.merges)
      around->merges.emplace(m.first, Level::Merged{m.second.before, ShaderVariable(), false});
    break;
  }
}

void ShaderMeasure::loopEnded(const Level& l) {
  bool exact = false;
  uint32_t compared = 0;
  int64_t turns = turnsOf(l, exact, compared);
  // Only a loop counted from constants alone, that nothing may end before its turns are done (the driver counts a
  // do-while's turns its own way), surely has them all. Where no index that is no constant may force it, it may
  // stay a loop: it counts once until the whole function tells what its turns surely cost (floorsDone).
  LoopRecord& r = loops_[l.record];
  // Turns the text does not tell are the driver's to count, and up to kUnrolledTurns, to unroll: in doubt, it does.
  // A counter given other values than steps counts as many as its steps make, where those values may be folded
  // away.
  r.uncounted = turns == 0 && !exact && keptUncounted(l);
  r.once = l.leavesAtOnce;
  if (turns == 0 && !exact && !r.uncounted) {
    const int64_t besides = turnsBesidesResets(l);
    turns = besides > 0 ? besides : kUnrolledTurns;
  }
  r.serial = l.serial;
  r.turns = turns;
  r.sure = exact && turns > 0 && l.kind == Level::Loop && !l.exits;
  r.doubt = !r.sure && turns >= 2;
  r.candidate = turns >= 2 && floor_.indices == l.indicesBefore;
  r.turn = current_->own.since(l.before);
  r.callsFrom = l.callsBefore;
  r.callsTo = current_->calls.size();
  // The chains through it count the turns its costs count, once the first reading has told them.
  const auto counted = keptTurns_.find(l.serial);
  chainsThrough(l, counted == keptTurns_.end() ? turns : counted->second);
  if (Level* outer = innermostLoop()) outer->keepsLoop = outer->keepsLoop || turns == 0 || l.keepsLoop;
  for (const auto& read : l.counterReads)
    if (turns < 2 || l.keepsLoop || read.first != compared) readConstants(read.second.count, read.second.line);
  if (turns < 2 || r.candidate) return;
  current_->own.repeatSince(l.before, turns);
  for (size_t i = l.callsBefore; i < current_->calls.size(); ++i) {
    current_->calls[i].multiplier = multiply(current_->calls[i].multiplier, turns);
    current_->calls[i].workTurns = multiply(current_->calls[i].workTurns, turns);
    current_->calls[i].tokenTurns = multiply(current_->calls[i].tokenTurns, turns);
  }
}

int64_t ShaderMeasure::turnsOf(const Level& l, bool& exact, uint32_t& compared) {
  // The driver counts the turns of every way out it can count and takes the fewest.
  int64_t turns = turnsWhile(l, l.condition, exact, compared);
  for (const std::vector<ShaderToken>& c : l.goesOn) {
    bool e = false;
    uint32_t id = 0;
    const int64_t t = turnsWhile(l, c, e, id);
    if (t > 0 && (turns == 0 || t < turns)) turns = t, exact = e, compared = id;
  }
  return turns;
}

void ShaderMeasure::breakCondition(const std::vector<ShaderToken>& condition) {
  ShaderToken t, next;
  const bool breaks = peek(t) && (t.is("break") || (t.is("{") && peek(next, 1) && next.is("break")));
  if (!breaks || levels_.empty()) return;
  size_t at = levels_.size() - 1;
  if (levels_[at].kind == Level::Block && at > 0) --at;
  Level& loop = levels_[at];
  if (loop.kind != Level::Loop && loop.kind != Level::Do) return;
  const ShaderComparison c = readComparison({condition.data(), condition.data() + condition.size()});
  const std::string_view op = negatedComparison(c.op);
  if (op.empty()) return;
  std::vector<ShaderToken> goesOn(c.left.begin, c.left.end);
  ShaderToken comparison = t;
  comparison.text = op;
  comparison.kind = ShaderToken::Punctuator;
  goesOn.push_back(comparison);
  goesOn.insert(goesOn.end(), c.right.begin, c.right.end);
  loop.goesOn.push_back(std::move(goesOn));
}

int64_t ShaderMeasure::turnsWhile(const Level& l, const std::vector<ShaderToken>& condition, bool& exact,
                                  uint32_t& compared) {
  const ShaderComparison c = readComparison({condition.data(), condition.data() + condition.size()});
  int64_t turns = 0;
  exact = false;  // counted from constants, rather than guessed
  compared = 0;
  for (int side = 0; side < 2 && !c.op.empty() && !turns; ++side) {
    uint32_t id = 0;
    const ShaderTokenSpan counted = side ? c.right : c.left;
    if (counted.size() == 3 && counted[1].is(".") && laneOf(counted[2].text) >= 0 &&
        scopes_.find(counted[0].text, &id)) {
      // A vector's component stepped by a constant, from a constant: the driver counts it as a counter once it
      // has taken the vector apart.
      const auto m = l.lanesMoved.find(4 * id + static_cast<uint32_t>(laneOf(counted[2].text)));
      const ShaderFolded bound = folding_.fold(side ? c.left : c.right);
      if (m == l.lanesMoved.end() || !m->second.step.known()) continue;
      if (m->second.start.value.known() && bound.value.known()) {
        turns = countTurns(m->second.start.value, m->second.step, side ? swappedComparison(c.op) : c.op,
                           bound.value);
        exact = true;
      } else if (m->second.start.foldsWithCalls() && bound.foldsWithCalls()) {
        turns = kUnrolledTurns;
      }
      continue;
    }
    const std::string_view name = ShaderComparison::name(counted);
    if (name.empty() || !scopes_.find(name, &id)) continue;
    compared = id;
    const auto m = l.moved.find(id);
    if (m == l.moved.end()) continue;
    const std::string_view op = side ? swappedComparison(c.op) : c.op;
    const ShaderTokenSpan boundTokens = side ? c.left : c.right;
    ShaderFolded bound = folding_.fold(boundTokens);
    exact = bound.value.known();
    ShaderTokenSpan first, second;
    if (!bound.value.known() && (op == "<" || op == "<=") && readMinimum(boundTokens, first, second)) {
      // i < min(x, k): at most k turns, which the driver counts.
      const ShaderFolded a = folding_.fold(first), b = folding_.fold(second);
      if (a.value.known() != b.value.known()) bound = a.value.known() ? a : b;
    }
    const Moved& counter = m->second;
    exact = exact && counter.start.value.known() && counter.step.known();
    if (counter.start.value.known() && counter.step.known() && bound.value.known())
      turns = countTurns(counter.start.value, counter.step, op, bound.value);
    else if (counter.start.foldable() && (counter.step.known() || counter.start.fromParameters) && bound.foldable()) {
      // Made of a function's parameters: the driver counts it once a call passes constants, and may unroll it.
      turns = kUnrolledTurns;
      if (current_ && parameters_ > 0) byParameters_.insert(current_->name);
    }
    else if (counter.start.foldsWithCalls() && counter.step.known() && bound.foldsWithCalls())
      // Made of constants and calls (int(sqrt(1024.0)), a function returning a constant): the driver may fold them
      // once it has inlined the calls, count the turns and unroll the loop; in doubt, it does.
      turns = kUnrolledTurns;
  }
  return turns;
}

void ShaderMeasure::chainsThrough(const Level& l, int64_t turns) {
  // A variable read at its value from before the turn, and assigned in the turn after it was read: what feeds it
  // was not told apart from what it feeds, so every value the loop assigns counts as carried.
  // A counter stepped by a constant, read early (in a loop's condition), is a constant in each turn all the same.
  bool tangled = false;
  for (uint32_t id : l.readEarly) {
    tangled = tangled || (l.assigns.count(id) && !isCounter(l, id));
  }
  const int64_t perTurn = tangled ? l.assignedLongest : l.carriedMost;
  // Unrolled, each turn after the first adds its run to the values it carries: no value the loop makes is longer
  // than its longest, and that many runs more.
  const int64_t grown = turns >= 2 && perTurn > 0 ? multiply(turns - 1, perTurn) : 0;
  const int64_t longest = add(std::max(l.longest, l.assignedLongest), grown);
  if (grown > 0) {
    const ShaderOrigin where = tangled || l.carriedAt.line == 0 ? l.longestAt : l.carriedAt;
    if (!within(ShaderLimit::ValueChain, longest, where.line)) return;
  }
  const int64_t carriedOut = add(l.assignedLongest, grown);
  Level* outer = innermostLoop();
  // What this loop read from before it: when none of it changes in the loop around (but its counters), a value
  // this loop made afresh each turn is made afresh in each turn of the loop around too.
  bool invariant = !tangled;
  for (uint32_t id : l.readEarly)
    invariant = invariant && !(outer && outer->assigns.count(id) && !isCounter(*outer, id));
  for (uint32_t id : l.assigns) {
    ShaderVariable& v = scopes_[id];
    const bool carried = tangled || (v.loop == l.serial && v.carried >= 0);
    if (carried) {
      v.chain = std::max(v.chain, carriedOut);
      for (int64_t& part : v.parts) part = v.chain;
    }
    if (!outer) continue;
    // The loop around takes any other value this one made as carried through what its chain grew since the turn of
    // the loop around began (the whole of it where that is not known).
    v.loop = outer->serial;
    const auto before = outer->chainsBefore.find(id);
    const int64_t grew =
        before == outer->chainsBefore.end() ? v.chain : std::max<int64_t>(0, subtract(v.chain, before->second));
    v.carried = !carried && invariant ? -1 : grew;
    if (v.carried >= 0 && v.carried > outer->carriedMost) {
      outer->carriedMost = v.carried;
      outer->carriedAt = l.carriedAt.line ? l.carriedAt : l.longestAt;
    }
    outer->assignedLongest = std::max(outer->assignedLongest, v.chain);
  }
  if (!outer) return;
  outer->readEarly.insert(l.readEarly.begin(), l.readEarly.end());
  if (longest > outer->longest) {
    outer->longest = longest;
    outer->longestAt = l.longestAt;
  }
}

bool ShaderMeasure::isCounter(const Level& l, uint32_t id) {
  const auto m = l.moved.find(id);
  if (m == l.moved.end()) return false;
  // Stepped by a constant from wherever it starts: unrolled, which the driver does only once it has folded the
  // start, each turn's value is a constant; kept, no turn's value runs on from the last one's.
  if (m->second.step.known() || (m->second.start.foldsWithCalls() && m->second.constant)) return true;
  // A vector whose components the loop each steps by a constant from a constant, or leaves as they were.
  const ShaderVariable& v = scopes_[id];
  if (v.shape.rows < 2 || v.shape.matrix() || v.shape.array) return false;
  for (uint32_t k = 0; k < v.shape.rows && k < 4; ++k) {
    const auto lane = l.lanesMoved.find(4 * id + k);
    if (lane == l.lanesMoved.end()) return false;
    const ShaderValue& step = lane->second.step;
    const bool stays = step.known() && (step.kind == ShaderValue::Int ? step.i == 0 : step.f == 0);
    if (!stays && !(lane->second.start.foldsWithCalls() && lane->second.constant)) return false;
  }
  return true;
}

ShaderMeasure::Level* ShaderMeasure::innermostLoop() {
  for (auto l = levels_.rbegin(); l != levels_.rend(); ++l)
    if (l->kind == Level::Loop || l->kind == Level::Do) return &*l;
  return nullptr;
}

void ShaderMeasure::markTarget() {
  if (!innermostLoop()) return;
  ShaderToken t, next;
  if (!peek(t) || !peek(next, 1)) return;
  const bool prefix = t.is("++") || t.is("--");
  const ShaderToken& target = prefix ? next : t;
  if (target.kind != ShaderToken::Identifier) return;
  if (!prefix && !(next.is("=") || next.is(".") || next.is("[") || next.is("++") || next.is("--") ||
                   (next.text.size() >= 2 && next.text.back() == '=' && next.text != "==" && next.text != "!=" &&
                    next.text != "<=" && next.text != ">=")))
    return;
  uint32_t id = 0;
  if (!scopes_.find(target.text, &id)) return;
  for (Level& l : levels_)
    if (l.kind == Level::Loop || l.kind == Level::Do) l.assigns.insert(id);
}

int64_t ShaderMeasure::carriedOf(uint32_t id, const ShaderVariable& v) {
  Level* l = innermostLoop();
  if (!l) return -1;
  if (v.loop == l->serial) return v.carried;
  if (l->assigns.count(id)) return isCounter(*l, id) ? -1 : 0;
  l->readEarly.insert(id);
  return -1;
}

void ShaderMeasure::chainMade(int64_t chain, ShaderOrigin where) {
  if (chain > currentProfile_.longestChain) currentProfile_.longestChain = chain;
  Level* l = innermostLoop();
  if (l && chain > l->longest) {
    l->longest = chain;
    l->longestAt = where;
  }
  within(ShaderLimit::ValueChain, chain, where.line);
}

bool ShaderMeasure::startsDeclaration() {
  ShaderToken t, next;
  if (!peek(t)) return false;
  if (qualifierAhead() || t.is("struct")) return true;
  if (t.kind != ShaderToken::Identifier || !peek(next, 1)) return false;
  // A type and then a name; any two words in a row are a declaration of some type, or nothing that compiles. An
  // array type puts its sizes between them: "float[4] c", told from "c[4] = 1.0" by its type's name.
  if (next.is("[")) return builtinTypeSize(t.text) > 0 || structures_.count(t.text);
  return next.kind == ShaderToken::Identifier;
}

void ShaderMeasure::skipPast(std::string_view end) {
  for (ShaderToken t; !stopped_ && peek(t);) {
    take();
    if (t.is(end)) return;
  }
}

ShaderExpression::Result ShaderMeasure::expression(bool commaEnds, bool endsStatement,
                                                   std::vector<ShaderToken>* tokens) {
  const size_t from = recordFrom();
  const int64_t samples = current_ ? current_->own.samples : 0;
  const size_t calls = current_ ? current_->calls.size() : 0;
  const ShaderExpression::Result r = expression_.read(counted_, commaEnds);
  if (current_) {
    current_->own.operations = add(current_->own.operations, r.operations);
    current_->own.work = add(current_->own.work, r.work);
    current_->own.maskedWork = add(current_->own.maskedWork, multiply(r.work, maskingIfs(ifsBefore_)));
  }
  if (current_ && !stopped_) chainMade(r.chain, here());
  const ShaderTokenSpan span = recorded(from);
  if (tokens) tokens->assign(span.begin, span.end);
  assignmentsDone(span);
  floorDone(span, samples, calls);
  recordDone();
  ShaderToken t;
  if (endsStatement && peek(t) && t.is(";")) take();
  return r;
}

void ShaderMeasure::parametersSettled(std::string_view function, const std::vector<Parameter>& parameters) {
  std::vector<PassedBack> back;
  for (const Parameter& p : parameters) {
    PassedBack b;
    b.passes = p.out || p.inout;
    if (b.passes && p.variable != UINT32_MAX) {
      const auto s = steps_.find(p.variable);
      if (p.inout) b.step = s == steps_.end() ? ShaderValue::integer(0) : s->second;
      const auto d = madeDepths_.find(p.variable);
      b.depth = d == madeDepths_.end() ? 0 : d->second;
      b.chain = scopes_[p.variable].chain;
    }
    back.push_back(b);
  }
  // The compiler may pick any overload: a parameter any of them passes back is passed back, by a step they share.
  const auto known = passedBack_.emplace(function, back);
  if (known.second) return;
  std::vector<PassedBack>& was = known.first->second;
  if (was.size() < back.size()) was.resize(back.size());
  for (size_t i = 0; i < was.size(); ++i) {
    const PassedBack b = i < back.size() ? back[i] : PassedBack();
    const bool same = was[i].step.known() && b.step.known() && shaderArithmetic("==", was[i].step, b.step).i;
    if (!same) was[i].step = ShaderValue();
    was[i].passes = was[i].passes || b.passes;
    was[i].depth = std::max(was[i].depth, b.depth);
    was[i].chain = std::max(was[i].chain, b.chain);
  }
}

std::vector<ShaderMeasure::PassedTo> ShaderMeasure::passedToCalls(ShaderTokenSpan statement) {
  std::vector<PassedTo> passed;
  for (size_t i = 0; i + 1 < statement.size(); ++i) {
    if (!variableAt(statement, i) || !statement[i + 1].is("(")) continue;
    const auto f = passedBack_.find(statement[i].text);
    if (f == passedBack_.end()) continue;
    // The call's arguments, as the expression reader found them.
    ShaderOperand arguments;
    const auto read = callArguments_.find(statement[i].text.data());
    if (read != callArguments_.end() && !read->second.empty()) {
      arguments = read->second.front();
      read->second.pop_front();
    }
    // Its arguments, at the commas outside brackets: one that is a variable alone, or a component of one (c.x),
    // passed to a parameter that passes a value back, is assigned by the call.
    size_t argument = 0, from = i + 2;
    int depth = 0;
    for (size_t k = from; k < statement.size(); ++k) {
      const ShaderToken& t = statement[k];
      if (depth == 0 && (t.is(",") || t.is(")"))) {
        uint32_t id = 0;
        const int lane = k == from + 3 && statement[from + 1].is(".") ? laneOf(statement[from + 2].text) : -1;
        if (argument < f->second.size() && f->second[argument].passes && (k == from + 1 || lane >= 0) &&
            variableAt(statement, from) && scopes_.find(statement[from].text, &id)) {
          const PassedBack& back = f->second[argument];
          PassedTo to{id, statement[from].text, back.step, ShaderOperand(), lane};
          to.value.form = ShaderOperand::Call;
          to.value.depth = add(arguments.depth, back.depth);
          to.value.origin = here();
          to.value.chain = add(arguments.chain, back.chain);
          to.value.carried = arguments.carried >= 0 ? add(arguments.carried, back.chain) : -1;
          passed.push_back(to);
        }
        ++argument;
        from = k + 1;
        if (t.is(")")) break;
        continue;
      }
      if (t.is("(") || t.is("[")) ++depth;
      if (t.is(")") || t.is("]")) --depth;
    }
  }
  return passed;
}

void ShaderMeasure::assignmentsDone(ShaderTokenSpan statement) {
  const std::vector<PassedTo> calls = passedToCalls(statement);
  callArguments_.clear();
  for (const PassedTo& c : calls) {
    // Assigned by the call, as a call's result is assigned.
    ShaderOperand target;
    target.form = c.lane >= 0 ? ShaderOperand::Selection : ShaderOperand::Variable;
    target.components = c.lane >= 0 ? static_cast<uint8_t>(1u << c.lane) : 0;
    target.name = c.name;
    if (!assigned(target, "=", c.value)) return;
  }
  for (const auto& a : assignedNow_) statementAssigns_.push_back(a.first);
  if (assignedNow_.empty()) return;
  // Each part of the statement that assigns a variable as a whole: its new value, and how it moves it.
  struct Part {
    uint32_t id;
    std::string_view name;
    ShaderFolded value;
    ShaderCounterStep step;
    bool whole;  // given a new value with "="
    int lane = -1;     // the component it steps (c.x++, c.x += k), or -1
    ShaderValue laneStep;
    ShaderTokenSpan made;  // what a whole new value is made of
    uint8_t given = 0;     // the components a swizzle gives new values (c.xy = ...), one bit each
    ShaderValue values[4];  // those values, where constants
    bool givenFromCalls = false;  // those values are made of constants and calls alone
  };
  std::vector<Part> parts;
  // A value given where an if or a loop may pass by the assignment is not surely the variable's; nor one a global
  // is given, which a function read later may read before the one that gives it runs.
  bool branched = false;
  for (const Level& l : levels_) branched = branched || l.kind != Level::Block;
  eachPart(statement, [&](ShaderTokenSpan part) {
    if (part.size() < 2) return;
    const ShaderCounterStep step = readCounterStep(part);
    const bool prefix = part[0].is("++") || part[0].is("--");
    const ShaderToken& target = part[prefix ? 1 : 0];
    uint32_t id = 0;
    if (target.kind != ShaderToken::Identifier || !scopes_.find(target.text, &id)) return;
    const ShaderVariable& v = scopes_[id];
    const ShaderFolded old = ShaderFolded::of(v);
    const std::string_view op = part[prefix ? 0 : 1].text;
    ShaderFolded value;
    if (op == "=" && part.size() > 2) {
      value = folding_.fold(part.from(2));
    } else if ((op == "++" || op == "--") && (prefix || part.size() == 2)) {
      value = ShaderFolded::combine(old, old, shaderArithmetic(op.substr(0, 1), old.value, ShaderValue::integer(1)));
    } else if (op.size() == 2 && op[1] == '=' && part.size() > 2) {
      const ShaderFolded rhs = folding_.fold(part.from(2));
      value = ShaderFolded::combine(old, rhs, shaderArithmetic(op.substr(0, 1), old.value, rhs.value));
    }
    parts.push_back({id, target.text, value, step, op == "=" && part.size() > 2, -1, ShaderValue(),
                     op == "=" && part.size() > 2 ? part.from(2) : ShaderTokenSpan(), 0, {}});
    const ShaderVariable& given = scopes_[id];
    if (op == "=" && part.size() > 2 && !branched && (given.local || (!given.uniform && !given.input))) {
      const bool varies = surelyVaries(part.from(2));
      if (given.local)
        scopes_[id].varies = varies;
      else
        (varies ? globalsVarying_ : globalsOther_).insert(id);
    }
    // A component stepped by a constant: c.x++, ++c.x, c.x += k, c.x -= k.
    const size_t at = prefix ? 1 : 0;
    if (part.size() < at + 4 || !part[at + 1].is(".")) return;
    const int lane = laneOf(part[at + 2].text);
    const ShaderToken& how = prefix ? part[0] : part[3];
    if (!prefix && how.is("=") && part.size() > 4) {
      parts.back().given = swizzleGiven(part[2].text, part.from(4), parts.back().values);
      parts.back().givenFromCalls = folding_.fold(part.from(4)).noVariables;
      return;
    }
    if (lane < 0) return;
    if ((how.is("++") || how.is("--")) && part.size() == 4)
      parts.back().laneStep = ShaderValue::integer(how.is("++") ? 1 : -1);
    else if (!prefix && (how.is("+=") || how.is("-=")) && part.size() > 4)
      parts.back().laneStep = shaderArithmetic(how.is("+=") ? "+" : "-", ShaderValue::integer(0),
                                               folding_.fold(part.from(4)).value);
    else
      return;
    parts.back().lane = lane;
  });
  for (const auto& a : assignedNow_) {
    const uint32_t id = a.first;
    // Assigned in one part of the statement, or no value is told.
    const Part* part = nullptr;
    int found = 0;
    for (const Part& p : parts)
      if (p.id == id && ++found) part = &p;
    // Or moved by a call, by the step the function moves its parameter: the variable, or one of its components.
    const ShaderValue* called = nullptr;
    const PassedTo* lanePassed = nullptr;
    for (const PassedTo& c : calls) {
      if (c.variable != id) continue;
      ++found;
      if (c.lane >= 0)
        lanePassed = &c;
      else
        called = &c.step;
    }
    if (found != 1) part = nullptr, called = nullptr, lanePassed = nullptr;
    ShaderVariable& v = scopes_[id];
    v.value = part ? part->value.value : called ? shaderArithmetic("+", a.second.value, *called) : ShaderValue();
    v.fromParameters = (part && part->value.fromParameters) || (called && called->known() && a.second.fromParameters);
    v.fromCalls =
        !v.value.known() && (part ? part->value.noVariables : called && called->known() && a.second.noVariables);
    v.constantTable = v.table && v.assignments == 1 && part && part->whole && part->value.ofConstants;
    if (v.value.known()) {
      // Folded to a constant (a counter, in each unrolled turn): no chain reaches it.
      v.chain = 0;
      v.carried = -1;
      for (int64_t& part : v.parts) part = 0;
    }
    // The loops around it: where the variable was when the loop began, and how far it moves a turn, while every
    // assignment in the loop is a step by a constant.
    ShaderValue step;
    bool stepVaries = false;
    if (part && part->step.counter == part->name) {
      step = part->step.amount.empty() ? ShaderValue::integer(1) : folding_.fold(part->step.amount).value;
      if (part->step.sign < 0) step = shaderArithmetic("-", ShaderValue::integer(0), step);
      stepVaries = !part->step.amount.empty() && surelyVaries(part->step.amount);
    }
    if (called) step = *called;
    if (current_) {
      ShaderValue& moved = steps_.emplace(id, ShaderValue::integer(0)).first->second;
      moved = shaderArithmetic("+", moved, step);
    }
    // Given a constant that reads no variable (one that does may be known in this turn alone: "i = (i + 1)"), or
    // a value that surely varies: no step, however it is spelled ("i = next(i)" may be one).
    bool readsVariable = false;
    for (size_t k = 0; part && k < part->made.size() && !readsVariable; ++k)
      readsVariable = variableAt(part->made, k) && scopes_.find(part->made[k].text);
    const bool reset = part && part->whole &&
                       ((part->value.value.known() && !readsVariable) || (!step.known() && surelyVaries(part->made)));
    // The ifs inside each loop around, from the innermost out: a step by a value that surely varies counts only
    // where no if may pass it by.
    size_t ifs = 0;
    for (auto l = levels_.rbegin(); l != levels_.rend(); ++l) {
      ifs += l->kind == Level::If;
      if (l->kind != Level::Loop && l->kind != Level::Do) continue;
      Moved& moved = l->moved.emplace(id, Moved{a.second, ShaderValue::integer(0)}).first->second;
      moved.step = shaderArithmetic("+", moved.step, step);
      moved.constant = moved.constant && (v.value.known() || v.fromCalls);
      moved.varyingSteps += stepVaries && ifs == 0;
      moved.reset = moved.reset || reset;
      if (!reset) moved.stepBesidesResets = shaderArithmetic("+", moved.stepBesidesResets, step);
    }
    // Its components: one stepped by a constant moves by it, the others stay; a vector made anew of constants, or a
    // copy of one, holds them (c = ivec2(0), c = d); one made of constants and calls alone is a constant to the
    // compiler once it has inlined them (c = d + ivec2(1), c = f()); any other assignment leaves them unknown.
    ShaderValue made[4];
    const int64_t size = v.shape.matrix() || v.shape.array ? 0 : v.shape.rows;
    const bool whole = part && part->whole && size >= 2;
    if (whole) lanesOf(part->made, size, made);
    uint8_t madeFromCalls = whole && part->value.noVariables ? 0xF : 0;
    const ShaderVariable* copied =
        part && part->whole && part->made.size() == 1 && variableAt(part->made, 0) ? scopes_.find(part->made[0].text)
                                                                                   : nullptr;
    if (size >= 2 && copied && copied != &v && copied->shape.rows == size && !copied->shape.matrix() &&
        !copied->shape.array) {
      std::copy(std::begin(copied->lanes), std::end(copied->lanes), made);
      madeFromCalls = copied->lanesFromCalls;
    }
    const uint8_t wasFromCalls = v.lanesFromCalls;
    v.lanesFromCalls = 0;
    for (int k = 0; k < 4; ++k) {
      const uint8_t bit = static_cast<uint8_t>(1u << k);
      const ShaderValue was = v.lanes[k];
      ShaderValue laneStep;
      if (part && part->lane >= 0) laneStep = k == part->lane ? part->laneStep : ShaderValue::integer(0);
      if (lanePassed) laneStep = k == lanePassed->lane ? lanePassed->step : ShaderValue::integer(0);
      if (part && part->given && !(part->given & bit)) laneStep = ShaderValue::integer(0);
      v.lanes[k] = made[k].known() ? made[k] : shaderArithmetic("+", was, laneStep);
      // Given a constant, or one made of constants and calls, or stepped by a constant.
      bool constant = whole ? made[k].known() || (madeFromCalls & bit) : laneStep.known();
      bool fromCalls = whole ? (madeFromCalls & bit) != 0 : (wasFromCalls & bit) && laneStep.known();
      if (part && (part->given & bit)) {
        v.lanes[k] = part->values[k];
        fromCalls = part->givenFromCalls;
        constant = v.lanes[k].known() || fromCalls;
      }
      if (k < size && !v.lanes[k].known() && fromCalls) v.lanesFromCalls |= bit;
      for (Level& l : levels_) {
        if (l.kind != Level::Loop && l.kind != Level::Do) continue;
        const ShaderFolded start{was, false, false, (wasFromCalls & bit) != 0};
        Moved& moved = l.lanesMoved.emplace(4 * id + k, Moved{start, ShaderValue::integer(0)}).first->second;
        moved.step = shaderArithmetic("+", moved.step, laneStep);
        moved.constant = moved.constant && constant;
      }
    }
    if (v.lanesFold()) {
      // Each component folded to a constant, as a counter's value is.
      v.chain = 0;
      v.carried = -1;
      for (int64_t& part : v.parts) part = 0;
    }
  }
  assignedNow_.clear();
}

void ShaderMeasure::floorDone(ShaderTokenSpan made, int64_t samples, size_t calls) {
  if (!current_ || stopped_) return;
  // What it reads: the texture reads of its own, and what the functions it calls surely cost where their
  // parameters are taken, which the call's arguments give.
  int64_t reads = subtract(current_->own.samples, samples);
  for (size_t i = calls; i < current_->calls.size(); ++i) {
    const auto f = floors_.find(current_->calls[i].name);
    if (f == floors_.end()) continue;
    reads = add(reads, f->second.called);
    floor_.indices = add(floor_.indices, f->second.indices);
  }
  // Any name inside brackets may be a counter that indexes an array.
  int brackets = 0;
  for (size_t i = 0; i < made.size(); ++i) {
    brackets += made[i].is("[") ? 1 : made[i].is("]") ? -1 : 0;
    if (brackets > 0 && variableAt(made, i)) {
      floor_.indices = add(floor_.indices, 1);
      break;
    }
  }

  Made m;
  const size_t n = made.size();
  const bool assigns = n > 2 && variableAt(made, 0) && made[1].kind == ShaderToken::Punctuator &&
                       made[1].text.size() <= 3 && made[1].text.back() == '=' && !made[1].is("==") &&
                       !made[1].is("<=") && !made[1].is(">=") && !made[1].is("!=");
  const ShaderTokenSpan value = assigns ? made.from(2) : made;
  if (assigns) {
    uint32_t id = 0;
    const ShaderVariable* v = scopes_.find(made[0].text, &id);
    m.target = v ? id : Made::kNothing;
    m.replaces = made[1].is("=");
    m.given = !v || !v->local;
  }
  m.given = m.given || returning_;
  for (auto l = levels_.rbegin(); l != levels_.rend() && m.loop == SIZE_MAX; ++l)
    if (l->kind == Level::Loop || l->kind == Level::Do) m.loop = l->record;
  const bool inLoop = m.loop != SIZE_MAX;
  // A variable that adds to itself, or multiplies itself by, what is read, turn after turn: one more instruction
  // each turn, which no folding of the same reads saves ("s += r", "s = s + r").
  const bool accumulates = assigns && n > 3 &&
                           (made[1].is("+=") || made[1].is("-=") || made[1].is("*=") ||
                            (made[1].is("=") && made[2].is(made[0].text) &&
                             (made[3].is("+") || made[3].is("-") || made[3].is("*"))));
  // What differs each turn of every loop around it, unrolled, is made anew each turn; a variable given it keeps
  // that while it holds the value, if no if around its assignment in a loop may pass it by.
  size_t loopsAround = 0, ifsInLoops = 0;
  for (const Level& l : levels_) {
    loopsAround += l.kind == Level::Loop || l.kind == Level::Do;
    ifsInLoops += l.kind == Level::If && loopsAround > 0;
  }
  if (inLoop) m.differsIn = loopsDiffering(value);
  const bool fresh = reads > 0 && m.differsIn.size() == loopsAround;
  if (assigns && ifsInLoops) m.differsIn.clear();
  bool carries = false;  // reads a variable that holds such a read, other than the one it adds to
  m.readsFrom = reads_.size();
  for (size_t i = 0; i < value.size(); ++i) {
    uint32_t id = 0;
    const ShaderVariable* v = variableAt(value, i) ? scopes_.find(value[i].text, &id) : nullptr;
    if (!v) continue;
    reads_.push_back(id);
    m.passed = m.passed || v->fromParameters;
    carries = carries || (id != m.target && freshReads_.count(id));
  }
  m.readsTo = reads_.size();
  m.callsFrom = calls;
  m.callsTo = current_->calls.size();
  m.assigns = std::move(statementAssigns_);
  statementAssigns_.clear();
  m.always = true;
  for (const Level& l : levels_) m.always = m.always && l.kind == Level::Block;
  // A sum that a held read reaches is sure only once for each read held in the same loop, so that a turn never
  // counts more than two instructions for each of its reads (the read, and what takes in its value).
  const int64_t scalings = readScalings(value);
  m.cost = fresh ? add(reads, scalings) : 0;
  if (accumulates && inLoop && reads > 0) {
    m.cost = add(m.cost, 1);
  } else if (accumulates && inLoop && carries && heldReads_[m.loop] > 0) {
    m.cost = add(m.cost, 1);
    --heldReads_[m.loop];
  }
  if (fresh && !accumulates) heldReads_[m.loop] = add(heldReads_[m.loop], reads);
  m.holdsRead = fresh || carries;
  made_.push_back(m);
  targetKnown(m);
}

void ShaderMeasure::targetKnown(const Made& m) {
  if (m.target == Made::kNothing) return;
  if (m.replaces && !m.differsIn.empty()) differsIn_[m.target] = m.differsIn;
  if (m.holdsRead)
    freshReads_.insert(m.target);
  else if (m.replaces)
    freshReads_.erase(m.target);
}

void ShaderMeasure::floorsDone() {
  // Which values reach what the function gives: followed back from its end, with every assignment taken to replace
  // the value and no way back round a loop, so that a value counts only where it surely reaches.
  std::unordered_set<uint32_t> live;
  std::vector<int64_t> cost(loops_.size() + 1), passed(loops_.size() + 1);  // the function's own last
  for (size_t i = made_.size(); i-- > 0;) {
    const Made& m = made_[i];
    if (!m.given && (m.target == Made::kNothing || !live.count(m.target))) continue;
    if (m.replaces) live.erase(m.target);
    live.insert(reads_.begin() + m.readsFrom, reads_.begin() + m.readsTo);
    const size_t at = m.loop == SIZE_MAX ? loops_.size() : m.loop;
    cost[at] = add(cost[at], m.cost);
    if (m.passed) passed[at] = add(passed[at], m.cost);
  }
  // Loops inside loops first. A loop whose turns surely cost more than the driver unrolls stays a loop, and costs
  // its body once in the loop around it; one it unrolls costs it once per turn, and one that may be unrolled
  // otherwise nothing sure.
  //
  // What the text tells for sure is a guess all the same: the driver folds what it can before it counts, and a read
  // multiplied by nothing, or made at coordinates that fold to the same, costs it nothing. So a loop taken to stay a
  // loop counts as many turns as it takes to count the reads the driver could make if it unrolled the loop after
  // all: a turn may then cost it kUnrolledCost / turns of its instructions, each read two at least (the read, and
  // what takes in its value) and the steps that scale its coordinates (readsWithin).
  std::vector<int64_t> reads(loops_.size());  // what a turn reads, the loops and calls inside it included
  for (size_t k = 0; k < loops_.size(); ++k) {
    reads[k] = loops_[k].turn.samples;
    for (size_t i = loops_[k].callsFrom; i < loops_[k].callsTo; ++i)
      reads[k] = add(reads[k], multiply(floorOf(current_->calls[i].name).reads, current_->calls[i].multiplier));
  }
  for (size_t k = loops_.size(); k-- > 0;) {
    LoopRecord& r = loops_[k];
    const bool kept = r.candidate && multiply(cost[k], r.turns) > kUnrolledCost;
    r.kept = kept;
    const int64_t most = readsWithin(kUnrolledCost / std::max<int64_t>(r.turns, 1)) * r.turns;
    r.counted = std::max<int64_t>(r.turns, 1);
    if (kept && reads[k] > 0) {
      int64_t counted = (most + reads[k] - 1) / reads[k];
      // A loop that may turn fewer times may turn few enough for the driver to unroll it whole, each turn costing
      // what the text surely tells; the loops inside it count their turns in doubt as if it were all of them.
      if (r.doubt) counted = std::max(counted, (kUnrolledCost + cost[k] - 1) / std::max<int64_t>(cost[k], 1));
      r.counted = std::min(r.turns, counted);
    }
    if (kept && r.counted < r.turns) keptTurns_[r.serial] = r.counted;
    const int64_t times = kept ? 1 : r.sure || r.doubt ? r.turns : 0;
    const size_t parent = r.parent == SIZE_MAX ? loops_.size() : r.parent;
    cost[parent] = add(cost[parent], multiply(cost[k], times));
    passed[parent] = add(passed[parent], multiply(passed[k], times));
    if (r.parent != SIZE_MAX && r.candidate)
      reads[r.parent] = add(reads[r.parent], multiply(reads[k], r.counted - 1));
  }
  floor_.called = passed[loops_.size()];
  // The work of the operations of a loop taken to stay a loop counts for the turns the driver could unroll if each
  // operation were one of its instructions and nothing else were: a turn of many operations is one it unrolls few
  // of. (The reads it could make count apart, above.) A turn's operations are those of the loops inside it too.
  std::vector<int64_t> operations(loops_.size()), workTurns(loops_.size());
  for (size_t k = loops_.size(); k-- > 0;) {
    const LoopRecord& r = loops_[k];
    operations[k] = add(operations[k], r.turn.operations);
    workTurns[k] = r.counted;
    if (r.kept)
      workTurns[k] = std::min(r.turns, std::max<int64_t>(1, divide(add(kUnrolledCost, operations[k] - 1),
                                                                       std::max<int64_t>(operations[k], 1))));
    if (r.parent != SIZE_MAX && r.candidate)
      operations[r.parent] =
          add(operations[r.parent], subtract(multiply(operations[k], r.counted), r.turn.operations));
  }
  // The loops counted once so far: each turn counted, in every counted turn of the loops around it. The tokens of a
  // loop taken to stay a loop count once: the driver compiles its body once, and should it unroll it after all, what
  // it makes of the other turns is at most kUnrolledCost instructions, whose reads and work are counted above.
  for (size_t k = 0; k < loops_.size(); ++k) {
    const LoopRecord& r = loops_[k];
    if (!r.candidate || r.counted < 2) continue;
    int64_t around = 1, workAround = 1, tokensAround = 1;
    for (size_t p = r.parent; p != SIZE_MAX; p = loops_[p].parent) {
      around = multiply(around, loops_[p].counted);
      workAround = multiply(workAround, workTurns[p]);
      tokensAround = multiply(tokensAround, tokenTurns(loops_[p]));
    }
    ShaderCosts turn = r.turn;
    turn.work = 0;
    turn.tokens = 0;
    current_->own.add(turn, multiply(r.counted - 1, around));
    current_->own.work = add(current_->own.work, multiply(r.turn.work, multiply(workTurns[k] - 1, workAround)));
    current_->own.tokens =
        add(current_->own.tokens, multiply(r.turn.tokens, multiply(tokenTurns(r) - 1, tokensAround)));
    for (size_t i = r.callsFrom; i < r.callsTo; ++i) {
      current_->calls[i].multiplier = multiply(current_->calls[i].multiplier, r.counted);
      current_->calls[i].workTurns = multiply(current_->calls[i].workTurns, workTurns[k]);
      current_->calls[i].tokenTurns = multiply(current_->calls[i].tokenTurns, tokenTurns(r));
    }
  }
  floor_.reads = current_->own.samples;
  for (const ShaderCall& c : current_->calls)
    floor_.reads = add(floor_.reads, multiply(floorOf(c.name).reads, c.multiplier));
}

ShaderFloor ShaderMeasure::floorOf(std::string_view function) const {
  const auto f = floors_.find(function);
  return f == floors_.end() ? ShaderFloor() : f->second;
}

int64_t ShaderMeasure::readScalings(ShaderTokenSpan tokens) {
  int64_t found = 0;
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!variableAt(tokens, i) || !tokens[i + 1].is("(") || !readsTexture(tokens[i].text)) continue;
    // The coordinates: the second argument.
    int depth = 0;
    size_t from = 0, to = 0;
    for (size_t k = i + 1; k < tokens.size() && !to; ++k) {
      if (tokens[k].is("(") || tokens[k].is("["))
        ++depth;
      else if ((tokens[k].is(")") || tokens[k].is("]")) && --depth == 0)
        to = from ? k : 0;
      else if (depth == 1 && tokens[k].is(",") && from)
        to = k;
      else if (depth == 1 && tokens[k].is(","))
        from = k + 1;
      if (depth == 0) break;
    }
    const int64_t steps = from && to > from ? uniformSteps(tokens.part(from, to)) : 0;
    found = add(found, steps);
    leastSteps_ = std::min(leastSteps_, steps);
  }
  return found;
}

int64_t ShaderMeasure::readsWithin(int64_t instructions) const {
  const int64_t steps = leastSteps_ == INT64_MAX ? 0 : std::min<int64_t>(leastSteps_, 2);
  if (samplers_ <= 0 || steps == 0) return instructions / 2;
  return divide(multiply(instructions, samplers_), add(multiply(2, samplers_), steps));
}

int64_t ShaderMeasure::uniformSteps(ShaderTokenSpan tokens) {
  // One value (a name, a call or a bracket, with its parts: "c", "f(c)", "(c + d)", "c.xy")...
  size_t i = 0;
  auto skipBracket = [&]() {
    for (int depth = 0; i < tokens.size();) {
      depth += tokens[i].is("(") || tokens[i].is("[") ? 1 : tokens[i].is(")") || tokens[i].is("]") ? -1 : 0;
      ++i;
      if (depth == 0) return;
    }
  };
  auto skipParts = [&]() {
    while (i < tokens.size() && (tokens[i].is("[") || tokens[i].is("."))) {
      if (tokens[i].is("["))
        skipBracket();
      else
        i += 2;
    }
  };
  if (tokens.empty()) return 0;
  if (tokens[0].is("(")) {
    skipBracket();
  } else if (tokens[0].kind == ShaderToken::Identifier) {
    ++i;
    if (i < tokens.size() && tokens[i].is("(")) skipBracket();
  } else {
    return 0;
  }
  skipParts();
  // ...then each step an operator with a uniform, none binding more tightly than the step before it: "c * u / v",
  // "c * u + v", not "c + u * v".
  int64_t steps = 0;
  int bound = 2;
  while (i + 1 < tokens.size()) {
    const ShaderToken& op = tokens[i];
    const int binds = op.is("*") || op.is("/") ? 2 : op.is("+") || op.is("-") ? 1 : 0;
    const ShaderVariable* u = variableAt(tokens, i + 1) ? scopes_.find(tokens[i + 1].text) : nullptr;
    if (!binds || binds > bound || !u || !u->uniform) return 0;
    bound = binds;
    i += 2;
    skipParts();
    ++steps;
  }
  return i == tokens.size() ? steps : 0;
}

void ShaderMeasure::conditionRead(Level& l) {
  const ShaderComparison c = readComparison({l.condition.data(), l.condition.data() + l.condition.size()});
  if (c.op.empty()) return;
  for (int side = 0; side < 2; ++side) {
    l.compared[side] = ShaderComparison::name(side ? c.right : c.left);
    if (!l.compared[side].empty()) scopes_.find(l.compared[side], &l.comparedIds[side]);
  }
}

bool ShaderMeasure::keptUncounted(const Level& l) {
  const ShaderComparison c = readComparison({l.condition.data(), l.condition.data() + l.condition.size()});
  if (c.op.empty()) return false;
  if (surelyVaries(c.left) || surelyVaries(c.right)) return true;
  // Or what it compares starts at such a value, or moves by one (by one alone: two might cancel).
  for (uint32_t id : l.comparedIds) {
    const auto m = l.moved.find(id);
    if (m != l.moved.end() && (m->second.start.varies || m->second.varyingSteps == 1)) return true;
  }
  return false;
}

int64_t ShaderMeasure::turnsBesidesResets(const Level& l) {
  const ShaderComparison c = readComparison({l.condition.data(), l.condition.data() + l.condition.size()});
  for (int side = 0; side < 2 && !c.op.empty(); ++side) {
    const auto m = l.moved.find(l.comparedIds[side]);
    if (m == l.moved.end() || !m->second.reset) continue;
    const ShaderValue bound = folding_.fold(side ? c.left : c.right).value;
    if (!m->second.start.value.known() || !m->second.stepBesidesResets.known() || !bound.known()) continue;
    return countTurns(m->second.start.value, m->second.stepBesidesResets, side ? swappedComparison(c.op) : c.op,
                      bound);
  }
  return 0;
}

bool ShaderMeasure::surelyVaries(ShaderTokenSpan tokens) {
  return shaderSurelyVaries(tokens, [this](ShaderTokenSpan operand) { return operandClass(operand); });
}

ShaderOperandClass ShaderMeasure::operandClass(ShaderTokenSpan operand) {
  operand = shaderWithoutBrackets(operand);
  if (operand.empty()) return {};
  // A name or a texture read, and after it indices, a read's arguments and a swizzle or field.
  size_t end = 1;
  const bool read = operand.size() > 1 && operand[1].is("(") && readsTexture(operand[0].text);
  while (end < operand.size()) {
    if (operand[end].is("[") || (read && end == 1)) {
      int depth = 0;
      do {
        const ShaderToken& t = operand[end];
        depth += t.is("[") || t.is("(") ? 1 : t.is("]") || t.is(")") ? -1 : 0;
        ++end;
      } while (end < operand.size() && depth > 0);
    } else if (operand[end].is(".") && end + 1 < operand.size() &&
               operand[end + 1].kind == ShaderToken::Identifier) {
      end += 2;
    } else {
      break;
    }
  }
  if (end == operand.size() && operand[0].kind == ShaderToken::Identifier) {
    if (read) return {ShaderOperandKind::Varies, ""};
    const ShaderVariable* v = variableAt(operand, 0) ? scopes_.find(operand[0].text) : nullptr;
    const bool input = v ? v->uniform || v->input
                         : operand[0].is("gl_FragCoord") || operand[0].is("gl_TexCoord") || operand[0].is("gl_Color");
    // A uniform's or an input's value, or a part of it: another of the same may be the same value ("u.x - u.r").
    if (input) return {ShaderOperandKind::Varies, std::string(operand[0].text)};
    // A variable given such a value may hold the same as another.
    if (v && v->varies && operand.size() == 1) return {ShaderOperandKind::Varies, ""};
  }
  // A conversion of one value, or a vector of it (float(u), ivec2(u)), or a built-in of one that no constant of
  // the compiler's makes of a value it cannot know (ceil(u)): what the value is, a few calls deep.
  const std::string_view f = operand[0].text;
  const bool conversion = f == "float" || f == "int" || f == "uint" || (builtinTypeSize(f) > 1 && !isMatrixType(f));
  const bool builtin = !returnShapes_.count(f) &&
                       (f == "ceil" || f == "floor" || f == "round" || f == "roundEven" || f == "trunc" ||
                        f == "abs" || f == "sqrt" || f == "exp" || f == "exp2" || f == "log" || f == "log2");
  if (operand.size() > 3 && (conversion || builtin) && operand[0].kind == ShaderToken::Identifier &&
      shaderWithoutBrackets(operand.from(1)).size() < operand.size() - 1) {
    const ShaderTokenSpan inner = shaderWithoutBrackets(operand.from(1));
    if (!hasComma(inner) && variesDepth_ < 4) {
      // A conversion of a uniform is that uniform's value, as far as what it may fold with goes: float(u) - u.
      ++variesDepth_;
      ShaderOperandClass c = operandClass(inner);
      if (c.kind != ShaderOperandKind::Varies) c = {surelyVaries(inner) ? ShaderOperandKind::Varies : c.kind, ""};
      --variesDepth_;
      if (c.kind == ShaderOperandKind::Varies) return conversion ? c : ShaderOperandClass{c.kind, ""};
    }
  }
  const ShaderFolded folded = folding_.fold(operand);
  if (!folded.value.known()) return {};
  const ShaderValue zero = shaderArithmetic("==", folded.value, ShaderValue::integer(0));
  return {zero.known() && !zero.i ? ShaderOperandKind::Constant : ShaderOperandKind::Zero, ""};
}

std::vector<uint32_t> ShaderMeasure::loopsDiffering(ShaderTokenSpan tokens) {
  std::vector<uint32_t> differing;
  for (const Level& l : levels_) {
    if (l.kind != Level::Loop && l.kind != Level::Do) continue;
    bool counter = false;
    for (size_t i = 0; i < tokens.size() && !counter; ++i) {
      const ShaderToken& t = tokens[i];
      uint32_t id = 0;
      if (!variableAt(tokens, i) || !scopes_.find(t.text, &id)) continue;
      const auto m = l.moved.find(id);
      // A loop whose turns are sure steps the variable its condition compares by a constant: that variable is its
      // counter, though the step may come further on in its body (a while loop's).
      counter = (m != l.moved.end() && m->second.step.known() &&
                 shaderArithmetic("!=", m->second.step, ShaderValue::integer(0)).i) ||
                id == l.comparedIds[0] || id == l.comparedIds[1];
      const auto d = differsIn_.find(id);
      counter = counter || (d != differsIn_.end() &&
                            std::find(d->second.begin(), d->second.end(), l.serial) != d->second.end());
    }
    if (counter) differing.push_back(l.serial);
  }
  return differing;
}

void ShaderMeasure::parenthesizedCondition(std::vector<ShaderToken>* tokens) {
  ShaderToken t;
  if (!peek(t) || !t.is("(")) return;
  take();
  if (startsDeclaration()) {
    // A condition that declares its variable: while (bool more = x < 4).
    localDeclaration();
    return;
  }
  expression(false, false, tokens);
  if (peek(t) && t.is(")")) take();
}

void ShaderMeasure::forHeader() {
  // The loop's level begins after the first part of its header, whose declarations are in the loop's scope: what
  // that part assigns is where the counter starts.
  const size_t outerScope = scopes_.open();
  ShaderToken t;
  const bool header = peek(t) && t.is("(");
  if (header) {
    take();
    if (peek(t) && t.is(";"))
      take();
    else if (startsDeclaration())
      localDeclaration();
    else
      expression(false, true);
  }
  pushLevel(Level::Loop, false);
  Level& l = levels_.back();
  l.closesScope = true;
  l.outerScope = outerScope;
  if (!header) return;
  expression(false, true, &l.condition);
  conditionRead(levels_.back());
  markTarget();
  expression(false, false);
  if (peek(t) && t.is(")")) take();
}

void ShaderMeasure::body() {
  levels_.clear();
  pushLevel(Level::Block, false);
  ShaderToken t;
  while (!stopped_ && !levels_.empty() && peek(t)) {
    const bool jump = t.is("return") || t.is("break") || t.is("continue") || t.is("discard");
    // A break may end the loop it stands in early, a return or discard every loop around it.
    const bool exits = jump && !t.is("continue");
    for (auto l = levels_.rbegin(); exits && l != levels_.rend(); ++l) {
      if (l->kind != Level::Loop && l->kind != Level::Do) continue;
      l->exits = true;
      if (t.is("break")) break;
    }
    // Under no if, it ends the innermost loop's first turn.
    for (auto l = levels_.rbegin(); exits && l != levels_.rend() && l->kind != Level::If; ++l) {
      if (l->kind == Level::Block) continue;
      l->leavesAtOnce = true;
      break;
    }
    // A way through an if that ends in a jump never reaches what follows the if (ifEnded).
    for (auto l = levels_.rbegin(); jump && l != levels_.rend(); ++l) {
      if (l->kind == Level::Block) continue;
      if (l->kind == Level::If) (l->split ? l->secondLeaves : l->firstLeaves) = true;
      break;
    }
    if (t.is("}")) {
      take();
      while (levels_.back().kind != Level::Block) popLevel();
      popLevel();
      if (!levels_.empty()) statementEnded();
    } else if (t.is("{")) {
      take();
      pushLevel(Level::Block);
    } else if (t.is("if")) {
      take();
      std::vector<ShaderToken> condition;
      parenthesizedCondition(&condition);
      breakCondition(condition);
      const ShaderFolded folded = folding_.fold({condition.data(), condition.data() + condition.size()});
      if (pushLevel(Level::If)) {
        levels_.back().conditionFolds = folded.foldsWithCalls();
        levels_.back().conditionFromParameters = folded.foldable();
      }
    } else if (t.is("while")) {
      take();
      pushLevel(Level::Loop);
      parenthesizedCondition(&levels_.back().condition);
      conditionRead(levels_.back());
    } else if (t.is("for")) {
      take();
      forHeader();
    } else if (t.is("do")) {
      take();
      pushLevel(Level::Do);
    } else if (t.is("else")) {
      take();  // an else without its if
    } else if (!jump && startsDeclaration()) {
      localDeclaration();
      statementEnded();
    } else {
      const int64_t before = taken_;
      if (jump) take();
      if (!jump) markTarget();
      returning_ = t.is("return");
      const ShaderExpression::Result r = expression(false, true);
      returning_ = false;
      if (t.is("return") && r.depth > currentProfile_.returned) {
        currentProfile_.returned = r.depth;
        currentProfile_.returnedOrigin = r.origin.line ? r.origin : here();
      }
      if (t.is("return")) currentProfile_.returnedChain = std::max(currentProfile_.returnedChain, r.chain);
      // A token that starts nothing is passed over, so that every turn moves on.
      if (taken_ == before) take();
      statementEnded();
    }
  }
}

void ShaderMeasure::statementEnded() {
  ShaderToken t;
  while (!stopped_ && levels_.back().kind != Level::Block) {
    Level& l = levels_.back();
    if (l.more && l.kind == Level::If) {
      l.more = false;
      if (peek(t) && t.is("else")) {
        take();
        elseBegun(l);
        return;
      }
    } else if (l.more && l.kind == Level::Do) {
      l.more = false;
      if (peek(t) && t.is("while")) {
        take();
        parenthesizedCondition(&l.condition);
      }
      if (peek(t) && t.is(";")) take();
    }
    popLevel();
  }
}

void ShaderMeasure::functionsDone() {
  const std::vector<ShaderInlined> inlined = inlineCalls(functions_);
  auto elements = [&](const ShaderInlined& r) { return add(r.costs.elements, globalElements_); };
  // What the driver pays for the shader: what its main reaches, or else its costliest function that nothing calls.
  const ShaderInlined* root = nullptr;
  for (const ShaderInlined& r : inlined) {
    if (r.name == "main") {
      root = &r;
      break;
    }
    if (!r.called && (!root || r.costs.tokens > root->costs.tokens)) root = &r;
  }
  // And the functions it reaches.
  std::vector<bool> reached(inlined.size());
  std::vector<size_t> next;
  if (root) {
    next.push_back(static_cast<size_t>(root - inlined.data()));
    reached[next.back()] = true;
  }
  while (!next.empty()) {
    const ShaderInlined& r = inlined[next.back()];
    next.pop_back();
    for (size_t callee : r.callees)
      if (!reached[callee]) {
        reached[callee] = true;
        next.push_back(callee);
      }
  }
  // Each quantity with its limit, for the totals that take in the calls.
  struct Total {
    ShaderLimit limit;
    int64_t (*of)(const ShaderInlined&);
  };
  static const Total kTotals[] = {
      {ShaderLimit::CallDepth, [](const ShaderInlined& r) { return r.depth; }},
      {ShaderLimit::StatementNesting, [](const ShaderInlined& r) { return r.nesting; }},
      {ShaderLimit::InlinedTokens, [](const ShaderInlined& r) { return r.costs.tokens; }},
      {ShaderLimit::Branches, [](const ShaderInlined& r) { return r.costs.branches; }},
      {ShaderLimit::Samples, [](const ShaderInlined& r) { return r.costs.samples; }},
      {ShaderLimit::ConstantReads, [](const ShaderInlined& r) { return r.costs.constantReads; }},
      {ShaderLimit::KeptLoops, [](const ShaderInlined& r) { return r.costs.keptLoops; }},
      {ShaderLimit::ArrayElements, [](const ShaderInlined& r) { return r.costs.elements; }},
  };
  for (const ShaderInlined& r : inlined) {
    // A function read again for each call that gave constants to its parameters, or a body so read (named with
    // its constants: "f(?,i4)"), where no call from what the root reaches is left to it: the driver compiles nothing
    // of a function nothing calls (three loops of 32 reads inside one another in one: 0.04 s).
    const bool rebound = bound_.count(r.name) || r.name.find('(') != std::string_view::npos;
    if (rebound && !reached[static_cast<size_t>(&r - inlined.data())]) continue;
    for (const Total& total : kTotals) {
      const int64_t found = total.limit == ShaderLimit::ArrayElements ? elements(r) : total.of(r);
      if (found <= limits_.of(total.limit)) continue;
      // The translator's main only calls the kernel's functions: what it passes is told of the one it calls that
      // brings the most.
      const ShaderInlined* told = &r;
      if (r.name == "main") {
        int64_t most = -1;
        for (size_t i = 0; i < r.calls.size(); ++i) {
          const ShaderInlined& callee = inlined[r.callees[i]];
          const int64_t brings = multiply(total.of(callee), r.calls[i].multiplier);
          if (brings > most) {
            most = brings;
            told = &callee;
          }
        }
      }
      ShaderFunction named;
      named.name = told->name;
      current_ = &named;
      within(total.limit, found, told->line);
      current_ = nullptr;
      return;
    }
  }
  if (!root) return;
  counts_.samples = root->costs.samples;
  counts_.tokens = root->costs.tokens;
  counts_.work = root->costs.work;
  counts_.maskedWork = root->costs.maskedWork;
  counts_.branches = root->costs.branches;
  counts_.arrayComponents = elements(*root);
  // The uniforms it and the functions it reaches read, each loaded once.
  std::unordered_set<uint32_t> uniforms;
  for (size_t k = 0; k < inlined.size(); ++k) {
    const auto read = reached[k] ? uniformsOf_.find(inlined[k].name) : uniformsOf_.end();
    if (read != uniformsOf_.end()) uniforms.insert(read->second.begin(), read->second.end());
  }
  for (uint32_t id : uniforms) counts_.uniformComponents = add(counts_.uniformComponents, scopes_[id].components);
}

ShaderOperand ShaderMeasure::operandOf(const ShaderToken& name) {
  ShaderOperand o;
  const auto c = constants_.find(name.text);
  if (c != constants_.end()) o.value = c->second;
  uint32_t id = 0;
  const ShaderVariable* v = scopes_.find(name.text, &id);
  if (!v) return o;
  o.shape = v->shape;
  if (v->uniform && current_) uniformsOf_[current_->name].insert(id);
  if (v->uniform && uniformsRead_.insert(id).second)
    within(ShaderLimit::Uniforms, static_cast<int64_t>(uniformsRead_.size()), name.line);
  if (v->substituted && v->depth > 0) {
    o.depth = v->depth;
    o.origin = v->origin;
  }
  // A value the compiler folds to a constant starts a chain; one carried in from the turn before goes on with one.
  o.carried = carriedOf(id, *v);
  if (!v->value.known()) o.chain = v->chain;
  return o;
}

bool ShaderMeasure::isTypeName(std::string_view name) {
  return builtinTypeSize(name) != 0 || structures_.count(name) != 0;
}

bool ShaderMeasure::called(const ShaderToken& name, const ShaderOperand& arguments, ShaderOperand& result) {
  result.depth = add(arguments.depth, 1);
  result.origin = arguments.origin;
  const bool read = readsTexture(name.text);
  // A built-in function adds the operations it becomes; one the compiler's passes follow no chain through (a
  // texture read, a square root, a logarithm, a sine) starts a chain.
  const int64_t operations = builtinChainLength(name.text);
  if (operations > 0 && !read) {
    result.chainOver(arguments);
    result.chain = add(result.chain, operations - 1);
    if (result.carried >= 0) result.carried = add(result.carried, operations - 1);
  }
  const auto returns = returnShapes_.find(name.text);
  if (returns != returnShapes_.end()) result.shape = returns->second;
  if (passedBack_.count(name.text)) callArguments_[name.text.data()].push_back(arguments);
  const std::string_view callee = boundName(name);
  const auto soft = softFindings_.find(callee);
  if (soft != softFindings_.end()) {
    // A function whose body took a chain past the limit as calls that give it no constants read it: refused here,
    // or, where this too is such a reading, told where a call gives it none.
    if (softly_) {
      if (!chainWaits_) inherited_ = soft->second;
      chainWaits_ = true;
    } else {
      finding_ = soft->second;
      stopped_ = true;
      return false;
    }
  }
  const auto p = profiles_.find(callee);
  if (p != profiles_.end()) {
    // Inlined, the function's expressions take in the arguments, and its result stands where the call was.
    const Profile& f = p->second;
    const ShaderOrigin deepest = arguments.depth > 0 ? arguments.origin : f.deepestOrigin;
    if (!within(ShaderLimit::ExpressionDepth, add(f.deepest, arguments.depth), name.line, deepest)) return false;
    result.depth = add(std::max<int64_t>(1, f.returned), arguments.depth);
    if (f.returned > arguments.depth) result.origin = f.returnedOrigin;
    // Inlined, the function's chains go on from its arguments': each counts whole from the longest argument.
    if (!within(ShaderLimit::ValueChain, add(arguments.chain, f.longestChain), name.line)) return false;
    const int64_t made = std::max<int64_t>(1, f.returnedChain);
    result.chain = add(arguments.chain, made);
    result.carried = arguments.carried >= 0 ? add(arguments.carried, made) : -1;
  }
  if (current_) {
    // The function's work stands after the ifs before the call, and after its own: where only the two together
    // reach the step at 512, its work takes the step here (all of it, though some may stand before its own ifs).
    const int64_t ownIfs = p != profiles_.end() && !innermostLoop() ? p->second.ifs : 0;
    const bool together = maskingIfs(ifsBefore_) == ifsBefore_ && maskingIfs(ownIfs) == ownIfs &&
                          maskingIfs(add(ifsBefore_, ownIfs)) != add(ifsBefore_, ownIfs);
    const int64_t ifs = together ? add(ifsBefore_, kMaskingIfsStep) : maskingIfs(ifsBefore_);
    current_->calls.push_back({callee, static_cast<int64_t>(levels_.size()) - 1, 1, 1, 1, ifs, !innermostLoop()});
    // Inlined, the function's ifs outside loops stand before what follows the call.
    ifsBefore_ = add(ifsBefore_, ownIfs);
    if (read) current_->own.samples = add(current_->own.samples, 1);
  }
  return true;
}

bool ShaderMeasure::assigned(const ShaderOperand& target, std::string_view op, const ShaderOperand& value) {
  if (target.form != ShaderOperand::Variable && target.form != ShaderOperand::Selection) return true;
  uint32_t id = 0;
  ShaderVariable* v = scopes_.find(target.name, &id);
  if (!v) return true;
  // The innermost if is told what the variable held before it; the ifs around it are told once it ends (ifEnded).
  for (auto l = levels_.rbegin(); l != levels_.rend(); ++l) {
    if (l->kind != Level::If) continue;
    if (!l->merges.count(id)) l->merges[id].before = *v;
    break;
  }
  // What it held, for what the statement makes of it once read (assignmentsDone).
  assignedNow_.push_back({id, ShaderFolded::of(*v)});
  for (Level& l : levels_)
    if (l.kind == Level::Loop || l.kind == Level::Do) l.chainsBefore.emplace(id, v->chain);
  ++v->assignments;
  differsIn_.erase(id);  // until the statement's end tells what the new value differs in (targetKnown)
  // Until the statement's end finds it given one value that varies (assignmentsDone). A global given anything else
  // than such a value as a whole is no such global.
  if (v->local) v->varies = false;
  if (!v->local && !v->uniform && !v->input && !(op == "=" && target.form == ShaderOperand::Variable))
    globalsOther_.insert(id);
  v->constantTable = false;  // until assignmentsDone finds it assigned a constant once as a whole
  if (current_) madeDepths_[id] = op == "=" ? value.depth : add(std::max(target.depth, value.depth), 1);
  // A whole new value that is a copy or a call's result is substituted like one assigned once.
  const bool whole = op == "=" && target.form == ShaderOperand::Variable;
  v->substituted =
      whole && (value.form == ShaderOperand::Variable || value.form == ShaderOperand::Call || v->assignments == 1);
  v->depth = v->substituted ? value.depth : 0;
  v->origin = here();  // the value is made here, whatever it was made of
  // Its chain: the value's; one operation more where it is combined with the old value; a part assigned keeps the
  // chains of the others.
  ShaderOperand made = value;
  // A step by a constant makes no run longer, turn after turn: unrolled, the compiler adds the steps together.
  const bool stepped = target.form == ShaderOperand::Variable && innermostLoop() &&
                       (op == "++" || op == "--" || ((op == "+=" || op == "-=") && value.value.known()));
  if (whole) {
    made.chain = value.chain;
    made.carried = value.carried;
  } else if (stepped) {
    made.chain = target.chain;
    made.carried = -1;
  } else {
    made.chain = std::max(target.chain, value.chain);
    made.carried = std::max(target.carried, value.carried);
    if (op != "=") made.chainOver(made);
  }
  // A swizzle assigns its components; the others keep theirs.
  const uint8_t components = whole ? 0xf : target.components;
  for (int i = 0; i < 4; ++i) {
    int64_t& part = v->parts[i];
    if (!components)
      part = std::max(part, made.chain);
    else if (components & (1u << i))
      part = op == "=" ? value.chain : made.chain;
  }
  if (components && op == "=") made.chain = std::max({v->parts[0], v->parts[1], v->parts[2], v->parts[3]});
  v->chain = made.chain;
  v->carried = made.carried;
  Level* loop = innermostLoop();
  v->loop = loop ? loop->serial : 0;
  if (!loop) return true;
  for (Level& l : levels_)
    if (l.kind == Level::Loop || l.kind == Level::Do) l.assigns.insert(id);
  if (made.chain > loop->assignedLongest) loop->assignedLongest = made.chain;
  if (made.carried > loop->carriedMost) {
    loop->carriedMost = made.carried;
    loop->carriedAt = here();
  }
  return true;
}

bool ShaderMeasure::indexed(const ShaderOperand& array, const ShaderOperand& index, const ShaderToken& at) {
  const ShaderValue& v = index.value;
  if (v.known()) {
    const int64_t i = v.kind == ShaderValue::Int ? v.i : fromDouble(v.f);
    return within(ShaderLimit::ArrayIndex, i < 0 ? 0 : add(i, 1), at.line);
  }
  // A constant table read at an index the compiler cannot fold. (A part of one, m[i][k], is a copy of the part
  // once m[i] folds, and no table when it does not: the copy of m is counted already.) A matrix constructed where
  // it is read counts whatever it is made of.
  // A table that is a member of a structure of constants is one too (s.m[k]).
  const bool member = array.form == ShaderOperand::Selection && (array.shape.matrix() || array.shape.array);
  const ShaderVariable* table = array.form == ShaderOperand::Variable || member ? scopes_.find(array.name) : nullptr;
  if (member && table && !table->structure) table = nullptr;
  const bool constructed = array.form == ShaderOperand::Call && isMatrixType(array.name);
  if (!current_ || !(constructed || (table && table->constantTable))) return true;
  uint32_t id = 0;
  const ShaderVariable* named = index.form == ShaderOperand::Variable ? scopes_.find(index.name, &id) : nullptr;
  bool inLoop = false;
  if (named)
    for (auto l = levels_.rbegin(); l != levels_.rend(); ++l) {
      if (l->kind != Level::Loop && l->kind != Level::Do) continue;
      inLoop = true;
      if (l->kind != Level::Loop) continue;
      if (index.name != l->compared[0] && index.name != l->compared[1]) continue;
      Level::Reads& reads = l->counterReads[id];
      reads.count = add(reads.count, 1);
      reads.line = at.line;
      return true;
    }
  // A variable the compiler folds; in a loop, its value may change from turn to turn after the read.
  if (named && named->value.known() && !inLoop) return true;
  return readConstants(1, at.line);
}

bool ShaderMeasure::readConstants(int64_t count, uint32_t line) {
  current_->own.constantReads = add(current_->own.constantReads, count);
  return within(ShaderLimit::ConstantReads, current_->own.constantReads, line);
}

bool ShaderMeasure::reached(const ShaderOperand& deepest, const ShaderToken& at) {
  if (deepest.depth > currentProfile_.deepest) {
    currentProfile_.deepest = deepest.depth;
    currentProfile_.deepestOrigin = deepest.origin.line ? deepest.origin : here();
  }
  return within(ShaderLimit::ExpressionDepth, deepest.depth, at.line, deepest.origin);
}

bool ShaderMeasure::parenthesized(int64_t depth, const ShaderToken& at) {
  return within(ShaderLimit::Parentheses, depth, at.line);
}
