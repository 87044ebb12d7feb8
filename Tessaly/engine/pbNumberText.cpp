/*
 * Reads decimal and hexadecimal numbers with std::from_chars after first finding the exact span of
 * characters that forms the number, so the locale plays no part and nothing past that span is
 * read. Both scanners share skipSpaceAndSign and apply the sign only after reading the magnitude.
 * Values that do not fit are clamped instead of failing.
 */
#include "pbNumberText.h"

#include <cfloat>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only one sign is taken, so "-" followed by no digits still gives no number.
char const* skipSpaceAndSign(char const* p, bool* negative) {
  while (*p && std::strchr(" \t\n\r\v\f", *p)) ++p;
  *negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  return p;
}

float clampToFloat(double d) {
  if (d > FLT_MAX) return FLT_MAX;
  if (d < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(d);
}

// For a decimal number that does not fit a double: whether it is too large (rather than too small), from where
// its first significant digit stands and its exponent.
bool overflows(char const* p, char const* end) {
  long long magnitude = 0;
  bool seenDigit = false, afterDot = false;
  for (; p < end && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      afterDot = true;
    } else if (!seenDigit && *p == '0') {
      if (afterDot) --magnitude;
    } else {
      seenDigit = true;
      if (!afterDot) ++magnitude;
    }
  }
  if (p < end) {
    ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    long long exponent = 0;
    // The exponent is capped near a billion, which is enough to decide the sign of magnitude
    // without overflowing.
    for (; p < end && exponent < 1000000000; ++p) exponent = exponent * 10 + (*p - '0');
    magnitude += negative ? -exponent : exponent;
  }
  // Digits before the point and zeros after it place the first significant digit. "123e400" gives
  // 3 + 400 = 403 and counts as too large; "0.001e-400" gives -2 - 400 = -402 and becomes 0.
  return magnitude > 0;
}

}  // namespace

char const* pbScanInt(char const* s, int32_t* out) {
  bool negative;
  char const* p = skipSpaceAndSign(s, &negative);
  char const* end = p;
  while (isDigit(*end)) ++end;
  if (end == p) return nullptr;
  int64_t value = 0;
  // The negative limit is 2147483648 so that "-2147483648" reads exactly. "-2147483649" clamps to
  // it, and "99999999999999999999", too large even for int64, becomes 2147483647.
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  if (std::from_chars(p, end, value).ec != std::errc() || value > limit) value = limit;
  *out = static_cast<int32_t>(negative ? -value : value);
  return end;
}

char const* pbScanFloat(char const* s, float* out) {
  bool negative;
  char const* p = skipSpaceAndSign(s, &negative);
  double value = 0.0;
  char const* end = p;
  // Hex needs a digit after the x: "0x1F" gives 31, while "0xG" reads as decimal 0 and returns at
  // the x.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && isHexDigit(p[2])) {
    end = p + 2;
    while (isHexDigit(*end)) ++end;
    uint64_t bits = 0;
    // More than 16 hex digits do not fit 64 bits and become the largest double, which clampToFloat
    // then turns into FLT_MAX.
    if (std::from_chars(p + 2, end, bits, 16).ec == std::errc())
      value = static_cast<double>(bits);
    else
      value = std::numeric_limits<double>::max();
  } else {
    // The span of the number is found first, so that from_chars never scans past it.
    while (isDigit(*end)) ++end;
    const bool intDigits = end != p;
    bool fracDigits = false;
    if (*end == '.') {
      ++end;
      while (isDigit(*end)) ++end, fracDigits = true;
    }
    if (!intDigits && !fracDigits) return nullptr;
    if (*end == 'e' || *end == 'E') {
      char const* e = end + 1;
      if (*e == '+' || *e == '-') ++e;
      // An exponent marker without digits is not consumed, so "2e" and "2e+" both read 2 and
      // return at the e.
      if (isDigit(*e)) {
        while (isDigit(*e)) ++e;
        end = e;
      }
    }
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    // A range error comes for values both too large and too small; overflows decides which, giving
    // the largest double or zero.
    if (result.ec == std::errc::result_out_of_range)
      value = overflows(p, end) ? std::numeric_limits<double>::max() : 0.0;
    else if (result.ec != std::errc())
      return nullptr;
  }
  *out = clampToFloat(negative ? -value : value);
  return end;
}
