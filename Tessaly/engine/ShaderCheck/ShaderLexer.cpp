/*
 * Measures one compiler token at a time, so a caller can walk GLSL text by moving past each length
 * it gets back. Identifiers and numbers take whole runs of characters, punctuators take one to
 * three through punctuatorLength, and any other byte stands alone.
 */
#include "ShaderLexer.h"

#include <cstring>

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char kPunctuators[] = "()[]{}.,;:?+-*/%<>=!~&|^#";

// The length of the punctuator that begins with c, d, e: "<<=" and ">>=", the doubled and "="-ended pairs, "##".
size_t punctuatorLength(char c, char d, char e) {
  switch (c) {
    case '<':
    case '>':
      // For "<<=" this gives 3, for "<<" 2, and for "<=" 2.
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

size_t shaderTokenLength(std::string_view text, size_t at, ShaderToken::Kind& kind) {
  // Past the end this yields '\0', so the look-ahead never reads outside text.
  auto c = [&](size_t i) { return at + i < text.size() ? text[at + i] : '\0'; };
  size_t n = 1;
  if (isLetter(c(0))) {
    kind = ShaderToken::Identifier;
    while (isLetter(c(n)) || isDigit(c(n))) ++n;
  } else if (isDigit(c(0)) || (c(0) == '.' && isDigit(c(1)))) {
    // Everything a number's spelling may hold, an exponent's sign included.
    kind = ShaderToken::Number;
    for (;; ++n) {
      const char d = c(n);
      // In "1e-5" the '-' follows 'e' and stays in the number, while in "1-5" it ends it.
      if ((d == '+' || d == '-') && std::strchr("eEpP", c(n - 1))) continue;
      if (!isLetter(d) && !isDigit(d) && d != '.') break;
    }
  } else if (c(0) && std::strchr(kPunctuators, c(0))) {
    kind = ShaderToken::Punctuator;
    n = punctuatorLength(c(0), c(1), c(2));
  } else {
    kind = ShaderToken::Other;
  }
  return n;
}
