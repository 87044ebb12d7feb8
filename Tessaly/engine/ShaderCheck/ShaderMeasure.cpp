#include "ShaderMeasure.h"

#include <algorithm>
#include <cmath>

#include "Saturating.h"

namespace {

using namespace saturating;

// The most turns of a loop the compiler unrolls (Mesa's llvmpipe: 32).
constexpr int64_t kUnrolledTurns = 32;

bool isQualifier(std::string_view w) {
  static constexpr std::string_view kQualifiers[] = {
      "const",     "uniform", "varying",   "attribute",     "in",       "out",      "inout",    "invariant",
      "centroid",  "flat",    "smooth",    "noperspective", "highp",    "mediump",  "lowp",     "precise",
      "patch",     "sample",  "buffer",    "shared",        "coherent", "volatile", "restrict", "readonly",
      "writeonly", "layout",  "subroutine"};
  for (std::string_view q : kQualifiers)
    if (w == q) return true;
  return false;
}

// Components of a built-in type; 0 for a name that is none.
int64_t builtinSize(std::string_view w) {
  if (w == "float" || w == "int" || w == "uint" || w == "bool" || w == "double" || w == "void" || w == "atomic_uint")
    return 1;
  for (std::string_view prefix : {"sampler", "isampler", "usampler", "image", "iimage", "uimage"})
    if (w.size() > prefix.size() && w.substr(0, prefix.size()) == prefix && w[prefix.size()] >= '1' &&
        w[prefix.size()] <= '9')
      return 1;
  for (std::string_view prefix : {"samplerCube", "isamplerCube", "usamplerCube", "samplerBuffer"})
    if (w.substr(0, prefix.size()) == prefix) return 1;
  auto digit = [](char c) { return c >= '2' && c <= '4' ? c - '0' : 0; };
  for (std::string_view prefix : {"vec", "ivec", "bvec", "uvec", "dvec"})
    if (w.size() == prefix.size() + 1 && w.substr(0, prefix.size()) == prefix) return digit(w.back());
  for (std::string_view prefix : {"mat", "dmat"}) {
    if (w.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = w.substr(prefix.size());
    if (rest.size() == 1 && digit(rest[0])) return digit(rest[0]) * digit(rest[0]);
    if (rest.size() == 3 && rest[1] == 'x' && digit(rest[0]) && digit(rest[2])) return digit(rest[0]) * digit(rest[2]);
  }
  return 0;
}

}  // namespace

ShaderMeasure::ShaderMeasure(ShaderTokenSource& source, const ShaderLimitValues& limits, ShaderLimitFinding& finding)
    : source_(source), limits_(limits), finding_(finding), expression_(*this) {}

bool ShaderMeasure::peek(ShaderToken& t, size_t ahead) {
  while (!stopped_ && ahead_.size() <= ahead) {
    ShaderToken next;
    if (!source_.peek(next)) return false;
    source_.take();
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
  if (current_) current_->tokens = add(current_->tokens, multiplier());
  if (++tokens_ > limits_.of(ShaderLimit::Tokens)) within(ShaderLimit::Tokens, tokens_, last_.line);
}

bool ShaderMeasure::stop(ShaderLimit limit, int64_t found, ShaderOrigin where, ShaderOrigin value) {
  if (!stopped_) {
    stopped_ = true;
    auto name = [&](int32_t function) {
      if (function >= 0 && static_cast<size_t>(function) < functions_.size())
        return std::string(functions_[function].name);
      return current_ ? std::string(current_->name) : std::string();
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
  if (!stopped_) functionsDone();
  return !stopped_;
}

// Most qualifiers of later GLSL are plain names in the GLSL 1.10 that kernels are compiled as ("sample" is even a
// function of the runtime library): a word counts as a qualifier only where a declaration goes on after it.
bool ShaderMeasure::qualifierAhead() {
  ShaderToken t, next;
  if (!peek(t) || !isQualifier(t.text) || !peek(next, 1)) return false;
  return next.kind == ShaderToken::Identifier || (t.is("layout") && next.is("("));
}

int64_t ShaderMeasure::type(Qualifiers& qualifiers) {
  ShaderToken t;
  while (qualifierAhead() && peek(t)) {
    qualifiers.isConst = qualifiers.isConst || t.is("const");
    qualifiers.isUniform = qualifiers.isUniform || t.is("uniform");
    take();
    if (t.is("layout")) skipPast(")");
  }
  if (stopped_ || !peek(t)) return -1;
  lastTypeIsStructure_ = t.is("struct");
  if (t.is("struct")) return structure();
  if (t.kind != ShaderToken::Identifier) return -1;
  take();
  const int64_t builtin = builtinSize(t.text);
  if (builtin) return builtin;
  const auto s = structures_.find(t.text);
  lastTypeIsStructure_ = s != structures_.end();
  return lastTypeIsStructure_ ? s->second : 1;
}

// Structures nest by definitions inside definitions and by members of structure types: both count as nesting.
int64_t ShaderMeasure::structure() {
  struct Open {
    std::string_view name;
    int64_t size = 0;
    int64_t depth = 1;
  };
  std::vector<Open> open;
  ShaderToken t;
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
        const Open done = open.back();
        open.pop_back();
        if (!done.name.empty()) {
          structures_[done.name] = done.size;
          structureDepths_[done.name] = done.depth;
        }
        if (open.empty()) return done.size;
        memberSize = done.size;
        memberDepth = done.depth;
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
      memberDepth = 0;
      if (last_.kind == ShaderToken::Identifier) {
        const auto d = structureDepths_.find(last_.text);
        if (d != structureDepths_.end()) memberDepth = d->second;
      }
      continue;
    }
    // The member names of the type just read.
    if (t.kind == ShaderToken::Identifier) {
      take();
      int64_t elements = 1;
      while (!stopped_ && peek(t) && t.is("[")) elements = multiply(elements, arraySize());
      const int64_t member = multiply(memberSize, elements);
      if (!within(ShaderLimit::ArrayElements, member, last_.line)) return 0;
      Open& o = open.back();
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

int64_t ShaderMeasure::arraySize() {
  const uint32_t line = last_.line;
  take();  // "["
  ShaderToken t;
  if (peek(t) && t.is("]")) {
    take();
    return 1;
  }
  const ShaderExpression::Result size = expression_.read(counted_, false);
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

void ShaderMeasure::declare(const ShaderToken& name, const ShaderOperand* value, int64_t elements, bool uniform) {
  bindings_[name.text].push_back(static_cast<uint32_t>(variables_.size()));
  Variable v;
  v.uniform = uniform;
  if (value) {
    v.assignments = 1;
    v.substituted = true;
    v.value = value->depth;
    v.origin = here();
  }
  variables_.push_back(v);
  declared_.push_back(name.text);
  within(ShaderLimit::Variables, static_cast<int64_t>(declared_.size() - scope_), name.line);
  if (!within(ShaderLimit::ArrayElements, elements, name.line) || elements == 0) return;
  if (current_)
    current_->elements = add(current_->elements, multiply(elements, multiplier()));
  else
    globalElements_ = add(globalElements_, elements);
  within(ShaderLimit::ArrayElements, current_ ? add(current_->elements, globalElements_) : globalElements_, name.line);
}

ShaderMeasure::Variable* ShaderMeasure::variable(std::string_view name, uint32_t* id) {
  const auto b = bindings_.find(name);
  if (b == bindings_.end()) return nullptr;
  if (id) *id = b->second.back();
  return &variables_[b->second.back()];
}

void ShaderMeasure::declarators(int64_t typeSize, Qualifiers qualifiers, const ShaderToken& first) {
  ShaderToken name = first, t;
  while (!stopped_) {
    bool array = false;
    int64_t elements = 1;
    while (!stopped_ && peek(t) && t.is("[")) {
      elements = multiply(elements, arraySize());
      array = true;
    }
    if (stopped_) return;
    bool constant = false, initialized = false;
    ShaderOperand start;
    if (peek(t) && t.is("=")) {
      take();
      const ShaderExpression::Result init = expression_.read(counted_, true);
      initialized = true;
      start.depth = init.depth;
      start.origin = init.origin;
      if (qualifiers.isConst && init.value.known() && !stopped_) {
        constants_[name.text] = init.value;
        constant = true;
      }
      if (&name == &first || declaredCounter_.text.empty()) {
        declaredCounter_ = name;
        declaredStart_ = init.value;
      }
    }
    if (!constant) constants_.erase(name.text);
    declare(name, initialized ? &start : nullptr, array || lastTypeIsStructure_ ? multiply(typeSize, elements) : 0,
            qualifiers.isUniform);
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
  while (!stopped_ && peek(t) && t.is("[")) arraySize();  // an array type: its size goes with the names
  if (!peek(t) || t.kind != ShaderToken::Identifier) return;
  const ShaderToken name = t;
  take();
  if (peek(t) && t.is("("))
    function(name);
  else
    declarators(size, qualifiers, name);
}

void ShaderMeasure::localDeclaration() {
  Qualifiers qualifiers;
  const int64_t size = type(qualifiers);
  ShaderToken t;
  while (!stopped_ && peek(t) && t.is("[")) arraySize();
  if (size < 0 || !peek(t)) return;
  if (t.kind != ShaderToken::Identifier) {
    if (t.is(";")) take();
    return;
  }
  take();
  declarators(size, qualifiers, t);
}

void ShaderMeasure::function(const ShaderToken& name) {
  take();  // "("
  // The parameters share their scope with the body's outermost declarations.
  const size_t outerScope = scope_;
  scope_ = declared_.size();
  Function f;
  f.name = name.text;
  f.line = name.line;
  functions_.push_back(f);
  current_ = &functions_.back();
  ShaderToken t;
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
    if (!peek(t) || t.kind != ShaderToken::Identifier) continue;  // "void", or a parameter without a name
    take();
    const ShaderToken parameter = last_;
    bool array = false;
    int64_t elements = 1;
    while (!stopped_ && peek(t) && t.is("[")) {
      elements = multiply(elements, arraySize());
      array = true;
    }
    // An argument's depth counts where the call is.
    const ShaderOperand argument;
    declare(parameter, &argument, array || lastTypeIsStructure_ ? multiply(size, elements) : 0);
  }
  const bool defined = !stopped_ && peek(t) && t.is(")") && (take(), peek(t)) && t.is("{");
  if (!defined) {
    if (!stopped_ && peek(t) && t.is(";")) take();  // a declaration only
    functions_.pop_back();
  } else if (within(ShaderLimit::Functions, static_cast<int64_t>(functions_.size()), name.line)) {
    currentProfile_ = Profile();
    open_ = f.name;
    take();  // "{"
    body();
    if (levels_.empty()) open_ = std::string_view();
    Profile& p = profiles_[f.name];
    if (currentProfile_.returned > p.returned) {
      p.returned = currentProfile_.returned;
      p.returnedOrigin = currentProfile_.returnedOrigin;
    }
    if (currentProfile_.deepest > p.deepest) {
      p.deepest = currentProfile_.deepest;
      p.deepestOrigin = currentProfile_.deepestOrigin;
    }
  }
  current_ = nullptr;
  while (declared_.size() > scope_) unbind();
  scope_ = outerScope;
}

void ShaderMeasure::unbind() {
  const auto b = bindings_.find(declared_.back());
  b->second.pop_back();
  if (b->second.empty()) bindings_.erase(b);
  declared_.pop_back();
}

bool ShaderMeasure::pushLevel(Level::Kind kind, int64_t turns) {
  levels_.push_back({kind, kind == Level::If || kind == Level::Do, scope_, turns});
  scope_ = declared_.size();
  if (kind != Level::Block) current_->branches = add(current_->branches, multiplier());
  if (turns > 1) loops_.push_back({turns, multiply(multiplier(), turns), {}, {}});
  const int64_t nesting = static_cast<int64_t>(levels_.size()) - 1;
  current_->nesting = std::max(current_->nesting, nesting);
  return within(ShaderLimit::StatementNesting, nesting, last_.line);
}

void ShaderMeasure::popLevel() {
  const Level l = levels_.back();
  levels_.pop_back();
  while (declared_.size() > scope_) unbind();
  scope_ = l.outerScope;
  if (l.turns <= 1) return;
  // Unrolled, the loop repeats whatever its turn added to the depth of a substituted value.
  for (const auto& b : loops_.back().before) {
    Variable& v = variables_[b.first];
    if (!v.substituted || v.value <= b.second) continue;
    v.value = add(b.second, multiply(v.value - b.second, l.turns));
    if (v.value > currentProfile_.deepest) {
      currentProfile_.deepest = v.value;
      currentProfile_.deepestOrigin = v.origin;
    }
    if (!within(ShaderLimit::ExpressionDepth, v.value, last_.line, v.origin)) break;
  }
  loops_.pop_back();
}

bool ShaderMeasure::startsDeclaration() {
  ShaderToken t, next;
  if (!peek(t)) return false;
  if (qualifierAhead() || t.is("struct")) return true;
  if (t.kind != ShaderToken::Identifier || !peek(next, 1)) return false;
  // A type and then a name; any two words in a row are a declaration of some type, or nothing that compiles.
  return next.kind == ShaderToken::Identifier;
}

void ShaderMeasure::skipPast(std::string_view end) {
  for (ShaderToken t; !stopped_ && peek(t);) {
    take();
    if (t.is(end)) return;
  }
}

ShaderExpression::Result ShaderMeasure::expression(bool commaEnds) {
  const ShaderExpression::Result r = expression_.read(counted_, commaEnds);
  ShaderToken t;
  if (peek(t) && t.is(";")) take();
  return r;
}

void ShaderMeasure::parenthesizedCondition() {
  ShaderToken t;
  if (!peek(t) || !t.is("(")) return;
  take();
  if (startsDeclaration()) {
    // A condition that declares its variable: while (bool more = x < 4).
    localDeclaration();
    return;
  }
  expression_.read(counted_, false);
  if (peek(t) && t.is(")")) take();
}

namespace {

// Turns of a loop from `start` while the counter compares with `end` by `compare`, moving by `step`; 0 when they
// cannot be told.
int64_t turns(ShaderValue start, std::string_view compare, ShaderValue end, double step) {
  if (!start.known() || !end.known() || step == 0) return 0;
  const double span = (end.asFloat() - start.asFloat()) / step;
  if (!(span > -1e12 && span < 1e12)) return 0;
  double n = 0;
  if (compare == "<" || compare == ">")
    n = std::ceil(span);
  else if (compare == "<=" || compare == ">=")
    n = std::floor(span) + 1;
  else if (compare == "!=")
    n = span == std::floor(span) ? span : 0;
  // The counter must move toward the end.
  if ((compare == "<" || compare == "<=") != (step > 0) && compare != "!=") return 0;
  return n > 0 ? static_cast<int64_t>(n) : 0;
}

}  // namespace

int64_t ShaderMeasure::forHeader() {
  ShaderToken t, u, w;
  if (!peek(t) || !t.is("(")) return 0;
  take();
  // The counter and where it starts: "int i = 0" or "i = 0".
  std::string_view counter;
  ShaderValue start;
  if (peek(t) && t.is(";")) {
    take();
  } else if (startsDeclaration()) {
    declaredCounter_ = ShaderToken();
    localDeclaration();
    counter = declaredCounter_.text;
    start = declaredStart_;
  } else {
    if (peek(u, 1) && u.is("=") && t.kind == ShaderToken::Identifier) {
      counter = t.text;
      take();
      take();
    }
    start = expression(false).value;
  }
  // Where it ends: "i < 10".
  std::string_view compare;
  ShaderValue end;
  if (peek(t) && peek(u, 1) && t.text == counter && !counter.empty() &&
      (u.is("<") || u.is("<=") || u.is(">") || u.is(">=") || u.is("!="))) {
    compare = u.text;
    take();
    take();
  }
  end = expression(false).value;
  // How it moves: "i++", "++i", "i--", "--i", "i += 2", "i -= 2".
  double step = 0;
  if (peek(t) && peek(u, 1)) {
    const bool counted = t.text == counter || u.text == counter;
    if (counted && (t.is("++") || u.is("++"))) step = 1;
    if (counted && (t.is("--") || u.is("--"))) step = -1;
    if (t.text == counter && (u.is("+=") || u.is("-=")) && peek(w, 2) && w.kind == ShaderToken::Number)
      step = shaderNumber(w.text).asFloat() * (u.is("-=") ? -1 : 1);
  }
  expression_.read(counted_, false);
  if (peek(t) && t.is(")")) take();
  return compare.empty() ? 0 : turns(start, compare, end, step);
}

void ShaderMeasure::body() {
  // The body's scope is the one the parameters opened.
  levels_.assign(1, {Level::Block, false, scope_, 1});
  ShaderToken t;
  while (!stopped_ && !levels_.empty() && peek(t)) {
    const bool jump = t.is("return") || t.is("break") || t.is("continue") || t.is("discard");
    if (t.is("}")) {
      take();
      while (levels_.back().kind != Level::Block) popLevel();
      popLevel();
      if (!levels_.empty()) statementEnded();
    } else if (t.is("{")) {
      take();
      pushLevel(Level::Block);
    } else if (t.is("if") || t.is("while")) {
      take();
      parenthesizedCondition();
      pushLevel(t.is("if") ? Level::If : Level::Loop);
    } else if (t.is("for")) {
      take();
      const int64_t n = forHeader();
      // The compiler unrolls a loop of a known count of at most 32 turns.
      pushLevel(Level::Loop, n >= 2 && n <= kUnrolledTurns ? n : 1);
    } else if (t.is("do")) {
      take();
      pushLevel(Level::Do);
    } else if (t.is("else")) {
      take();  // an else without its if
    } else if (!jump && startsDeclaration()) {
      localDeclaration();
      statementEnded();
    } else {
      const int64_t before = tokens_;
      if (jump) take();
      const ShaderExpression::Result r = expression(false);
      if (t.is("return") && r.depth > currentProfile_.returned) {
        currentProfile_.returned = r.depth;
        currentProfile_.returnedOrigin = r.origin.line ? r.origin : here();
      }
      // A token that starts nothing is passed over, so that every turn moves on.
      if (tokens_ == before) take();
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
        return;
      }
    } else if (l.more && l.kind == Level::Do) {
      l.more = false;
      if (peek(t) && t.is("while")) {
        take();
        parenthesizedCondition();
      }
      if (peek(t) && t.is(";")) take();
    }
    popLevel();
  }
}

void ShaderMeasure::functionsDone() {
  // One node per name: the compiler may pick any overload, so a name costs what its costliest one does, and
  // calls whatever any of them calls.
  struct Node {
    std::string_view name;
    uint32_t line;
    Inlined own;
    std::vector<Call> calls;
    std::vector<size_t> callees;
  };
  std::vector<Node> nodes;
  std::unordered_map<std::string_view, size_t> nodeOf;
  for (const Function& f : functions_) {
    const auto found = nodeOf.emplace(f.name, nodes.size());
    if (found.second) nodes.push_back({f.name, f.line, {}, {}, {}});
    Inlined& own = nodes[found.first->second].own;
    own.tokens = std::max(own.tokens, f.tokens);
    own.elements = std::max(own.elements, f.elements);
    own.branches = std::max(own.branches, f.branches);
    own.samples = std::max(own.samples, f.samples);
    own.nesting = std::max(own.nesting, f.nesting);
  }
  for (const Function& f : functions_) {
    Node& node = nodes[nodeOf[f.name]];
    for (const Call& c : f.calls) {
      const auto callee = nodeOf.find(c.name);
      if (callee == nodeOf.end()) continue;
      node.calls.push_back(c);
      node.callees.push_back(callee->second);
    }
  }

  // Depth first without recursion; a call back into a function still open (recursion, which the compiler
  // refuses) adds nothing.
  enum State : uint8_t { New, Open, Done };
  std::vector<State> state(nodes.size(), New);
  std::vector<Inlined> inlined(nodes.size());
  std::vector<std::pair<size_t, size_t>> stack;  // node, next call
  for (size_t root = 0; root < nodes.size(); ++root) {
    if (state[root] != New) continue;
    state[root] = Open;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      const size_t v = stack.back().first;
      if (stack.back().second < nodes[v].callees.size()) {
        const size_t w = nodes[v].callees[stack.back().second++];
        if (state[w] == New) {
          state[w] = Open;
          stack.push_back({w, 0});
        }
        continue;
      }
      Inlined r = nodes[v].own;
      r.depth = 1;
      for (size_t i = 0; i < nodes[v].calls.size(); ++i) {
        const size_t w = nodes[v].callees[i];
        if (state[w] != Done) continue;
        const Call& c = nodes[v].calls[i];
        const Inlined& callee = inlined[w];
        // Every call is a copy of the function.
        r.tokens = add(r.tokens, multiply(callee.tokens, c.multiplier));
        r.elements = add(r.elements, multiply(callee.elements, c.multiplier));
        r.branches = add(r.branches, multiply(callee.branches, c.multiplier));
        r.samples = add(r.samples, multiply(callee.samples, c.multiplier));
        r.nesting = std::max(r.nesting, add(c.nesting, callee.nesting));
        r.depth = std::max(r.depth, add(callee.depth, 1));
      }
      inlined[v] = r;
      state[v] = Done;
      stack.pop_back();
    }
  }

  for (size_t v = 0; v < nodes.size() && !stopped_; ++v) {
    const Inlined& r = inlined[v];
    Function named;
    named.name = nodes[v].name;
    current_ = &named;
    const uint32_t line = nodes[v].line;
    within(ShaderLimit::CallDepth, r.depth, line) && within(ShaderLimit::StatementNesting, r.nesting, line) &&
        within(ShaderLimit::InlinedTokens, r.tokens, line) && within(ShaderLimit::Branches, r.branches, line) &&
        within(ShaderLimit::Samples, r.samples, line) &&
        within(ShaderLimit::ArrayElements, add(r.elements, globalElements_), line);
    current_ = nullptr;
  }
}

ShaderOperand ShaderMeasure::operandOf(const ShaderToken& name) {
  ShaderOperand o;
  const auto c = constants_.find(name.text);
  if (c != constants_.end()) o.value = c->second;
  uint32_t id = 0;
  const Variable* v = variable(name.text, &id);
  if (!v) return o;
  if (v->uniform && uniformsRead_.insert(id).second)
    within(ShaderLimit::Uniforms, static_cast<int64_t>(uniformsRead_.size()), name.line);
  if (v->substituted && v->value > 0) {
    o.depth = v->value;
    o.origin = v->origin;
  }
  return o;
}

bool ShaderMeasure::isTypeName(std::string_view name) { return builtinSize(name) != 0 || structures_.count(name) != 0; }

bool ShaderMeasure::called(const ShaderToken& name, const ShaderOperand& arguments, ShaderOperand& result) {
  result.depth = add(arguments.depth, 1);
  result.origin = arguments.origin;
  const auto p = profiles_.find(name.text);
  if (p != profiles_.end()) {
    // Inlined, the function's expressions take in the arguments, and its result stands where the call was.
    const Profile& f = p->second;
    const ShaderOrigin deepest = arguments.depth > 0 ? arguments.origin : f.deepestOrigin;
    if (!within(ShaderLimit::ExpressionDepth, add(f.deepest, arguments.depth), name.line, deepest)) return false;
    result.depth = add(std::max<int64_t>(1, f.returned), arguments.depth);
    if (f.returned > arguments.depth) result.origin = f.returnedOrigin;
  }
  if (current_) {
    current_->calls.push_back({name.text, static_cast<int64_t>(levels_.size()) - 1, multiplier()});
    // The built-in texture reads: texture2D, texture2DLod, textureCube, texture, textureLod, ...
    if (name.text.substr(0, 7) == "texture" || name.text.substr(0, 6) == "shadow")
      current_->samples = add(current_->samples, multiplier());
  }
  return true;
}

bool ShaderMeasure::assigned(const ShaderOperand& target, std::string_view op, const ShaderOperand& value) {
  if (target.form != ShaderOperand::Variable && target.form != ShaderOperand::Selection) return true;
  uint32_t id = 0;
  Variable* v = variable(target.name, &id);
  if (!v) return true;
  for (Loop& loop : loops_)
    if (loop.seen.insert(id).second) loop.before.push_back({id, v->substituted ? v->value : 0});
  ++v->assignments;
  // A whole new value that is a copy or a call's result is substituted like one assigned once.
  const bool whole = op == "=" && target.form == ShaderOperand::Variable;
  v->substituted =
      whole && (value.form == ShaderOperand::Variable || value.form == ShaderOperand::Call || v->assignments == 1);
  v->value = v->substituted ? value.depth : 0;
  v->origin = here();
  return true;
}

bool ShaderMeasure::indexed(int64_t index, const ShaderToken& at) {
  return within(ShaderLimit::ArrayIndex, index < 0 ? 0 : add(index, 1), at.line);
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
