// The words of a GLSL text as the driver's compiler reads them once its preprocessor is done: identifiers, numbers,
// punctuators and stray bytes. Each token keeps the line of the shader's text it comes from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

struct ShaderToken {
  enum Kind : uint8_t { Identifier, Number, Punctuator, Other };

  std::string_view text;
  uint32_t line = 0;  // 1-based line of the text ('\n' counted) the token comes from
  Kind kind = Other;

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

// The length of the compiler's token that begins at text[at], which is no white space, and its kind: an identifier,
// a number with everything its spelling may hold, a punctuator of up to three characters, or one stray byte.
size_t shaderTokenLength(std::string_view text, size_t at, ShaderToken::Kind& kind);
