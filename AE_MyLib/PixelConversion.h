// Single host pixels between the three channel depths (8 bits; 16 bits with white at 32768; float with white at
// 1.0), per-channel arithmetic on float pixels, and blending. Channels stay in the host's order alpha, red, green,
// blue; only the blends treat channel 0 as alpha.
#pragma once
#include "AE_Effect.h"

PF_PixelFloat Pixel8ToF(PF_Pixel const* p);
PF_PixelFloat Pixel16ToF(PF_Pixel16 const* p);
// Clipped to 0..1 first, then truncated toward zero; a NaN channel becomes 0.
PF_Pixel PixelFTo8(PF_PixelFloat const* p);
PF_Pixel16 PixelFTo16(PF_PixelFloat const* p);

// The float form of any host pixel, and back; the float type converts to itself unchanged.
template <class Pixel>
PF_PixelFloat toPixelF(Pixel const* p);
template <class Pixel>
Pixel fromPixelF(PF_PixelFloat const* p);

template <>
inline PF_PixelFloat toPixelF<PF_Pixel>(PF_Pixel const* p) {
  return Pixel8ToF(p);
}
template <>
inline PF_PixelFloat toPixelF<PF_Pixel16>(PF_Pixel16 const* p) {
  return Pixel16ToF(p);
}
template <>
inline PF_PixelFloat toPixelF<PF_PixelFloat>(PF_PixelFloat const* p) {
  return *p;
}
template <>
inline PF_Pixel fromPixelF<PF_Pixel>(PF_PixelFloat const* p) {
  return PixelFTo8(p);
}
template <>
inline PF_Pixel16 fromPixelF<PF_Pixel16>(PF_PixelFloat const* p) {
  return PixelFTo16(p);
}
template <>
inline PF_PixelFloat fromPixelF<PF_PixelFloat>(PF_PixelFloat const* p) {
  return *p;
}

// The channels in reverse order; the argument is left as it is.
PF_PixelFloat ARGBtoBGRA(PF_PixelFloat* p);

// Each channel limited to min..max (NaN passes through); a range with min above max leaves the pixel as it is.
PF_PixelFloat ClipPixelF(PF_PixelFloat const* p, double max, double min);

// Channel by channel. The scale is applied in double and rounded back; the others work in float.
PF_PixelFloat operator*(double d, PF_PixelFloat const& p);
PF_PixelFloat operator*(PF_PixelFloat const& a, PF_PixelFloat const& b);
PF_PixelFloat operator+(PF_PixelFloat const& a, PF_PixelFloat const& b);
PF_PixelFloat operator-(PF_PixelFloat const& a, PF_PixelFloat const& b);
// 1 minus each channel.
PF_PixelFloat operator!(PF_PixelFloat const& p);

// Blend modes of PixelMixF. A mode outside them blends as kPixelMixNormal.
enum { kPixelMixNormal = 1, kPixelMixAdd = 2, kPixelMixScreen = 3, kPixelMixMultiply = 4 };

// a over b: the blend value of the mode where both are covered, each pixel's own colour where only it is, and the
// upper pixel unchanged where neither is. The 8- and 16-bit forms work in float and convert the result back.
PF_PixelFloat PixelMixF(PF_PixelFloat const* a, PF_PixelFloat const* b, int mode);
PF_Pixel PixelMix8(PF_Pixel const* a, PF_Pixel const* b, int mode);
PF_Pixel16 PixelMix16(PF_Pixel16 const* a, PF_Pixel16 const* b, int mode);

// Pixel-iteration callbacks of the host's float and 16-bit iterate suites: each writes its input pixel, at 8 bits,
// to pixel (x, y) of the 8-bit world passed as refcon, and leaves `out` alone. A position outside that world
// writes nothing. They always return 0.
PF_Err CopyFTo8Kernel(void* refcon, A_long x, A_long y, PF_PixelFloat* in, PF_PixelFloat* out);
PF_Err Copy16To8Kernel(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out);
