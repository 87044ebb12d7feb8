// The words of GLSL that the measure tells apart by their spelling: qualifiers, and the built-in types with their
// sizes.
#pragma once
#include <cstdint>
#include <string_view>

bool isShaderQualifier(std::string_view word);

// Components of a built-in type; 0 for a word that is none.
int64_t builtinTypeSize(std::string_view word);
