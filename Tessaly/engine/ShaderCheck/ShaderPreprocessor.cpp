#include "ShaderPreprocessor.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "ShaderCondition.h"

namespace {

bool conditionalKeyword(ShaderPreprocessorLexer::Keyword k) {
  using K = ShaderPreprocessorLexer::Keyword;
  return k == K::If || k == K::Ifdef || k == K::Ifndef || k == K::Elif || k == K::Else || k == K::Endif;
}

// Whether the compiler may read two printed texts that meet, the first ending in a2 a and the second beginning with
// b, as other tokens than each alone: names and numbers run on (past an exponent's sign too), operators grow.
bool mayJoin(char a2, char a, char b) {
  auto word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  };
  auto op = [](char c) {
    switch (c) {
      case '+':
      case '-':
      case '*':
      case '/':
      case '%':
      case '<':
      case '>':
      case '=':
      case '!':
      case '&':
      case '|':
      case '^':
      case '#':
        return true;
      default:
        return false;
    }
  };
  auto exponent = [](char c) { return c == 'e' || c == 'E' || c == 'p' || c == 'P'; };
  return (word(a) && word(b)) || (op(a) && op(b)) || (exponent(a) && (b == '+' || b == '-')) ||
         ((a == '+' || a == '-') && exponent(a2) && word(b));
}

bool sameBody(const PpMacro& a, const PpMacro& b) {
  if (a.function != b.function || a.parameters != b.parameters || a.body.size() != b.body.size()) return false;
  for (size_t i = 0; i < a.body.size(); ++i) {
    const PpToken &x = a.body[i], &y = b.body[i];
    if (x.kind != y.kind || x.text != y.text || x.parameter != y.parameter || (i && x.space != y.space)) return false;
  }
  return true;
}

}  // namespace

ShaderPreprocessor::ShaderPreprocessor(std::string_view text, const ShaderLimitValues& limits,
                                       ShaderLimitFinding& finding)
    : budget_(limits, finding), lexer_(text, budget_), expansion_(macros_, budget_, texts_) {}

bool ShaderPreprocessor::peek(ShaderToken& t) {
  if (!buffered_) buffered_ = next(buffer_);
  t = buffer_;
  return buffered_;
}

bool ShaderPreprocessor::next(ShaderToken& t) {
  while (readyAt_ >= ready_.size()) {
    ready_.clear();
    readyAt_ = 0;
    if (stopped()) return false;
    if (!inLine_) {
      if (!readLine()) return false;
      inLine_ = true;
    }
    PpToken u;
    if (expansion_.next(u)) {
      add(u);
    } else {
      inLine_ = false;
      flush();  // the line ends
    }
  }
  if (stopped()) return false;
  t = ready_[readyAt_++];
  return true;
}

void ShaderPreprocessor::add(const PpToken& t) {
  if (t.space) flush();
  if (t.text.empty()) return;  // a placeholder shows nothing
  if (!run_.empty()) {
    const std::string_view last = run_.back().text;
    const char before = last.size() > 1   ? last[last.size() - 2]
                        : run_.size() > 1 ? run_[run_.size() - 2].text.back()
                                          : '\0';
    if (!mayJoin(before, last.back(), t.text.front())) flush();
  }
  run_.push_back({t.text, t.line, t.kind});
}

void ShaderPreprocessor::flush() {
  if (run_.empty()) return;
  // A name, an integer as written or a punctuator alone is one token of the compiler's too (a number the
  // preprocessor made may be negative: two).
  const Piece& first = run_[0];
  if (run_.size() == 1 && (first.kind == PpToken::Identifier || first.kind == PpToken::Punctuator ||
                           (first.kind == PpToken::IntegerString && first.text[0] != '-'))) {
    ShaderToken u;
    u.text = first.text;
    u.line = first.line;
    u.kind = first.kind == PpToken::Identifier   ? ShaderToken::Identifier
             : first.kind == PpToken::Punctuator ? ShaderToken::Punctuator
                                                 : ShaderToken::Number;
    run_.clear();
    if (budget_.characters(static_cast<int64_t>(u.text.size()), u.line) && budget_.fits(u.text.size(), u.line))
      ready_.push_back(u);
    return;
  }
  // The compiler copies what it reads; tokens that join are made here once.
  std::string_view text = run_[0].text;
  if (run_.size() > 1) {
    std::string joined;
    for (const Piece& p : run_) joined.append(p.text.data(), p.text.size());
    text = texts_.keep(std::move(joined));
  }
  if (!budget_.characters(static_cast<int64_t>(text.size()), run_[0].line)) return;
  // The compiler's tokens, each on the line of the piece it begins in. A quoted run may hold spaces.
  size_t piece = 0, pieceEnd = run_[0].text.size();
  for (size_t at = 0; at < text.size();) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    while (at >= pieceEnd && piece + 1 < run_.size()) pieceEnd += run_[++piece].text.size();
    ShaderToken u;
    const size_t n = shaderTokenLength(text, at, u.kind);
    u.text = text.substr(at, n);
    u.line = run_[piece].line;
    if (!budget_.fits(n, u.line)) return;
    ready_.push_back(u);
    at += n;
  }
  run_.clear();
}

