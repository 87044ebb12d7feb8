/*
 * Keeps the table of macros and expands a line one token at a time, charging each step of the
 * driver's preprocessor to a budget that stops the walk at the first limit passed. The walk is a
 * stack of levels: the bottom level is the line, and each non-empty argument of a function-like
 * call is copied onto a new level and fully expanded there before it is substituted. Each level is
 * itself a stack of frames, one for each expansion being rescanned. A macro stays active while its
 * frame lives, so its name met inside is painted and never expanded again. start must come before
 * next, which hands out expanded tokens of the line until the line ends or the budget stops.
 */
#include "ShaderMacros.h"

#include <algorithm>
#include <string>

#include "ShaderCondition.h"

PpMacro* PpMacros::find(std::string_view name) {
  const auto m = macros_.find(name);
  return m == macros_.end() ? nullptr : &m->second;
}

// Passing certain as false marks the name as one the driver may see differently. expand then stops
// at it with DriverDependent and defined answers -1; a later certain definition or undefinition
// clears the mark.
void PpMacros::define(std::string_view name, PpMacro macro, bool certain) {
  macros_[name] = std::move(macro);
  if (certain)
    uncertain_.erase(name);
  else
    uncertain_.insert(name);
}

void PpMacros::undefine(std::string_view name, bool certain) {
  macros_.erase(name);
  if (certain)
    uncertain_.erase(name);
  else
    uncertain_.insert(name);
}

// Gives 1 for defined, 0 for not defined, and -1 where the check cannot know: a name marked
// uncertain, or one that driverOnlyName picks. answerDefined turns -1 into an Indefinite token.
int PpMacros::defined(std::string_view name) const {
  if (uncertain(name)) return -1;
  if (macros_.count(name)) return 1;
  return driverOnlyName(name) ? -1 : 0;
}

void PpExpansion::start(std::vector<PpToken>& line, bool condition) {
  // A walk left unfinished leaves nothing active.
  for (Level& level : levels_) {
    for (Frame& f : level.frames)
      if (f.macro) deactivate(f.macro);
    for (PpMacro* m : level.ended) deactivate(m);
  }
  // The line's level is kept from line to line, with what it holds.
  levels_.resize(1);
  Level& level = levels_[0];
  level.frames.resize(1);
  level.frames[0].at = 0;
  // The swap hands the caller back whatever frame 0 held before, so that storage is reused.
  level.frames[0].tokens.swap(line);
  level.owed = level.hasPrev = level.calling = false;
  level.ended.clear();
  condition_ = condition;
  const std::vector<PpToken>& tokens = level.frames[0].tokens;
  if (!tokens.empty()) {
    // __LINE__ on this level reads the line of the line's last token.
    level.line = tokens.back().cppLine;
    level.lineKnown = tokens.back().located;
  }
  // In a condition, defined is answered before any macro in the condition expands.
  if (condition) answerDefined(level.frames[0].tokens);
}

bool PpExpansion::next(PpToken& t) {
  for (;;) {
    if (budget_.stopped() || levels_.empty()) return false;
    Level& level = levels_.back();
    // While a call is being substituted, each turn comes back here. substitute either pushes a
    // level for the call's next argument or finishes the call into a new frame.
    if (level.calling) {
      substitute();
      continue;
    }
    if (!pull(level, t)) {
      if (levels_.size() == 1) return false;
      // An inner level that runs dry is an argument fully expanded. Its tokens go down to the
      // level below, whose substitution resumes on the next turn.
      finishArgument();
      continue;
    }
    // Every token a walk meets is a step of the driver's, and every rescan of it another.
    if (!budget_.work(1, t.line)) return false;
    if (t.kind == PpToken::Identifier && !t.painted && expand(level, t)) continue;
    level.prev = t;
    level.hasPrev = true;
    // Only tokens of the line's level leave next; tokens of an argument's level collect in out.
    if (levels_.size() == 1) return true;
    level.out.push_back(t);
  }
}

