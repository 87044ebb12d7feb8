/*
 * Classifies GLSL words by spelling alone. Qualifiers come from a fixed list, built-in types by
 * their component count and shape, and built-in functions by chain length and per-component cost,
 * both from fixed tables. builtinTypeShape builds on builtinTypeSize and isMatrixType, so a word
 * those reject yields a shape of no rows.
 */
#include "ShaderWords.h"

#include <unordered_map>
#include <unordered_set>

bool isShaderQualifier(std::string_view w) {
  // A linear scan whose matching is exact and case-sensitive, so "Const" is no qualifier.
  static constexpr std::string_view kQualifiers[] = {
      "const",     "uniform", "varying",   "attribute",     "in",       "out",      "inout",    "invariant",
      "centroid",  "flat",    "smooth",    "noperspective", "highp",    "mediump",  "lowp",     "precise",
      "patch",     "sample",  "buffer",    "shared",        "coherent", "volatile", "restrict", "readonly",
      "writeonly", "layout",  "subroutine"};
  for (std::string_view q : kQualifiers)
    if (w == q) return true;
  return false;
}

int64_t builtinTypeSize(std::string_view w) {
  // Scalars, void and atomic_uint count as one component each.
  if (w == "float" || w == "int" || w == "uint" || w == "bool" || w == "double" || w == "void" || w == "atomic_uint")
    return 1;
  // Samplers and images whose prefix is followed directly by a digit (sampler2D, iimage3D) count
  // as one component; a bare prefix, or one followed by a letter, fails here.
  for (std::string_view prefix : {"sampler", "isampler", "usampler", "image", "iimage", "uimage"})
    if (w.size() > prefix.size() && w.substr(0, prefix.size()) == prefix && w[prefix.size()] >= '1' &&
        w[prefix.size()] <= '9')
      return 1;
  // Cube and buffer samplers carry no digit, so they match on the prefix alone, which also takes
  // any longer word that starts so, such as samplerCubeShadow.
  for (std::string_view prefix : {"samplerCube", "isamplerCube", "usamplerCube", "samplerBuffer"})
    if (w.substr(0, prefix.size()) == prefix) return 1;
  // Maps '2' to '4' to their values and anything else to 0, so "vec5" or "vec1" gives size 0.
  auto digit = [](char c) { return c >= '2' && c <= '4' ? c - '0' : 0; };
  // A vector type is its prefix plus exactly one character: "ivec3" gives 3, "ivec34" falls
  // through.
  for (std::string_view prefix : {"vec", "ivec", "bvec", "uvec", "dvec"})
    if (w.size() == prefix.size() + 1 && w.substr(0, prefix.size()) == prefix) return digit(w.back());
  if (isMatrixType(w)) {
    // The digits follow "mat" or "dmat". matC squares C and matCxR multiplies its two digits, so
    // mat3 gives 9 and dmat2x4 gives 8.
    const std::string_view rest = w.substr(w[0] == 'd' ? 4 : 3);
    return rest.size() == 1 ? digit(rest[0]) * digit(rest[0]) : digit(rest[0]) * digit(rest[2]);
  }
  return 0;
}

int64_t builtinChainLength(std::string_view name) {
  // Mesa's range analysis stops at every operation it has no rule for: these become one, or end in one.
  static const std::unordered_set<std::string_view> kStops = {
      "sqrt", "inversesqrt", "length", "distance", "normalize", "log", "log2", "sin", "cos", "tan",
  };
  // Lowered to several operations in a row (a polynomial, a min of a max, a floor and a subtraction, ...).
  static const std::unordered_map<std::string_view, int64_t> kSeveral = {
      {"atan", 16},       {"asin", 16},   {"acos", 16},   {"smoothstep", 6}, {"mod", 6},    {"refract", 6},
      {"reflect", 6},     {"faceforward", 6}, {"cross", 6}, {"clamp", 2},      {"fract", 2},  {"step", 2},
      {"min", 2},         {"max", 2},     {"mix", 3},     {"exp", 2},        {"pow", 2},    {"sign", 2},
  };
  // A stop gives 0 before the table of several is consulted; a name in neither table, built-in or
  // not, gives 1.
  if (kStops.count(name)) return 0;
  const auto s = kSeveral.find(name);
  return s == kSeveral.end() ? 1 : s->second;
}