ShaderPreprocessor::Mode ShaderPreprocessor::mode() const {
  const uint8_t s = states();
  if (s == Taking) return Mode::Kept;
  return s & Taking ? Mode::Either : Mode::Skipped;
}

ShaderPreprocessor::Keyword ShaderPreprocessor::skippingView() {
  const ShaderPreprocessorLexer::Mark start = lexer_.mark();
  const Keyword k = lexer_.skippedLine();
  lexer_.reset(start);
  return k;
}

bool ShaderPreprocessor::diverges(uint32_t line) { return budget_.stop(ShaderLimit::DriverDependent, 0, line); }

bool ShaderPreprocessor::readLine() {
  while (!stopped() && !lexer_.atEnd()) {
    const Mode m = mode();
    if (m == Mode::Skipped) {
      skippedLine();
      continue;
    }
    const Keyword view = m == Mode::Either ? skippingView() : Keyword::None;
    if (lexer_.takeHash()) {
      const Keyword k = lexer_.keyword();
      if (m == Mode::Either && view != (conditionalKeyword(k) ? k : Keyword::None))
        return diverges(lexer_.currentLine());
      directive(k, m);
      continue;
    }
    if (view != Keyword::None) return diverges(lexer_.currentLine());
    if (textLine(m)) return true;
  }
  return false;
}

void ShaderPreprocessor::skippedLine() {
  const Keyword k = lexer_.skippedLine();
  if (k != Keyword::None) {
    // The driver reads a conditional directive's tokens even here.
    scratch_.clear();
    bool trailing = false;
    if (k != Keyword::Else && k != Keyword::Endif && !lexer_.readTokens(scratch_, trailing)) return;
    conditional(k, scratch_);
  }
  lexer_.skipRest();
  lexer_.takeLineEnd();
}

void ShaderPreprocessor::directive(Keyword k, Mode m) {
  const bool certain = m == Mode::Kept;
  if (k != Keyword::Version) settleVersion(110);
  std::vector<PpToken>& tokens = scratch_;
  tokens.clear();
  bool trailing = false;
  Renumbering renumber;
  if (k == Keyword::Pragma || k == Keyword::Error) {
    lexer_.restOfLine();
  } else if (k == Keyword::Define) {
    define(certain);
  } else if (lexer_.readTokens(tokens, trailing)) {
    if (k == Keyword::Version) {
      version(tokens);
    } else if (k == Keyword::Undef) {
      // Exactly one name; anything else the driver fails on.
      if (tokens.size() == 1 && tokens[0].kind == PpToken::Identifier) macros_.undefine(tokens[0].text, certain);
    } else if (k == Keyword::Line) {
      renumber = renumbering(tokens, certain);
    } else if (conditionalKeyword(k)) {
      conditional(k, tokens);
    }
  }
  lexer_.skipRest();
  lexer_.takeLineEnd();
  if (renumber.any) lexer_.renumber(renumber.line, renumber.hasSource, renumber.source, renumber.known);
}

void ShaderPreprocessor::pushGroup(int value) {
  const uint8_t parent = states();
  uint8_t s = 0;
  if (parent & Taking) s |= value > 0 ? Taking : value == 0 ? Seeking : Taking | Seeking;
  if (parent & (Seeking | Done)) s |= Done;
  groups_.push_back({s, false});
}

