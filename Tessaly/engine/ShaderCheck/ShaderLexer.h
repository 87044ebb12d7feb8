// The words of a GLSL text as its preprocessor sees them, one logical line at a time: identifiers, numbers,
// punctuators and stray bytes, without white space or comments. A backslash before a line end joins the two lines,
// and a block comment is white space even where it spans lines, so a logical line can cover several lines of the
// text; every token keeps the line it begins on. A lone '\r' ends a logical line, as it does for the driver, but
// lines are numbered by their '\n' alone, as the lines of a shader's text are told apart everywhere else.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

struct ShaderToken {
  enum Kind : uint8_t { Identifier, Number, Punctuator, Other };

  std::string_view text;
  uint32_t line = 0;  // 1-based line of the text the token begins on, lines ended by '\n'
  Kind kind = Other;
  bool painted = false;  // a macro's name met inside its own expansion: it never expands again

  bool is(std::string_view s) const { return text == s; }
};

// Tokens one at a time, with one token of look-ahead.
class ShaderTokenSource {
 public:
  virtual ~ShaderTokenSource() = default;
  // The next token, left in place; false at the end.
  virtual bool peek(ShaderToken& t) = 0;
  // Moves past the token peek gave.
  virtual void take() = 0;
};

class ShaderLexer {
 public:
  explicit ShaderLexer(std::string_view text) : text_(text) {}

  // The tokens of the next logical line, the first `most` of them; `count` is how many it holds. False when the
  // text has ended. `directive` tells whether the line begins with '#' (the '#' is not among the tokens).
  bool nextLine(std::vector<ShaderToken>& tokens, bool& directive, size_t most, size_t& count);

 private:
  // Skips spaces, comments and joined line ends; false at a line end that ends the logical line, or at the end.
  bool skipBlank();
  // The length of the token at the position.
  size_t tokenLength(ShaderToken::Kind& kind) const;
  char at(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  // A backslash directly before a line end: the length of the pair (CR LF counts as one end), else 0.
  size_t joinedLineEnd(size_t i) const;
  void advance(size_t n);

  std::string_view text_;
  size_t pos_ = 0;
  uint32_t line_ = 1;
};
