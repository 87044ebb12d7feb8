// "PF Param Utils Suite" version 1: changes how a parameter of this effect instance looks (name, ranges, defaults,
// popup choices) after parameter set-up has fixed the list. The host copies what it needs from the definition
// before the call returns.
#pragma once
#include "AE_Effect.h"

#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFParamUtilsSuiteVersion1 1

struct PF_ParamUtilsSuite1 {
  PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const PF_ParamDef* defP);
};
