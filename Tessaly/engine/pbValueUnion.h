// One parameter value (default, minimum, maximum or current): 16 four-byte slots.
#pragma once
#include <cstdint>

union pbValueUnion {
  int32_t i[16] = {};  // int types
  float f[16];         // float, matrix and pixel types; matrices in the order their values are written
  uint8_t b[16];       // bool types: component k is byte k (1 or 0), not slot k
};

static_assert(sizeof(pbValueUnion) == 64, "a value is sixteen four-byte slots");