// When ended is given, as while a call's arguments are taken, frames that end keep their macros
// active. Those macros are deactivated only when the call finishes, so their names stay painted
// through the expansion of the arguments.
bool PpExpansion::pull(Level& level, PpToken& t, std::vector<PpMacro*>* ended) {
  for (;;) {
    Frame& f = level.frames.back();
    if (f.at < f.tokens.size()) {
      t = f.tokens[f.at++];
      t.space = t.space || level.owed;
      level.owed = false;
      return true;
    }
    if (level.frames.size() == 1) return false;
    endFrame(level, ended);
  }
}

void PpExpansion::endFrame(Level& level, std::vector<PpMacro*>* ended) {
  Frame& f = level.frames.back();
  level.owed = level.owed || f.trailingSpace;
  if (f.macro) {
    if (ended)
      ended->push_back(f.macro);
    else
      deactivate(f.macro);
  }
  level.frames.pop_back();
}

void PpExpansion::deactivate(PpMacro* m) {
  --m->active;
  --active_;
}

void PpExpansion::push(Level& level, std::vector<PpToken> tokens, PpMacro* macro, bool trailingSpace) {
  level.frames.push_back({std::move(tokens), 0, macro, trailingSpace});
  ++macro->active;
  ++active_;
}

// Looks past used-up frames of this level without taking anything, so a name that ends one macro's
// text can take a "(" from the text around it. It never looks into a lower level, so the end of an
// argument's text also ends any call inside it.
bool PpExpansion::opensArguments(const Level& level) const {
  for (auto f = level.frames.rbegin(); f != level.frames.rend(); ++f)
    if (f->at < f->tokens.size()) return f->tokens[f->at].isPunctuator("(");
  return false;
}

// Counts the arguments before taking any, so a call with no ")" or with the wrong count leaves the
// tokens where they are. Example: "f(a, (b, c))" counts 2 because the inner comma is at depth 2,
// and "f()" counts 1 with firstEmpty set. Each token looked at costs one step.
bool PpExpansion::scanArguments(const Level& level, size_t& count, bool& firstEmpty, uint32_t line) {
  count = 1;
  firstEmpty = false;
  int64_t depth = 0;
  bool first = false;
  for (auto f = level.frames.rbegin(); f != level.frames.rend(); ++f) {
    for (size_t i = f->at; i < f->tokens.size(); ++i) {
      const PpToken& u = f->tokens[i];
      if (!budget_.work(1, line)) return false;
      if (depth == 0) {  // the "(" itself
        depth = 1;
        first = true;
        continue;
      }
      if (first) firstEmpty = u.isPunctuator(")");
      first = false;
      if (u.isPunctuator("(")) {
        ++depth;
      } else if (u.isPunctuator(")")) {
        if (--depth == 0) return true;
      } else if (u.isPunctuator(",") && depth == 1) {
        ++count;
      }
    }
  }
  return false;
}

// Relies on scanArguments having found the closing ")". Top-level commas start new arguments, and
// each argument keeps its own brackets.
void PpExpansion::takeArguments(Level& level) {
  level.arguments.assign(1, {});
  PpToken t;
  pull(level, t, &level.ended);  // the "("
  for (int64_t depth = 1; pull(level, t, &level.ended);) {
    if (t.isPunctuator("(")) ++depth;
    if (t.isPunctuator(")") && --depth == 0) return;
    if (t.isPunctuator(",") && depth == 1) {
      level.arguments.emplace_back();
      continue;
    }
    // White space before an argument is none of it.
    if (level.arguments.back().empty()) t.space = false;
    level.arguments.back().push_back(t);
  }
}

// The token keeps the fields of at but takes a new kind and text. Its characters are charged to
// the budget and its text is stored in texts_, and it is marked as not painted, not located and no
// parameter.
PpToken PpExpansion::made(std::string text, PpToken::Kind kind, const PpToken& at) {
  PpToken u = at;
  budget_.characters(static_cast<int64_t>(text.size()), at.line);
  u.text = texts_.keep(std::move(text));
  u.kind = kind;
  u.painted = false;
  u.located = false;
  u.parameter = -1;
  return u;
}

