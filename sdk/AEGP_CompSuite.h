// "AEGP Comp Suite": compositions. Versions 9 and 11 answer with this one table for the calls declared here, so the
// structure serves both; it is named after the oldest layout the library relies on.
#pragma once
#include "AE_GeneralPlug.h"

#define kAEGPCompSuite "AEGP Comp Suite"
#define kAEGPCompSuiteVersion9 9
#define kAEGPCompSuiteVersion11 11

struct AEGP_CompSuite5 {
  // The project item that is the composition.
  A_Err (*AEGP_GetItemFromComp)(AEGP_CompH compH, AEGP_ItemH* itemPH);
  // A new null layer named by the UTF-8 text, lasting the given time or the composition's duration when null.
  A_Err (*AEGP_CreateNullInComp)(const A_char* utf8_nameZ, AEGP_CompH compH, const A_Time* durationPT0,
                                 AEGP_LayerH* new_null_layerPH);
  A_Err (*AEGP_GetCompWorkAreaStart)(AEGP_CompH compH, A_Time* work_area_startPT);
  A_Err (*AEGP_GetCompWorkAreaDuration)(AEGP_CompH compH, A_Time* work_area_durationPT);
};
