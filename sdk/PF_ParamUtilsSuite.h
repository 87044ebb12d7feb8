// "PF Param Utils Suite" version 1: changes how a parameter of this effect instance looks (name, ranges, defaults,
// popup choices) after parameter set-up has fixed the list, and reads a parameter's keyframes. The host copies what
// it needs from the definition before the call returns.
#pragma once
#include "AE_Effect.h"

#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFParamUtilsSuiteVersion1 1

typedef A_long PF_KeyIndex;

// Key times are in time_scale units of the effect's layer.
struct PF_ParamUtilsSuite1 {
  PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const PF_ParamDef* defP);
  PF_Err (*PF_GetKeyframeCount)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_KeyIndex* key_countP);
  // The parameter with the value of one of its keyframes; it stays out until PF_CheckinKeyframe gives it back.
  // The time outputs may be null.
  PF_Err (*PF_CheckoutKeyframe)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_KeyIndex key_index,
                                A_long* key_timeP0, A_u_long* key_timescaleP0, PF_ParamDef* paramP);
  PF_Err (*PF_CheckinKeyframe)(PF_ProgPtr effect_ref, PF_ParamDef* paramP);
  PF_Err (*PF_KeyIndexToTime)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_KeyIndex key_index, A_long* key_timeP,
                              A_u_long* key_timescaleP);
};
