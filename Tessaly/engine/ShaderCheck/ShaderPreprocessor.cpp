#include "ShaderPreprocessor.h"

#include <algorithm>
#include <string>

#include "ShaderExpression.h"

namespace {

// Names the driver may define for itself: extensions, profiles and its own built-ins.
bool driverName(std::string_view name) { return name.rfind("GL_", 0) == 0 || name.rfind("__", 0) == 0; }

class TokenList : public ShaderTokenSource {
 public:
  explicit TokenList(const std::vector<ShaderToken>& tokens) : tokens_(tokens) {}
  bool peek(ShaderToken& t) override {
    if (at_ >= tokens_.size()) return false;
    t = tokens_[at_];
    return true;
  }
  void take() override { ++at_; }

 private:
  const std::vector<ShaderToken>& tokens_;
  size_t at_ = 0;
};

// A condition's names: macros are expanded before it is read, so a name left is undefined and counts 0, unless
// only the driver knows it.
class ConditionNames : public ShaderExpressionContext {
 public:
  ShaderOperand operandOf(const ShaderToken& name) override {
    ShaderOperand o;
    if (!driverName(name.text)) o.value = ShaderValue::integer(0);
    return o;
  }
  bool isTypeName(std::string_view) override { return false; }
  bool called(const ShaderToken&, const ShaderOperand&, ShaderOperand&) override { return true; }
  bool assigned(const ShaderOperand&, std::string_view, const ShaderOperand&) override { return true; }
  bool indexed(int64_t, const ShaderToken&) override { return true; }
  bool reached(const ShaderOperand&, const ShaderToken&) override { return true; }
  bool parenthesized(int64_t, const ShaderToken&) override { return true; }
};

}  // namespace

class ShaderPreprocessor::Expansion {
 public:
  Expansion(ShaderPreprocessor& pp, std::vector<ShaderToken> tokens, int64_t nesting, bool continuesLines)
      : pp_(pp), nesting_(nesting), continuesLines_(continuesLines) {
    frames_.push_back({std::move(tokens), 0, nullptr});
  }
  ~Expansion() {
    std::vector<ShaderToken> none;
    restart(none);
  }
  Expansion(const Expansion&) = delete;
  Expansion& operator=(const Expansion&) = delete;

  // Expands these tokens from now on (they are swapped in); expansions still under way end.
  void restart(std::vector<ShaderToken>& tokens) {
    while (frames_.size() > 1) {
      if (frames_.back().macro) --frames_.back().macro->active;
      frames_.pop_back();
    }
    frames_[0].tokens.swap(tokens);
    frames_[0].at = 0;
  }

  // The next token with macros expanded; false at the end of the tokens or once the preprocessor stopped.
  bool next(ShaderToken& t) {
    while (!pp_.stopped_) {
      if (!pull(t)) return false;
      if (t.kind != ShaderToken::Identifier || t.painted) return true;
      if (t.is("__LINE__") || t.is("__FILE__") || t.is("__VERSION__")) {
        const std::string value = t.is("__LINE__") ? std::to_string(t.line) : t.is("__FILE__") ? "0" : "110";
        t = pp_.madeToken(value, ShaderToken::Number, t.line);
        return true;
      }
      Macro* m = pp_.macro(t.text);
      if (!m) return true;
      if (m->active) {
        t.painted = true;
        return true;
      }
      std::vector<ShaderToken> replacement;
      if (m->function) {
        if (!opensArguments()) return true;
        std::vector<std::vector<ShaderToken>> arguments;
        if (!readArguments(arguments)) {
          if (pp_.stopped_) return false;
          // No closing parenthesis: the driver refuses the call; the rest goes on as written.
          for (const auto& a : arguments) replacement.insert(replacement.end(), a.begin(), a.end());
          frames_.push_back({std::move(replacement), 0, nullptr});
          return true;
        }
        if (!substitute(*m, arguments, t.line, replacement)) return false;
      } else {
        if (!pp_.produced(m->body.size(), t.line)) return false;
        replacement = m->body;
        for (ShaderToken& r : replacement) r.line = t.line;
        paste(replacement);
      }
      ++m->active;
      frames_.push_back({std::move(replacement), 0, m});
    }
    return false;
  }

 private:
  struct Frame {
    std::vector<ShaderToken> tokens;
    size_t at;
    Macro* macro;  // the macro this is the expansion of, active until the frame is read through
  };

  // The next token as it stands; an expansion ends once read through.
  bool pull(ShaderToken& t) {
    for (;;) {
      Frame& f = frames_.back();
      if (f.at < f.tokens.size()) {
        t = f.tokens[f.at++];
        return true;
      }
      if (frames_.size() == 1) return false;
      if (f.macro) --f.macro->active;
      frames_.pop_back();
    }
  }

  // Whether the next token is "(", without ending any expansion; a line's expansion looks on to the next line.
  bool opensArguments() {
    for (;;) {
      for (auto f = frames_.rbegin(); f != frames_.rend(); ++f)
        if (f->at < f->tokens.size()) return f->tokens[f->at].is("(");
      if (!continueLine()) return false;
    }
  }

