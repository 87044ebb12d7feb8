// "PF World Suite" version 2: pixel buffers of the three depths and the question of which depth a buffer has.
#pragma once
#include "AE_Effect.h"

#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion2 2

struct PF_WorldSuite2 {
  PF_Err (*PF_NewWorld)(PF_ProgPtr effect_ref, A_long widthL, A_long heightL, PF_Boolean clear_pixB,
                        PF_PixelFormat pixel_format, PF_EffectWorld* worldP);
  PF_Err (*PF_DisposeWorld)(PF_ProgPtr effect_ref, PF_EffectWorld* worldP);
  PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* worldP, PF_PixelFormat* pixel_formatP);
};
