/*
 * Converts single host pixels among 8-bit, 16-bit and float forms, does per-channel float
 * arithmetic, and blends pixels. Each operation is built from two helpers that apply a function to
 * each channel in alpha, red, green, blue order. Conversion to integers always clips to 0..1
 * before scaling. The 8- and 16-bit blends convert to float, call PixelMixF and convert back. The
 * copy kernels find their target pixel through a bounds-checked lookup in the 8-bit world passed
 * as refcon.
 */
#include "PixelConversion.h"

#include <cmath>

namespace {

template <class Pixel, class F>
PF_PixelFloat eachToFloat(Pixel const& p, F f) {
  return PF_PixelFloat{f(p.alpha), f(p.red), f(p.green), f(p.blue)};
}

template <class F>
PF_PixelFloat eachFloat(PF_PixelFloat const& a, PF_PixelFloat const& b, F f) {
  return PF_PixelFloat{f(a.alpha, b.alpha), f(a.red, b.red), f(a.green, b.green), f(a.blue, b.blue)};
}

// A channel already clipped to 0..1, scaled and truncated. NaN fails every comparison in the clip and would reach
// the integer conversion, which is undefined for it.
template <class Channel>
Channel scaledChannel(float c, float white) {
  return std::isnan(c) ? Channel(0) : static_cast<Channel>(c * white);
}

template <class Pixel, class Channel>
Pixel fromFloat(PF_PixelFloat const* p, float white) {
  // Clipping first keeps c * white inside the channel's range: 1.0 gives 255 at 8 bits, and 0.999
  // gives 254.7, truncated to 254.
  PF_PixelFloat c = ClipPixelF(p, 1.0, 0.0);
  return Pixel{scaledChannel<Channel>(c.alpha, white), scaledChannel<Channel>(c.red, white),
               scaledChannel<Channel>(c.green, white), scaledChannel<Channel>(c.blue, white)};
}

// Where (x, y) lies in the 8-bit world, or null outside it.
PF_Pixel* pixel8At(void* refcon, A_long x, A_long y) {
  PF_EffectWorld* w = static_cast<PF_EffectWorld*>(refcon);
  if (!w || !w->data || x < 0 || y < 0 || x >= w->width || y >= w->height) return nullptr;
  // The row offset is in bytes, so it is added on a char pointer, with y widened to long before
  // the multiply; x then counts whole pixels.
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<char*>(w->data) + static_cast<long>(y) * w->rowbytes) + x;
}

}  // namespace

PF_PixelFloat Pixel8ToF(PF_Pixel const* p) {
  // The divide is done in double and then narrowed, so 255 maps to exactly 1.0 and 0 to 0.0.
  return eachToFloat(*p, [](A_u_char c) { return static_cast<float>(static_cast<float>(c) / 255.0); });
}

PF_PixelFloat Pixel16ToF(PF_Pixel16 const* p) {
  // The factor is 1/32768, so 16-bit white (32768) maps to exactly 1.0.
  return eachToFloat(*p, [](A_u_short c) { return static_cast<float>(c) * 3.0517578125e-05f; });
}

PF_Pixel PixelFTo8(PF_PixelFloat const* p) {
  return fromFloat<PF_Pixel, A_u_char>(p, 255.0f);
}

PF_Pixel16 PixelFTo16(PF_PixelFloat const* p) {
  return fromFloat<PF_Pixel16, A_u_short>(p, 32768.0f);
}

PF_PixelFloat ARGBtoBGRA(PF_PixelFloat* p) {
  return PF_PixelFloat{p->blue, p->green, p->red, p->alpha};
}

PF_PixelFloat ClipPixelF(PF_PixelFloat const* p, double max, double min) {
  if (min > max) return *p;
  return eachToFloat(*p, [max, min](float c) {
    if (c > max) return static_cast<float>(max);
    if (c < min) return static_cast<float>(min);
    return c;
  });
}

PF_PixelFloat operator*(double d, PF_PixelFloat const& p) {
  return eachToFloat(p, [d](float c) { return static_cast<float>(static_cast<double>(c) * d); });
}

PF_PixelFloat operator*(PF_PixelFloat const& a, PF_PixelFloat const& b) {
  return eachFloat(a, b, [](float x, float y) { return x * y; });
}

PF_PixelFloat operator+(PF_PixelFloat const& a, PF_PixelFloat const& b) {
  return eachFloat(a, b, [](float x, float y) { return x + y; });
}

PF_PixelFloat operator-(PF_PixelFloat const& a, PF_PixelFloat const& b) {
  return eachFloat(a, b, [](float x, float y) { return x - y; });
}

PF_PixelFloat operator!(PF_PixelFloat const& p) {
  return eachToFloat(p, [](float c) { return 1.0f - c; });
}

PF_PixelFloat PixelMixF(PF_PixelFloat const* a, PF_PixelFloat const* b, int mode) {
  PF_PixelFloat m;
  switch (mode) {
    case kPixelMixAdd: {
      PF_PixelFloat sum = *a + *b;
      // Only the sum can leave 0..1 for inputs in that range, so only this mode clips.
      m = ClipPixelF(&sum, 1.0, 0.0);
      break;
    }
    case kPixelMixScreen:
      // Screen is 1 - (1-a)(1-b): a = b = 0.5 gives 1 - 0.25 = 0.75. The alpha channel of m is
      // computed too, but it is never read.
      m = !(!*a * !*b);
      break;
    case kPixelMixMultiply:
      m = *a * *b;
      break;
    default:
      m = *a;
      break;
  }
  const float aa = a->alpha, ab = b->alpha;
  // Alpha of a over b: aa = 0.5 and ab = 0.5 give 0.5 + 0.5 * 0.5 = 0.75.
  const float alpha = aa + (1.0f - aa) * ab;
  // When both pixels are fully transparent, the colour below would divide by zero.
  if (alpha == 0.0f) return *a;
  auto colour = [&](float ca, float cm, float cb) {
    // The three weights are the areas covered by a alone, by both, and by b alone. They sum to
    // alpha, so dividing by alpha gives a weighted average of the three colours.
    return (ca * aa * (1.0f - ab) + cm * aa * ab + cb * ab * (1.0f - aa)) / alpha;
  };
  return PF_PixelFloat{alpha, colour(a->red, m.red, b->red), colour(a->green, m.green, b->green),
                       colour(a->blue, m.blue, b->blue)};
}

PF_Pixel PixelMix8(PF_Pixel const* a, PF_Pixel const* b, int mode) {
  PF_PixelFloat fa = Pixel8ToF(a), fb = Pixel8ToF(b);
  PF_PixelFloat r = PixelMixF(&fa, &fb, mode);
  return PixelFTo8(&r);
}

PF_Pixel16 PixelMix16(PF_Pixel16 const* a, PF_Pixel16 const* b, int mode) {
  PF_PixelFloat fa = Pixel16ToF(a), fb = Pixel16ToF(b);
  PF_PixelFloat r = PixelMixF(&fa, &fb, mode);
  return PixelFTo16(&r);
}

PF_Err CopyFTo8Kernel(void* refcon, A_long x, A_long y, PF_PixelFloat* in, PF_PixelFloat*) {
  // Out-of-range positions are skipped silently, and the result is still 0, so iteration
  // continues.
  if (PF_Pixel* dst = pixel8At(refcon, x, y)) *dst = PixelFTo8(in);
  return 0;
}

PF_Err Copy16To8Kernel(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16*) {
  if (PF_Pixel* dst = pixel8At(refcon, x, y)) {
    PF_PixelFloat f = Pixel16ToF(in);
    *dst = PixelFTo8(&f);
  }
  return 0;
}
