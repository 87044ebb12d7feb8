// The words of GLSL that the measure tells apart by their spelling: qualifiers, and the built-in types with their
// sizes, and the built-in functions by what they become along a chain of values.
#pragma once
#include <cstdint>
#include <string_view>

#include "ShaderShape.h"

bool isShaderQualifier(std::string_view word);

// Components of a built-in type; 0 for a word that is none.
int64_t builtinTypeSize(std::string_view word);

// The operations a call of a function becomes along a chain of values, for the compiler's passes that follow such
// chains one operation at a time: 0 for a built-in they follow none through (a square root, a logarithm, a sine);
// more than 1 for one that becomes several in a row (clamp, smoothstep, atan); 1 for any other.
int64_t builtinChainLength(std::string_view name);

// A built-in matrix type: mat4, mat2x3, dmat3, ...
bool isMatrixType(std::string_view word);

// The shape of a built-in type: a scalar or vector of `rows` components, or a matrix of `columns` columns; a shape
// of no rows for a word that is no built-in type.
ShaderShape builtinTypeShape(std::string_view word);

// What a call of a built-in function costs the driver, in operations like one addition of two floats: each
// component of its widest argument costs `perComponent` of them (a sine some 30, as the driver writes it out as a
// polynomial); and the shape of what it gives back. None, and no work, for a name that is no built-in function.
struct ShaderBuiltinWork {
  enum Result : uint8_t { None, Widest, Scalar, Vector3, Vector4 };
  int64_t perComponent = 0;
  Result result = None;
};
ShaderBuiltinWork builtinWork(std::string_view name);
