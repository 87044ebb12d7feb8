// "PF iterate16 Suite" and "PF iterateFloat Suite", both version 1: the host calls a function once for every pixel
// of a 16-bit or 32-bit float world, as the utility callbacks' iterate does for 8-bit worlds. The function gets the
// pixel's absolute x and y, the source pixel and the destination pixel at the same place (null without a
// destination world); the first error it returns ends the iteration and is the result.
#pragma once
#include "AE_Effect.h"

#define kPFIterate16Suite "PF iterate16 Suite"
#define kPFIterate16SuiteVersion1 1
#define kPFIterateFloatSuite "PF iterateFloat Suite"
#define kPFIterateFloatSuiteVersion1 1

struct PF_Iterate16Suite1 {
  // progress_base and progress_final only steer the host's progress display; a null area means the whole source.
  PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                    const PF_Rect* area, void* refcon,
                    PF_Err (*pix_fn)(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out),
                    PF_EffectWorld* dst);
};

struct PF_IterateFloatSuite1 {
  PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                    const PF_Rect* area, void* refcon,
                    PF_Err (*pix_fn)(void* refcon, A_long x, A_long y, PF_PixelFloat* in, PF_PixelFloat* out),
                    PF_EffectWorld* dst);
};
