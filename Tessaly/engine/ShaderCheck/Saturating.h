// Integer arithmetic that stops at the ends of 64 bits instead of wrapping. A text can make the check's counts and
// the constants it works out as large as it likes; none may wrap round into a small one that keeps a limit.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace saturating {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

inline int64_t add(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
  return r;
}

inline int64_t subtract(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax : kMin;
  return r;
}

inline int64_t multiply(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) == (b < 0) ? kMax : kMin;
  return r;
}

inline int64_t divide(int64_t a, int64_t b) { return a == kMin && b == -1 ? kMax : a / b; }

// A float's integer part; NaN is 0.
inline int64_t fromDouble(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return kMax;
  if (v <= -9.2e18) return kMin;
  return static_cast<int64_t>(v);
}

}  // namespace saturating
