// The shape of a value as the compiler's operations see it: a scalar, a vector, a matrix, or an array of them.
#pragma once
#include <cstdint>

struct ShaderShape {
  uint8_t rows = 0;     // components of a vector, or of a matrix's column; 0 for a shape that is not known
  uint8_t columns = 1;  // more than 1 for a matrix
  bool array = false;   // an array of values of this shape
  uint16_t structure = 0;  // a structure's, by its number (from 1, in the order of the definitions); 0 for none

  bool known() const { return rows != 0; }
  bool matrix() const { return columns > 1; }
  // What one operation on it applies to: a shape not known counts as the widest vector.
  int64_t components() const { return known() ? int64_t(rows) * columns : 4; }
  static ShaderShape scalar() { return vector(1); }
  static ShaderShape vector(uint8_t rows) {
    ShaderShape s;
    s.rows = rows;
    return s;
  }
};