// Returns true when t was consumed or replaced by a pushed expansion, so next moves on. It returns
// false when t is handed on, possibly changed into a painted name, a number or an Indefinite
// token.
bool PpExpansion::expand(Level& level, PpToken& t) {
  if (t.is("__LINE__") || t.is("__FILE__")) {
    const bool line = t.is("__LINE__");
    if (!(line ? level.lineKnown : t.located)) {
      // A line or source the driver has from where the check cannot follow: a number only it knows.
      if (condition_) t.kind = PpToken::Indefinite;
      return false;
    }
    if (budget_.work(1, t.line)) t = made(std::to_string(line ? level.line : t.source), PpToken::Integer, t);
    return false;
  }
  if (macros_.uncertain(t.text)) {
    budget_.stop(ShaderLimit::DriverDependent, 0, t.line);
    return true;
  }
  PpMacro* m = macros_.find(t.text);
  if (!m) return false;
  // The driver looks for the name among the expansions under way.
  if (!budget_.work(std::max<int64_t>(active_, 1), t.line)) return true;
  // A name met inside its own expansion is painted for good, since next skips painted identifiers
  // even after that macro's frame has ended.
  if (m->active) {
    t.painted = true;
    return false;
  }
  if (!m->function) {
    if (m->body.empty()) {
      level.owed = true;  // an empty macro leaves a space
      return true;
    }
    if (!budget_.work(static_cast<int64_t>(m->body.size()), t.line)) return true;
    std::vector<PpToken> body = m->body;
    for (PpToken& b : body) b.line = t.line;
    // The white space before the name is before its expansion; and the driver puts a space between a "-" or "+"
    // and a macro whose text begins with the same, so that "-" and "-1" do not make "--1".
    const PpToken& head = body[0];
    // Example: with X defined as -1, "-X" would otherwise give "-" and then "-1", read as "--1".
    // The added space keeps them apart.
    const bool isolated = !t.space && level.hasPrev && head.kind == PpToken::Punctuator &&
                          (head.is("-") || head.is("+")) && level.prev.kind == PpToken::Punctuator &&
                          level.prev.text == head.text;
    body[0].space = t.space || isolated;
    paste(body);
    if (condition_) answerDefined(body);
    push(level, std::move(body), m, m->trailingSpace);
    return true;
  }
  // A function-like name with no "(" after it passes on as an ordinary identifier.
  if (!opensArguments(level)) return false;
  size_t count = 0;
  bool firstEmpty = false;
  // No ")": the driver reports the call and goes on after the name.
  if (!scanArguments(level, count, firstEmpty, t.line)) return budget_.stopped();
  // An empty body swallows the call's arguments before their count is checked.
  if (m->body.empty()) {
    takeArguments(level);
    for (PpMacro* e : level.ended) deactivate(e);
    level.ended.clear();
    level.arguments.clear();
    level.owed = true;
    return true;
  }
  // Arguments that do not fit its parameters: reported too.
  if (count != static_cast<size_t>(m->parameters) && !(m->parameters == 0 && count == 1 && firstEmpty)) return false;
  level.callee = m;
  level.name = t;
  level.bodyAt = 0;
  level.substituted.clear();
  level.substitutedOwed = level.lastWasArgument = false;
  takeArguments(level);
  level.calling = true;
  return true;
}

