#include "ShaderWords.h"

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
  for (std::string_view prefix : {"mat", "dmat"}) {
    if (w.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = w.substr(prefix.size());
    if (rest.size() == 1 && digit(rest[0])) return digit(rest[0]) * digit(rest[0]);
    if (rest.size() == 3 && rest[1] == 'x' && digit(rest[0]) && digit(rest[2])) return digit(rest[0]) * digit(rest[2]);
  }
  return 0;
}
