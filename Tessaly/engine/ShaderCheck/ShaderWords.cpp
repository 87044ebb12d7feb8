#include "ShaderWords.h"

#include <unordered_map>
#include <unordered_set>

bool isShaderQualifier(std::string_view w) {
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
  if (w == "float" || w == "int" || w == "uint" || w == "bool" || w == "double" || w == "void" || w == "atomic_uint")
    return 1;
  for (std::string_view prefix : {"sampler", "isampler", "usampler", "image", "iimage", "uimage"})
    if (w.size() > prefix.size() && w.substr(0, prefix.size()) == prefix && w[prefix.size()] >= '1' &&
        w[prefix.size()] <= '9')
      return 1;
  for (std::string_view prefix : {"samplerCube", "isamplerCube", "usamplerCube", "samplerBuffer"})
    if (w.substr(0, prefix.size()) == prefix) return 1;
  auto digit = [](char c) { return c >= '2' && c <= '4' ? c - '0' : 0; };
  for (std::string_view prefix : {"vec", "ivec", "bvec", "uvec", "dvec"})
    if (w.size() == prefix.size() + 1 && w.substr(0, prefix.size()) == prefix) return digit(w.back());
  if (isMatrixType(w)) {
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