void ShaderPreprocessor::conditional(Keyword k, std::vector<PpToken>& tokens) {
  const bool hasName = !tokens.empty() && tokens[0].kind == PpToken::Identifier;
  switch (k) {
    case Keyword::If:
      // Worked out only where the driver reads the group; with no expression it is reported and false.
      pushGroup((states() & Taking) && !tokens.empty() ? condition(tokens) : 0);
      break;
    case Keyword::Ifdef:
    case Keyword::Ifndef: {
      // With no name the driver fails: any value will do.
      const int d = hasName ? macros_.defined(tokens[0].text) : -1;
      pushGroup(k == Keyword::Ifdef || d < 0 ? d : !d);
      break;
    }
    case Keyword::Elif:
    case Keyword::Else: {
      if (groups_.empty()) break;                               // reported
      if (k == Keyword::Else && groups_.back().hasElse) break;  // reported
      const uint8_t s = groups_.back().states;
      uint8_t next = 0;
      // Where a group is still sought, an #elif's condition is worked out (an empty one is reported, and the
      // search goes on); elsewhere the chain is done, or, after an #else, an #elif is reported and changes nothing.
      if (s & Seeking) {
        if (k == Keyword::Else) {
          next |= Taking;
        } else if (tokens.empty()) {
          next |= Seeking;
        } else {
          const int value = condition(tokens);
          next |= value > 0 ? Taking : value == 0 ? Seeking : Taking | Seeking;
        }
      }
      if (s & (Taking | Done)) next |= groups_.back().hasElse ? s & (Taking | Done) : Done;
      groups_.back().states = next;
      if (k == Keyword::Else) groups_.back().hasElse = true;
      break;
    }
    case Keyword::Endif:
      if (!groups_.empty()) groups_.pop_back();
      break;
    default:
      break;
  }
}

void ShaderPreprocessor::expandAll(std::vector<PpToken>& tokens, std::vector<PpToken>& into) {
  into.clear();
  expansion_.start(tokens, false);
  for (PpToken t; expansion_.next(t);) into.push_back(t);
}

int ShaderPreprocessor::condition(std::vector<PpToken>& tokens) {
  const uint32_t line = tokens.front().line;
  ConditionReader reader(budget_, line);
  expansion_.start(tokens, true);
  // The driver copies the expanded condition once more to parse it.
  for (PpToken t; expansion_.next(t) && budget_.work(1, line);) reader.add(t);
  return reader.finish();
}

ShaderPreprocessor::Renumbering ShaderPreprocessor::renumbering(std::vector<PpToken>& tokens, bool certain) {
  Renumbering r;
  if (tokens.empty()) return r;
  expandAll(tokens, expanded_);
  const std::vector<PpToken>& e = expanded_;
  auto integer = [](const PpToken& u) { return u.kind == PpToken::IntegerString || u.kind == PpToken::Integer; };
  auto unknown = [](const PpToken& u) {
    return u.kind == PpToken::Identifier && (u.is("__LINE__") || u.is("__FILE__"));
  };
  if (e.empty() || e.size() > 2) return r;  // the driver fails
  if (unknown(e[0]) || (e.size() == 2 && unknown(e[1]))) {
    r.any = true;
    r.known = false;
    return r;
  }
  if (!integer(e[0]) || (e.size() == 2 && !integer(e[1]) && e[1].kind != PpToken::Path)) return r;
  // The driver keeps both in an int.
  r.any = true;
  r.line = static_cast<int32_t>(static_cast<uint32_t>(conditionInteger(e[0].text)));
  r.hasSource = e.size() == 2 && integer(e[1]);
  if (r.hasSource) r.source = static_cast<int32_t>(static_cast<uint32_t>(conditionInteger(e[1].text)));
  r.known = certain;
  return r;
}

void ShaderPreprocessor::version(const std::vector<PpToken>& tokens) {
  // A decimal number, and maybe a profile; the driver fails on anything else. An octal or hexadecimal one is
  // reported and taken as 0. Once the version is settled, a #version is reported and changes nothing.
  if (tokens.empty() || tokens[0].kind != PpToken::IntegerString || tokens.size() > 2 ||
      (tokens.size() == 2 && tokens[1].kind != PpToken::Identifier)) {
    settleVersion(110);
    return;
  }
  const std::string_view n = tokens[0].text;
  settleVersion(n[0] == '0' && n.size() > 1 ? 0 : conditionInteger(n));
}

