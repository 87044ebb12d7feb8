// For the shader check's tests: limits so wide that only the one a test looks at can be passed, and what the check
// measured of a limit in a text, as the smallest value of that limit the text keeps.
#pragma once
#include <cstdint>
#include <string>

#include "ShaderLimits.h"

inline ShaderLimitValues wide() {
  ShaderLimitValues v = kShaderLimits;
  for (int64_t& value : v.values) value = int64_t(1) << 40;
  return v;
}

inline int64_t measured(ShaderLimit limit, const std::string& text) {
  int64_t low = 0, high = int64_t(1) << 40;
  while (low < high) {
    const int64_t mid = low + (high - low) / 2;
    ShaderLimitValues v = wide();
    v.set(limit, mid);
    ShaderLimitFinding f;
    if (checkShaderLimits(text.c_str(), f, v))
      high = mid;
    else
      low = mid + 1;
  }
  return low;
}
