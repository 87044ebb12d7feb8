// Hands out the bank slots of one graph's parameters, in their declaration order: each parameter gets the index
// of its first slot, or -1 when its kind of slot has run out (it then keeps its default value).
#pragma once
#include "ParameterBank.h"

class SlotAssigner {
 public:
  // aeUIControl and parameterType ids as the kernel model reads them, and the parameter's variable type.
  int assign(int aeUIControl, int parameterType, int type);

 private:
  // The next free slot of a block, handing out n consecutive slots only when all of them fit.
  int take(int& next, const ParameterBank::Block& block, int n);

  int checkbox_ = ParameterBank::kCheckboxes.first;
  int popup_ = ParameterBank::kPopups.first;
  int slider_ = ParameterBank::kSliders.first;
  int fixed_ = ParameterBank::kFixedSliders.first;
  int point_ = ParameterBank::kPoints.first;
  int angle_ = ParameterBank::kAngles.first;
  int color_ = ParameterBank::kColors.first;
};
