#include "ShaderLexer.h"

#include <cstring>

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

const char kPunctuators[] = "()[]{}.,;:?+-*/%<>=!~&|^#";

// The length of the punctuator that begins with c, d, e: "<<=" and ">>=", the doubled and "="-ended pairs, "##".
size_t punctuatorLength(char c, char d, char e) {
  switch (c) {
    case '<':
    case '>':
      if (d == c) return e == '=' ? 3 : 2;
      return d == '=' ? 2 : 1;
    case '+':
    case '-':
    case '&':
    case '|':
    case '^':
      return d == c || d == '=' ? 2 : 1;
    case '=':
    case '!':
    case '*':
    case '/':
    case '%':
      return d == '=' ? 2 : 1;
    case '#':
      return d == '#' ? 2 : 1;
    default:
      return 1;
  }
}

}  // namespace

void ShaderLexer::advance(size_t n) {
  for (size_t end = pos_ + n; pos_ < end && pos_ < text_.size(); ++pos_)
    if (text_[pos_] == '\n') ++line_;
}

size_t ShaderLexer::joinedLineEnd(size_t i) const {
  if (at(i) != '\\') return 0;
  if (at(i + 1) == '\r' && at(i + 2) == '\n') return 3;
  return isLineEnd(at(i + 1)) ? 2 : 0;
}

bool ShaderLexer::skipBlank() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
      ++pos_;
    } else if (const size_t joined = joinedLineEnd(pos_)) {
      advance(joined);
    } else if (c == '/' && at(pos_ + 1) == '*') {
      const size_t end = text_.find("*/", pos_ + 2);
      advance(end == std::string_view::npos ? text_.size() - pos_ : end + 2 - pos_);
    } else if (c == '/' && at(pos_ + 1) == '/') {
      // Joined lines are joined before comments are taken out, so a backslash at the end carries the comment on.
      while (pos_ < text_.size() && !isLineEnd(text_[pos_])) advance(joinedLineEnd(pos_) ? joinedLineEnd(pos_) : 1);
    } else {
      return !isLineEnd(c);
    }
  }
  return false;
}

size_t ShaderLexer::tokenLength(ShaderToken::Kind& kind) const {
  const char c = text_[pos_];
  size_t n = 1;
  if (isLetter(c)) {
    kind = ShaderToken::Identifier;
    while (isLetter(at(pos_ + n)) || isDigit(at(pos_ + n))) ++n;
  } else if (isDigit(c) || (c == '.' && isDigit(at(pos_ + 1)))) {
    // A preprocessing number: everything a number's spelling may hold, an exponent's sign included.
    kind = ShaderToken::Number;
    for (;; ++n) {
      const char d = at(pos_ + n);
      if ((d == '+' || d == '-') && std::strchr("eEpP", at(pos_ + n - 1))) continue;
      if (!isLetter(d) && !isDigit(d) && d != '.') break;
    }
  } else if (c && std::strchr(kPunctuators, c)) {
    kind = ShaderToken::Punctuator;
    n = punctuatorLength(c, at(pos_ + 1), at(pos_ + 2));
  } else {
    kind = ShaderToken::Other;
  }
  return n;
}

bool ShaderLexer::nextLine(std::vector<ShaderToken>& tokens, bool& directive, size_t most, size_t& count) {
  tokens.clear();
  directive = false;
  count = 0;
  if (pos_ >= text_.size()) return false;
  for (bool first = true;; first = false) {
    if (!skipBlank()) {
      if (pos_ < text_.size()) advance(text_[pos_] == '\r' && at(pos_ + 1) == '\n' ? 2 : 1);
      return true;
    }
    if (first && text_[pos_] == '#') {
      directive = true;
      advance(1);
      continue;
    }
    ShaderToken t;
    const size_t n = tokenLength(t.kind);
    t.text = text_.substr(pos_, n);
    t.line = line_;
    if (++count <= most) tokens.push_back(t);
    pos_ += n;  // a token holds no line end
  }
}
