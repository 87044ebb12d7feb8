// Effect-side suites reached through the effect's reference: "PF Path Query Suite" version 1 (the paths, that
// is the masks, of the effect's layer) and "PF Effect UI Suite" version 1 (the label of the Options button).
#pragma once
#include "AE_Effect.h"

#define kPFPathQuerySuite "PF Path Query Suite"
#define kPFPathQuerySuiteVersion1 1
#define kPFEffectUISuite "PF Effect UI Suite"
#define kPFEffectUISuiteVersion1 1

typedef A_u_long PF_PathID;
enum { PF_PathID_NONE = 0 };

struct PF_PathQuerySuite1 {
  PF_Err (*PF_NumPaths)(PF_ProgPtr effect_ref, A_long* num_pathsPL);
  PF_Err (*PF_PathInfo)(PF_ProgPtr effect_ref, A_long indexL, PF_PathID* unique_idP);
};

struct PF_EffectUISuite1 {
  PF_Err (*PF_SetOptionsButtonName)(PF_ProgPtr effect_ref, const A_char* nameZ);
};
