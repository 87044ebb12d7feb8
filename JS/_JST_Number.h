// A script-style number: no value, an integer or a floating-point value.
#pragma once
#include "_JST_Object.h"
#include "_JST_String.h"

namespace _JST {

template <template <class> class Alloc>
class Number : public Object<Alloc> {
 public:
  enum Kind { kNone = 0, kInteger = 1, kFloat = 2 };
  union _Number {
    long l;
    double d;
  };

  Number() : kind_(kNone) { value_.d = 0; }
  Number(long v) : kind_(kInteger) { value_.l = v; }
  Number(double v) : kind_(kFloat) { value_.d = v; }

  int getType() const override { return kNumber; }
  int kind() const { return kind_; }

  // Radix 10 or 16 (integers also take any radix from 2 to 36). A float in radix 16 shows its integral part;
  // no value reads "undefined", and an unsupported radix gives the empty text.
  String<Alloc> toString(unsigned long radix = 10) const;

 private:
  int kind_;
  _Number value_;
};

}  // namespace _JST
