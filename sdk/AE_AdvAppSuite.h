// The host's advanced application suite, of which the plug-in uses the Info panel.
#pragma once
#include "AE_Effect.h"

#define kPFAdvAppSuite "PF AE Adv App Suite"
#define kPFAdvAppSuiteVersion1 1

struct PF_AdvAppSuite1 {
  PF_Err (*PF_SetProjectDirty)(void);
  PF_Err (*PF_SaveProject)(void);
  PF_Err (*PF_SaveBackgroundState)(void);
  PF_Err (*PF_ForceForeground)(void);
  PF_Err (*PF_RestoreBackgroundState)(void);
  PF_Err (*PF_RefreshAllWindows)(void);
  // Null lines are left out; an empty line is shown empty.
  PF_Err (*PF_InfoDrawText)(const A_char* line1Z0, const A_char* line2Z0);
  PF_Err (*PF_InfoDrawColor)(PF_Pixel color);
  PF_Err (*PF_InfoDrawText3)(const A_char* line1Z0, const A_char* line2Z0, const A_char* line3Z0);
  PF_Err (*PF_InfoDrawText3Plus)(const A_char* line1Z0, const A_char* line2_jrZ0, const A_char* line2_jlZ0,
                                 const A_char* line3_jrZ0, const A_char* line3_jlZ0);
  PF_Err (*PF_AppendInfoText)(const A_char* appendZ0);
};
