// "AEGP Keyframe Suite" version 4: the keyframes of a stream, one at a time or added as a batch.
#pragma once
#include "AEGP_StreamSuite.h"

#define kAEGPKeyframeSuite "AEGP Keyframe Suite"
#define kAEGPKeyframeSuiteVersion4 4

typedef A_long AEGP_KeyframeFlags;
enum {
  AEGP_KeyframeFlag_NONE = 0,
  AEGP_KeyframeFlag_TEMPORAL_CONTINUOUS = 1L << 0,
  AEGP_KeyframeFlag_TEMPORAL_AUTOBEZIER = 1L << 1,
  AEGP_KeyframeFlag_SPATIAL_CONTINUOUS = 1L << 2,
  AEGP_KeyframeFlag_SPATIAL_AUTOBEZIER = 1L << 3,
  AEGP_KeyframeFlag_ROVING = 1L << 4
};

typedef A_long AEGP_KeyframeInterpolationType;
enum {
  AEGP_KeyInterp_NONE = 0,
  AEGP_KeyInterp_LINEAR = 1,
  AEGP_KeyInterp_BEZIER = 2,
  AEGP_KeyInterp_HOLD = 3
};

struct AEGP_KeyframeSuite4 {
  A_Err (*AEGP_GetStreamNumKFs)(AEGP_StreamRefH streamH, A_long* num_kfsPL);
  A_Err (*AEGP_GetKeyframeTime)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index, AEGP_LTimeMode time_mode,
                                A_Time* timePT);
  A_Err (*AEGP_InsertKeyframe)(AEGP_StreamRefH streamH, AEGP_LTimeMode time_mode, const A_Time* timePT,
                               AEGP_KeyframeIndex* key_indexP);
  A_Err (*AEGP_DeleteKeyframe)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index);
  A_Err (*AEGP_GetNewKeyframeValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH,
                                    AEGP_KeyframeIndex key_index, AEGP_StreamValue2* valueP);
  A_Err (*AEGP_SetKeyframeValue)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index,
                                 const AEGP_StreamValue2* valueP);
  // How many numbers one value of the stream holds (3 for a 3-D position, 1 for opacity, 0 for a marker).
  A_Err (*AEGP_GetStreamValueDimensionality)(AEGP_StreamRefH streamH, A_short* value_dimPS);
  A_Err (*AEGP_GetKeyframeFlags)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index, AEGP_KeyframeFlags* flagsP);
  A_Err (*AEGP_SetKeyframeFlag)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index, AEGP_KeyframeFlags flag,
                                A_Boolean valueB);
  // Either out-value may be null.
  A_Err (*AEGP_GetKeyframeInterpolation)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index,
                                         AEGP_KeyframeInterpolationType* in_interpP0,
                                         AEGP_KeyframeInterpolationType* out_interpP0);
  A_Err (*AEGP_SetKeyframeInterpolation)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index,
                                         AEGP_KeyframeInterpolationType in_interp,
                                         AEGP_KeyframeInterpolationType out_interp);
  A_Err (*AEGP_StartAddKeyframes)(AEGP_StreamRefH streamH, AEGP_AddKeyframesInfoH* akPH);
  A_Err (*AEGP_AddKeyframes)(AEGP_AddKeyframesInfoH akH, AEGP_LTimeMode time_mode, const A_Time* timePT,
                             A_long* indexPL);
  A_Err (*AEGP_SetAddKeyframe)(AEGP_AddKeyframesInfoH akH, A_long indexL, const AEGP_StreamValue2* valueP);
  // Ends the batch, adding its keyframes when addB is true and dropping them otherwise; the batch is gone after.
  A_Err (*AEGP_EndAddKeyframes)(A_Boolean addB, AEGP_AddKeyframesInfoH akH);
};
