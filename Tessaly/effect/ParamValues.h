// The values a kernel parameter receives in one frame, read from the bank slots it covers.
#pragma once
#include "AE_Effect.h"
#include "pbParameter.h"
#include "pbValueUnion.h"

namespace ParamValues {

// Where the current slot definitions come from (the host's parameter checkout in a render).
class SlotSource {
 public:
  virtual ~SlotSource() = default;
  // The definition of bank slot `index` with its value at the frame's time; null when it cannot be read.
  virtual const PF_ParamDef* slot(int index) = 0;
};

// A host ratio as a float; a zero numerator or denominator counts as 1, so no value is ever divided by zero.
float ratio(A_long num, A_u_long den);

// The 16 value slots of the parameter whose run starts at bank index `first`, read through `source`; points are
// divided by the frame's downsampling (dx, dy) so the kernel sees full-resolution layer pixels.
pbValueUnion currentValue(const pbParameter& p, int first, SlotSource& source, float dx, float dy);

}  // namespace ParamValues