  bool continueLine() {
    std::vector<ShaderToken> more;
    if (!continuesLines_ || !pp_.continueLine(more)) return false;
    frames_[0] = {std::move(more), 0, nullptr};
    return true;
  }

  // From "(" through its ")": the arguments as written. False when the text ends before the ")".
  bool readArguments(std::vector<std::vector<ShaderToken>>& arguments) {
    ShaderToken t;
    pull(t);
    arguments.emplace_back();
    for (int depth = 1;;) {
      if (!pull(t)) {
        if (continueLine()) continue;
        return false;
      }
      if (t.is("(")) ++depth;
      if (t.is(")") && --depth == 0) return true;
      if (t.is(",") && depth == 1) {
        arguments.emplace_back();
      } else {
        // Copied once more for every call they are nested in: counted, so that nesting cannot multiply the work.
        arguments.back().push_back(t);
        if (!pp_.produced(1, t.line)) return false;
      }
    }
  }

  // The macro's text with every parameter replaced by its argument expanded (anew for each use), then pasted.
  bool substitute(const Macro& m, const std::vector<std::vector<ShaderToken>>& arguments, uint32_t line,
                  std::vector<ShaderToken>& out) {
    if (nesting_ + 1 > pp_.limits_.of(ShaderLimit::MacroNesting)) return pp_.stop(ShaderLimit::MacroNesting, nesting_ + 1, line);
    for (const ShaderToken& b : m.body) {
      const auto p = b.kind == ShaderToken::Identifier ? std::find(m.parameters.begin(), m.parameters.end(), b.text)
                                                       : m.parameters.end();
      if (p == m.parameters.end()) {
        out.push_back(b);
        out.back().line = line;
        if (!pp_.produced(1, line)) return false;
        continue;
      }
      const size_t index = static_cast<size_t>(p - m.parameters.begin());
      if (index >= arguments.size()) continue;
      Expansion argument(pp_, arguments[index], nesting_ + 1, false);
      for (ShaderToken t; argument.next(t);) {
        out.push_back(t);
        if (!pp_.produced(1, line)) return false;
      }
      if (pp_.stopped_) return false;
    }
    paste(out);
    return true;
  }

  void paste(std::vector<ShaderToken>& tokens) {
    size_t kept = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (kept > 0 && tokens[i].is("##") && i + 1 < tokens.size()) {
        ShaderToken& left = tokens[kept - 1];
        const ShaderToken& right = tokens[++i];
        const std::string joined = std::string(left.text) + std::string(right.text);
        left = pp_.madeToken(joined, left.kind == ShaderToken::Punctuator ? ShaderToken::Other : left.kind, left.line);
        continue;
      }
      tokens[kept++] = tokens[i];
    }
    tokens.resize(kept);
  }

  ShaderPreprocessor& pp_;
  std::vector<Frame> frames_;  // frames_[0] holds the tokens given; each one above, a macro's expansion
  int64_t nesting_;            // macro calls this is the argument of
  bool continuesLines_;
};

ShaderPreprocessor::ShaderPreprocessor(std::string_view text, const ShaderLimitValues& limits,
                                       ShaderLimitFinding& finding)
    : lexer_(text),
      limits_(limits),
      finding_(finding),
      line_(std::make_unique<Expansion>(*this, std::vector<ShaderToken>(), 0, true)) {}

ShaderPreprocessor::~ShaderPreprocessor() = default;

bool ShaderPreprocessor::peek(ShaderToken& t) {
  if (!buffered_) buffered_ = next(buffer_);
  t = buffer_;
  return buffered_;
}

bool ShaderPreprocessor::next(ShaderToken& t) {
  while (!stopped_) {
    if (line_->next(t)) return true;
    if (stopped_ || !readTextLine(lineTokens_)) return false;
    line_->restart(lineTokens_);
  }
  return false;
}

bool ShaderPreprocessor::lexLine(std::vector<ShaderToken>& tokens, bool& isDirective) {
  // Every directive is read (an #elif of a group left out may be the one taken) and every line of a group kept:
  // they are counted, and never held past the budget. Other lines of a group left out are passed over.
  const int64_t room = std::max<int64_t>(limits_.of(ShaderLimit::MacroExpansion) - produced_ + 1, 8);
  size_t count = 0;
  if (!lexer_.nextLine(tokens, isDirective, static_cast<size_t>(room), count)) return false;
  if ((isDirective || active()) && !produced(count, tokens.empty() ? 0 : tokens.front().line)) return false;
  return true;
}

bool ShaderPreprocessor::readTextLine(std::vector<ShaderToken>& tokens) {
  for (bool isDirective = false;;) {
    if (hasPendingDirective_) {
      tokens.swap(pendingDirective_);
      hasPendingDirective_ = false;
      isDirective = true;
    } else if (!lexLine(tokens, isDirective)) {
      return false;
    }
    if (isDirective) {
      directive(tokens);
      if (stopped_) return false;
    } else if (active() && !tokens.empty()) {
      return true;
    }
  }
}