void ShaderPreprocessor::settleVersion(int64_t version) {
  if (versionSettled_) return;
  versionSettled_ = true;
  PpMacro m;
  PpToken value;
  value.text = texts_.keep(std::to_string(static_cast<int32_t>(static_cast<uint32_t>(version))));
  value.kind = PpToken::Integer;
  value.located = false;
  m.body.push_back(value);
  macros_.define("__VERSION__", std::move(m), true);
}

void ShaderPreprocessor::define(bool certain) {
  PpToken name;
  bool function = false;
  if (!lexer_.defineName(name, function)) return;  // the driver fails or reports the line
  std::vector<PpToken>& tokens = scratch_;
  tokens.clear();
  bool trailing = false;
  if (!lexer_.readTokens(tokens, trailing)) return;
  PpMacro m;
  size_t body = 0;
  if (function) {
    // "(" names separated by "," ")", and nothing else, or the driver fails.
    std::unordered_map<std::string_view, int16_t> index;
    size_t i = 1;
    if (i < tokens.size() && !tokens[i].isPunctuator(")")) {
      for (;;) {
        if (i >= tokens.size() || tokens[i].kind != PpToken::Identifier) return;
        if (m.parameters >= budget_.limit(ShaderLimit::MacroParameters)) {
          budget_.stop(ShaderLimit::MacroParameters, m.parameters + 1, name.line);
          return;
        }
        // A name given twice is reported; its first place is the one used.
        index.emplace(tokens[i].text, static_cast<int16_t>(m.parameters++));
        if (++i < tokens.size() && tokens[i].isPunctuator(",")) {
          ++i;
          continue;
        }
        break;
      }
    }
    if (i >= tokens.size() || !tokens[i].isPunctuator(")")) return;
    body = i + 1;
    m.function = true;
    // The driver compares every parameter with every other, and looks each word of the body up among them.
    if (!budget_.work(m.parameters, name.line)) return;
    for (size_t j = body; j < tokens.size(); ++j) {
      if (tokens[j].kind != PpToken::Identifier) continue;
      const auto p = index.find(tokens[j].text);
      if (p != index.end()) tokens[j].parameter = p->second;
    }
  }
  m.body.assign(tokens.begin() + static_cast<std::ptrdiff_t>(body), tokens.end());
  if (!m.body.empty()) {
    m.body[0].space = false;
    m.trailingSpace = trailing;
  }
  // The same definition again changes nothing (whether the driver reads it or not); another one is reported and
  // replaces it.
  const PpMacro* old = macros_.find(name.text);
  if (old && sameBody(*old, m) && (certain || !macros_.uncertain(name.text))) return;
  macros_.define(name.text, std::move(m), certain);
}

bool ShaderPreprocessor::textLine(Mode m) {
  line_.clear();
  // After a function-like macro's name, the driver reads on past line ends until its arguments close (or until
  // another token shows that no arguments follow); such a line end is a space.
  bool calling = false, owed = false;
  int64_t parentheses = 0;
  for (;;) {
    const size_t from = line_.size();
    bool trailing = false;
    if (!lexer_.readTokens(line_, trailing)) return false;
    if (from < line_.size()) {
      line_[from].space = line_[from].space || owed;
      owed = false;
    }
    for (size_t i = from; i < line_.size(); ++i) {
      const PpToken& t = line_[i];
      if (calling) {
        if (t.isPunctuator("("))
          ++parentheses;
        else if (t.isPunctuator(")") ? --parentheses == 0 : parentheses == 0)
          calling = false;
      } else if (t.kind == PpToken::Identifier) {
        if (macros_.uncertain(t.text)) return diverges(t.line);
        const PpMacro* macro = macros_.find(t.text);
        if (macro && macro->function) {
          calling = true;
          parentheses = 0;
        }
      }
    }
    if (!lexer_.takeLineEnd() || !calling) break;
    // A directive on the next line makes the driver fail the line; it is read as the directive.
    const Keyword view = m == Mode::Either ? skippingView() : Keyword::None;
    const ShaderPreprocessorLexer::Mark next = lexer_.mark();
    const bool directiveNext = lexer_.takeHash();
    lexer_.reset(next);
    if (directiveNext) break;
    if (view != Keyword::None) return diverges(lexer_.currentLine());
    owed = true;
  }
  if (line_.empty()) return false;
  settleVersion(110);
  expansion_.start(line_, false);
  return true;
}
