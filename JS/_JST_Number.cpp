#include "_JST_Number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "aeAllocator.h"

namespace _JST {

namespace {

template <class S>
S integerText(long v, unsigned long radix) {
  char digits[72];
  int n = 0;
  // Work on the magnitude as unsigned so that the most negative value has one.
  unsigned long m = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    digits[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[m % radix];
    m /= radix;
  } while (m);
  S r(v < 0 ? "-" : "");
  while (n) {
    char c[2] = {digits[--n], 0};
    r += c;
  }
  return r;
}

}  // namespace

template <template <class> class A>
String<A> Number<A>::toString(unsigned long radix) const {
  if (radix < 2 || radix > 36) return String<A>();
  if (kind_ == kNone) return String<A>("undefined");
  if (kind_ == kInteger) return integerText<String<A>>(value_.l, radix);
  const double d = value_.d;
  if (std::isnan(d)) return String<A>("NaN");
  if (std::isinf(d)) return String<A>(d < 0 ? "-Infinity" : "Infinity");
  if (radix != 10 && std::fabs(d) < 9.0e18) return integerText<String<A>>(static_cast<long>(std::trunc(d)), radix);
  // The shortest text that reads back as the same double.
  char buf[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  return String<A>(buf);
}

template class Number<aeAllocator>;

}  // namespace _JST