bool ShaderPreprocessor::continueLine(std::vector<ShaderToken>& tokens) {
  bool isDirective = false;
  while (!hasPendingDirective_ && lexLine(tokens, isDirective)) {
    if (isDirective) {
      pendingDirective_.swap(tokens);
      hasPendingDirective_ = true;
      return false;
    }
    if (!tokens.empty()) return true;
  }
  return false;
}

ShaderPreprocessor::Macro* ShaderPreprocessor::macro(std::string_view name) {
  const auto m = macros_.find(name);
  return m == macros_.end() ? nullptr : &m->second;
}

void ShaderPreprocessor::directive(const std::vector<ShaderToken>& tokens) {
  if (tokens.empty()) return;
  const ShaderToken& word = tokens[0];
  if (word.is("if") || word.is("ifdef") || word.is("ifndef")) {
    if (!active()) {
      conditions_.push_back({false, true, false, false});
      return;
    }
    int value = 0;
    if (word.is("if")) {
      value = condition(tokens, 1);
    } else if (tokens.size() > 1) {
      const bool defined = macro(tokens[1].text) != nullptr;
      value = !defined && driverName(tokens[1].text) ? -1 : defined == word.is("ifdef");
    }
    conditions_.push_back({value != 0, value != 0, value < 0, true});
  } else if (word.is("elif") || word.is("else")) {
    if (conditions_.empty() || !conditions_.back().outerActive) return;
    Condition& c = conditions_.back();
    if (c.every || c.taken) {
      c.active = c.every;
      return;
    }
    const int value = word.is("else") ? 1 : condition(tokens, 1);
    c.active = c.taken = value != 0;
    c.every = value < 0;
  } else if (word.is("endif")) {
    if (!conditions_.empty()) conditions_.pop_back();
  } else if (!active()) {
    return;
  } else if (word.is("define")) {
    define(tokens);
  } else if (word.is("undef") && tokens.size() > 1) {
    macros_.erase(tokens[1].text);
  }
}

void ShaderPreprocessor::define(const std::vector<ShaderToken>& tokens) {
  if (tokens.size() < 2 || tokens[1].kind != ShaderToken::Identifier) return;
  const ShaderToken& name = tokens[1];
  Macro m;
  size_t body = 2;
  // A function-like macro has its "(" right after the name, with no space between.
  if (tokens.size() > 2 && tokens[2].is("(") && tokens[2].text.data() == name.text.data() + name.text.size()) {
    m.function = true;
    for (body = 3; body < tokens.size() && !tokens[body].is(")"); ++body)
      if (tokens[body].kind == ShaderToken::Identifier) m.parameters.push_back(tokens[body].text);
    ++body;
  }
  if (body < tokens.size()) m.body.assign(tokens.begin() + static_cast<std::ptrdiff_t>(body), tokens.end());
  macros_[name.text] = std::move(m);
}

int ShaderPreprocessor::condition(const std::vector<ShaderToken>& tokens, size_t from) {
  // "defined" is read before expansion.
  std::vector<ShaderToken> plain;
  for (size_t i = from; i < tokens.size(); ++i) {
    if (!tokens[i].is("defined")) {
      plain.push_back(tokens[i]);
      continue;
    }
    size_t name = i + 1;
    const bool parenthesized = name < tokens.size() && tokens[name].is("(");
    if (parenthesized) ++name;
    if (name >= tokens.size()) break;
    const bool defined = macro(tokens[name].text) != nullptr;
    if (!defined && driverName(tokens[name].text)) return -1;
    plain.push_back(madeToken(defined ? "1" : "0", ShaderToken::Number, tokens[i].line));
    i = name + (parenthesized && name + 1 < tokens.size() && tokens[name + 1].is(")") ? 1 : 0);
  }
  std::vector<ShaderToken> expanded;
  {
    Expansion expansion(*this, std::move(plain), 0, false);
    for (ShaderToken t; expansion.next(t);) {
      if (t.kind == ShaderToken::Identifier && driverName(t.text)) return -1;
      expanded.push_back(t);
      if (!produced(1, t.line)) return 0;
    }
  }
  if (stopped_) return 0;
  TokenList list(expanded);
  ConditionNames names;
  ShaderExpression expression(names);
  const ShaderValue v = expression.read(list, false).value.truth();
  if (!v.known()) return -1;
  return v.i != 0;
}

bool ShaderPreprocessor::produced(size_t count, uint32_t line) {
  produced_ += static_cast<int64_t>(count);
  return produced_ <= limits_.of(ShaderLimit::MacroExpansion) || stop(ShaderLimit::MacroExpansion, produced_, line);
}

bool ShaderPreprocessor::stop(ShaderLimit limit, int64_t found, uint32_t line) {
  if (!stopped_) {
    stopped_ = true;
    finding_.limit = limit;
    finding_.found = found;
    finding_.allowed = limits_.of(limit);
    finding_.line = line;
  }
  return false;
}

ShaderToken ShaderPreprocessor::madeToken(std::string text, ShaderToken::Kind kind, uint32_t line) {
  madeTexts_.push_back(std::move(text));
  ShaderToken t;
  t.text = madeTexts_.back();
  t.kind = kind;
  t.line = line;
  return t;
}
