// Whether the compiler surely cannot fold a few tokens to a constant: a loop compared with such a value has no
// number of turns the compiler can count, and stays a loop.
#pragma once
#include <functional>

#include "ShaderFolding.h"

#include <string>

// What an operand is to the compiler.
enum class ShaderOperandKind {
  Varies,    // a value it cannot know: a uniform, an input, a texture read, a variable given one
  Constant,  // a constant it folds, not zero
  Zero,
  Other,  // anything else: it may or may not fold
};
struct ShaderOperandClass {
  ShaderOperandKind kind = ShaderOperandKind::Other;
  // Of a value that varies, the uniform or input it is, or a component of ("u", "v.x"); empty for any other, which
  // may be the same value as another operand.
  std::string source;
};

// The tokens, with brackets around them all taken off, are values that vary and constants, added, subtracted,
// multiplied and divided, none of the constants a zero in a product with a value that varies ("u * 2.0 + 1.0",
// "u / v"; "-(u - 1.0) / 4.0" is not: its brackets hold more than one operand). Values that vary are of distinct
// uniforms or inputs, or one value alone: "u - u" folds. An operand is told by `classOf`, given its tokens without
// the signs before it.
bool shaderSurelyVaries(ShaderTokenSpan tokens, const std::function<ShaderOperandClass(ShaderTokenSpan)>& classOf);

// The tokens without the brackets around them all: "((u))" is "u".
ShaderTokenSpan shaderWithoutBrackets(ShaderTokenSpan tokens);