bool isMatrixType(std::string_view w) {
  auto digit = [](char c) { return c >= '2' && c <= '4'; };
  for (std::string_view prefix : {"mat", "dmat"}) {
    if (w.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = w.substr(prefix.size());
    if (rest.size() == 1 && digit(rest[0])) return true;
    if (rest.size() == 3 && rest[1] == 'x' && digit(rest[0]) && digit(rest[2])) return true;
  }
  return false;
}

ShaderShape builtinTypeShape(std::string_view w) {
  ShaderShape s;
  const int64_t size = builtinTypeSize(w);
  // Size 0 means no built-in type, so the default shape, with 0 rows, is returned.
  if (size == 0) return s;
  // Takes any digit as is; isMatrixType has already held both digits to 2..4.
  auto digit = [](char c) { return static_cast<uint8_t>(c - '0'); };
  if (isMatrixType(w)) {
    // matC and matCxR: C columns of R rows.
    const std::string_view rest = w.substr(w[0] == 'd' ? 4 : 3);
    s.columns = digit(rest[0]);
    // mat3 gives 3 columns of 3 rows; mat2x4 gives 2 columns of 4 rows.
    s.rows = rest.size() == 1 ? s.columns : digit(rest[2]);
    return s;
  }
  // Scalars, vectors, samplers and images get as many rows as their size, with one column: vec3
  // gives 3 rows, sampler2D gives 1.
  s.rows = static_cast<uint8_t>(size);
  return s;
}

ShaderBuiltinWork builtinWork(std::string_view name) {
  typedef ShaderBuiltinWork W;
  // Measured on Mesa 22.3's llvmpipe (compiler_sweep --file): chains of 100 and 200 calls of each on a vec4, against
  // chains of additions and of sines, by the memory the driver holds and by the time it takes (which grows faster
  // than the calls: the larger of the two); the functions not measured as their nearest kin.
  static const std::unordered_map<std::string_view, ShaderBuiltinWork> kWork = {
      {"sin", {30, W::Widest}},         {"cos", {30, W::Widest}},         {"tan", {62, W::Widest}},
      {"asin", {20, W::Widest}},        {"acos", {21, W::Widest}},        {"atan", {60, W::Widest}},
      {"sinh", {30, W::Widest}},        {"cosh", {30, W::Widest}},        {"tanh", {62, W::Widest}},
      {"asinh", {30, W::Widest}},       {"acosh", {30, W::Widest}},       {"atanh", {30, W::Widest}},
      {"pow", {54, W::Widest}},         {"exp", {14, W::Widest}},         {"exp2", {13, W::Widest}},
      {"log", {22, W::Widest}},         {"log2", {20, W::Widest}},        {"smoothstep", {10, W::Widest}},
      {"mod", {6, W::Widest}},          {"refract", {6, W::Widest}},      {"reflect", {6, W::Widest}},
      {"faceforward", {6, W::Widest}},  {"normalize", {4, W::Widest}},    {"sign", {4, W::Widest}},
      {"clamp", {3, W::Widest}},        {"min", {3, W::Widest}},          {"max", {3, W::Widest}},
      {"step", {3, W::Widest}},         {"mix", {3, W::Widest}},          {"fract", {2, W::Widest}},
      {"abs", {2, W::Widest}},          {"floor", {2, W::Widest}},        {"ceil", {2, W::Widest}},
      {"trunc", {2, W::Widest}},        {"round", {2, W::Widest}},        {"roundEven", {2, W::Widest}},
      {"sqrt", {2, W::Widest}},         {"inversesqrt", {2, W::Widest}},  {"modf", {2, W::Widest}},
      {"radians", {1, W::Widest}},      {"degrees", {1, W::Widest}},      {"matrixCompMult", {1, W::Widest}},
      {"dFdx", {1, W::Widest}},         {"dFdy", {1, W::Widest}},         {"fwidth", {2, W::Widest}},
      {"lessThan", {1, W::Widest}},     {"lessThanEqual", {1, W::Widest}}, {"greaterThan", {1, W::Widest}},
      {"greaterThanEqual", {1, W::Widest}}, {"equal", {1, W::Widest}},    {"notEqual", {1, W::Widest}},
      {"not", {1, W::Widest}},          {"isnan", {1, W::Widest}},        {"isinf", {1, W::Widest}},
      {"length", {3, W::Scalar}},       {"distance", {4, W::Scalar}},     {"dot", {3, W::Scalar}},
      {"any", {1, W::Scalar}},          {"all", {1, W::Scalar}},          {"determinant", {3, W::Scalar}},
      {"cross", {2, W::Vector3}},       {"inverse", {16, W::Widest}},     {"transpose", {1, W::Widest}},
      {"outerProduct", {1, W::Widest}},
  };
  // Only names absent from the table reach the prefix test below.
  const auto w = kWork.find(name);
  if (w != kWork.end()) return w->second;
  // The texture reads (texture2D, textureLod, shadow2D, ...) give a vector of four, and are counted apart.
  if (name.substr(0, 7) == "texture" || name.substr(0, 6) == "shadow") return {0, W::Vector4};
  // Any other name gets no cost and a None result.
  return {};
}