// Can be resumed: bodyAt keeps its place while an argument is expanded on its own level, and next
// calls back here once that level is done.
void PpExpansion::substitute() {
  Level& level = levels_.back();
  const PpMacro& m = *level.callee;
  auto append = [&](PpToken u) {
    u.space = u.space || level.substitutedOwed;
    level.substitutedOwed = false;
    level.lastWasArgument = false;
    level.substituted.push_back(u);
  };
  while (level.bodyAt < m.body.size()) {
    const PpToken& b = m.body[level.bodyAt++];
    if (!budget_.work(1, level.name.line)) return;
    if (b.parameter < 0) {
      PpToken u = b;
      u.line = level.name.line;
      append(u);
      continue;
    }
    const std::vector<PpToken>& argument = level.arguments[static_cast<size_t>(b.parameter)];
    // An empty argument becomes a Placeholder, which paste treats as nothing on either side of a
    // paste.
    if (argument.empty()) {
      PpToken p;
      p.kind = PpToken::Placeholder;
      p.space = b.space;
      p.line = level.name.line;
      p.located = false;
      append(p);
      continue;
    }
    // The argument is copied and expanded anew, on a level of its own.
    const int64_t nesting = static_cast<int64_t>(levels_.size());
    // Example: substituting into a call written in the line gives a nesting of 1, and a call
    // inside one of that call's arguments gives 2.
    if (nesting > budget_.limit(ShaderLimit::MacroNesting)) {
      budget_.stop(ShaderLimit::MacroNesting, nesting, level.name.line);
      return;
    }
    if (!budget_.work(static_cast<int64_t>(argument.size()), level.name.line)) return;
    // The space before the parameter is given to the first token the argument expands to, in
    // finishArgument.
    level.parameterSpace = b.space;
    Level inner;
    inner.frames.emplace_back();
    inner.frames[0].tokens = argument;
    inner.line = argument.back().cppLine;
    inner.lineKnown = argument.back().located;
    if (condition_) answerDefined(inner.frames[0].tokens);
    levels_.push_back(std::move(inner));
    return;
  }
  finishCall(level);
}

void PpExpansion::finishArgument() {
  Level& inner = levels_.back();
  Level& outer = levels_[levels_.size() - 2];
  bool owed = outer.substitutedOwed || outer.parameterSpace;
  for (PpToken& u : inner.out) {
    u.space = u.space || owed;
    owed = false;
    outer.substituted.push_back(u);
  }
  // An expansion that ends in a space keeps it, and so does the call's when it ends with this argument.
  outer.substitutedOwed = owed || inner.owed;
  outer.lastWasArgument = true;
  levels_.pop_back();
}

void PpExpansion::finishCall(Level& level) {
  // The expansion ends in a space only when its last body token was an argument that ended in one;
  // endFrame passes that space on.
  const bool trailingSpace = level.lastWasArgument && level.substitutedOwed;
  std::vector<PpToken> tokens;
  tokens.swap(level.substituted);
  paste(tokens);
  if (condition_) answerDefined(tokens);
  // The space before the call's name goes to its first token, or to the level's next token when
  // the call expands to nothing.
  if (!tokens.empty())
    tokens[0].space = tokens[0].space || level.name.space;
  else
    level.owed = level.owed || level.name.space;
  // Macros whose text ended inside the arguments become inactive only now, once the arguments have
  // been expanded.
  for (PpMacro* e : level.ended) deactivate(e);
  level.ended.clear();
  level.arguments.clear();
  level.calling = false;
  // The frame is pushed even when empty, in which case pull ends it at once and deactivates the
  // callee.
  push(level, std::move(tokens), level.callee, trailingSpace);
}

void PpExpansion::answerDefined(std::vector<PpToken>& tokens) {
  size_t kept = 0;
  // Compacts in place, since kept never passes i. Example: "defined ( X ) && Y" finds the name at
  // 2 and sets last to 3, so it becomes "1 && Y" when X is defined.
  for (size_t i = 0; i < tokens.size(); ++i) {
    auto isName = [&](size_t k) {
      return k < tokens.size() && (tokens[k].kind == PpToken::Identifier || tokens[k].kind == PpToken::Other);
    };
    size_t name = i + 1, last = i + 1;
    bool answered = tokens[i].kind == PpToken::Defined && isName(name);
    if (tokens[i].kind == PpToken::Defined && !answered && name < tokens.size() && tokens[name].isPunctuator("(") &&
        isName(name + 1) && name + 2 < tokens.size() && tokens[name + 2].isPunctuator(")")) {
      name += 1;
      last = name + 1;
      answered = true;
    }
    // A "defined" followed by no name is reported by the driver and left as it is.
    if (!answered || !budget_.work(1, tokens[i].line)) {
      // Once the budget is spent, tokens are copied without an answer, and next stops at the top
      // of its loop afterwards.
      tokens[kept++] = tokens[i];
      continue;
    }
    const int d = macros_.defined(tokens[name].text);
    PpToken u = tokens[i];
    // An answer of -1 gives an Indefinite token whose text is "0".
    u.kind = d < 0 ? PpToken::Indefinite : PpToken::Integer;
    u.text = d > 0 ? "1" : "0";
    u.located = false;
    tokens[kept++] = u;
    i = last;
  }
  tokens.resize(kept);
}

