// Rendering a project item outside the effect's own render: "AEGP Render Options Suite" version 3 says what to
// render (item, time, depth, downsampling), "AEGP Render Suite" version 2 renders it into a frame receipt that is
// checked back in, and "AEGP World Suite" version 2 reads the receipt's pixel buffer.
#pragma once
#include "AE_GeneralPlug.h"

#define kAEGPRenderOptionsSuite "AEGP Render Options Suite"
#define kAEGPRenderOptionsSuiteVersion3 3
#define kAEGPRenderSuite "AEGP Render Suite"
#define kAEGPRenderSuiteVersion2 2
#define kAEGPWorldSuite "AEGP World Suite"
#define kAEGPWorldSuiteVersion2 2

typedef A_long AEGP_WorldType;
enum { AEGP_WorldType_NONE = 0, AEGP_WorldType_8 = 1, AEGP_WorldType_16 = 2, AEGP_WorldType_32 = 3 };

// Asked now and then during a render; setting *cancelPB stops it.
typedef A_Err (*AEGP_RenderSuiteCheckForCancel)(void* refcon, A_Boolean* cancelPB);

struct AEGP_RenderOptionsSuite3 {
  // New options that the caller disposes of: the item at time 0, 8 bits per channel, full resolution.
  A_Err (*AEGP_NewFromItem)(AEGP_PluginID plugin_id, AEGP_ItemH itemH, AEGP_RenderOptionsH* optionsPH);
  A_Err (*AEGP_Dispose)(AEGP_RenderOptionsH optionsH);
  A_Err (*AEGP_SetTime)(AEGP_RenderOptionsH optionsH, A_Time time);
  A_Err (*AEGP_SetWorldType)(AEGP_RenderOptionsH optionsH, AEGP_WorldType type);
  A_Err (*AEGP_SetDownsampleFactor)(AEGP_RenderOptionsH optionsH, A_short x, A_short y);
};

struct AEGP_RenderSuite2 {
  // A receipt that the caller checks in; its world lives until then.
  A_Err (*AEGP_RenderAndCheckoutFrame)(AEGP_RenderOptionsH optionsH, AEGP_RenderSuiteCheckForCancel cancel_functionP0,
                                       void* cancel_function_refconP0, AEGP_FrameReceiptH* receiptPH);
  A_Err (*AEGP_CheckinFrame)(AEGP_FrameReceiptH receiptH);
  // The receipt's world, owned by the receipt.
  A_Err (*AEGP_GetReceiptWorld)(AEGP_FrameReceiptH receiptH, AEGP_WorldH* worldPH);
};

struct AEGP_WorldSuite2 {
  A_Err (*AEGP_GetType)(AEGP_WorldH worldH, AEGP_WorldType* typeP);
  A_Err (*AEGP_GetSize)(AEGP_WorldH worldH, A_long* widthPL, A_long* heightPL);
  // An effect-world record over the same pixels, for the effect's own pixel callbacks.
  A_Err (*AEGP_FillOutPFEffectWorld)(AEGP_WorldH worldH, PF_EffectWorld* pf_worldP);
};