namespace {

// The token two one-character punctuators make, or none.
std::string_view pastedPunctuator(std::string_view a, std::string_view b) {
  // Only these pairs of single characters paste: "<" and "=" make "<=", while a longer side such
  // as "<<" never pastes.
  static constexpr std::string_view kPairs[] = {"<<", "<=", ">>", ">=", "==", "!=", "&&", "||"};
  for (std::string_view p : kPairs)
    if (a.size() == 1 && b.size() == 1 && a[0] == p[0] && b[0] == p[1]) return p;
  return {};
}

bool isWord(PpToken::Kind k) {
  return k == PpToken::Identifier || k == PpToken::Other || k == PpToken::IntegerString || k == PpToken::Integer ||
         k == PpToken::Indefinite;
}

bool isNumber(PpToken::Kind k) {
  return k == PpToken::IntegerString || k == PpToken::Integer || k == PpToken::Indefinite;
}

}  // namespace

// Joins the tokens on either side of each Paste token in place, with v[kept - 1] on the left and
// v[i + 1] on the right. A Paste first or last in v is kept as a token. Pairs that cannot join
// drop their right side.
void PpExpansion::paste(std::vector<PpToken>& v) {
  size_t kept = 0;
  // While a chain of pastes grows v[kept - 1], its text is built here and made once, when the chain ends.
  std::string building;
  bool isBuilding = false;
  auto settle = [&] {
    if (!isBuilding) return;
    v[kept - 1].text = texts_.keep(std::move(building));
    building = std::string();
    isBuilding = false;
  };
  for (size_t i = 0; i < v.size(); ++i) {
    if (kept == 0 || v[i].kind != PpToken::Paste || i + 1 == v.size()) {
      settle();
      v[kept++] = v[i];
      continue;
    }
    PpToken& left = v[kept - 1];
    const PpToken right = v[++i];
    if (!budget_.work(1, left.line)) return;
    if (right.kind == PpToken::Placeholder) continue;
    if (left.kind == PpToken::Placeholder) {
      const bool space = left.space;
      left = right;
      left.space = space;
      continue;
    }
    if (left.kind == PpToken::Punctuator && right.kind == PpToken::Punctuator) {
      const std::string_view pair = pastedPunctuator(left.text, right.text);
      if (!pair.empty()) {
        left.text = pair;
        left.painted = false;
      }
      continue;  // any other pair is reported, and the right side dropped
    }
    if (!isWord(left.kind) || !isWord(right.kind)) continue;
    // Onto a number, only digits.
    if (isNumber(left.kind) &&
        !(right.kind == PpToken::IntegerString && right.text[0] >= '0' && right.text[0] <= '9') &&
        !((right.kind == PpToken::Integer || right.kind == PpToken::Indefinite) && right.text[0] != '-'))
      continue;
    // The driver copies both sides into a new token each time.
    const size_t length = (isBuilding ? building.size() : left.text.size()) + right.text.size();
    if (!budget_.token(length, left.line)) return;
    if (!isBuilding) {
      building.assign(left.text.data(), left.text.size());
      isBuilding = true;
    }
    building.append(right.text.data(), right.text.size());
    left.painted = false;
    // A pasted number is no longer a value the check computed, so Integer becomes IntegerString.
    // An Indefinite right side makes the whole token Indefinite.
    if (left.kind == PpToken::Integer) left.kind = PpToken::IntegerString;
    if (right.kind == PpToken::Indefinite) left.kind = PpToken::Indefinite;
  }
  settle();
  v.resize(kept);
}
