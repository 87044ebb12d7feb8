#include "Mipmap.h"

#include <algorithm>
#include <cmath>

#include "AEO_Base.h"
#include "ImageSampling.h"
#include "PF_IterateSuites.h"
#include "PF_WorldSuite.h"
#include "PixelConversion.h"

AEO_SUITE(PF_WorldSuite2, kPFWorldSuite, kPFWorldSuiteVersion2)
AEO_SUITE(PF_Iterate16Suite1, kPFIterate16Suite, kPFIterate16SuiteVersion1)
AEO_SUITE(PF_IterateFloatSuite1, kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1)

namespace {

// How often the smaller dimension halves before it reaches 0.
int levelCountOf(PF_LayerDef const* source) {
  if (!source || source->width <= 0 || source->height <= 0) return 0;
  int count = 0;
  for (A_long n = std::min(source->width, source->height); n > 0; n >>= 1) ++count;
  return count;
}

// The source's depth as the host tells it. One it cannot tell is taken for 8 bits: the host's copy then refuses a
// source it cannot take, so the mipmap is left without levels rather than with wrong ones.
PF_PixelFormat formatOf(PF_InData* in, PF_LayerDef* source) {
  PF_PixelFormat format = PF_PixelFormat_ARGB32;
  if (AEO::callOnce(*in->pica_basicP, &PF_WorldSuite2::PF_GetPixelFormat, source, &format))
    format = PF_PixelFormat_ARGB32;
  return format;
}

// The source's pixels at 8 bits in a world of its own size. The host's copy keeps to one depth, so 16-bit and
// float pixels go through the library's pixel conversion, as an item's deep render does.
PF_Err copyTo8(PF_InData* in, PF_LayerDef* source, PF_PixelFormat format, PF_LayerDef* level) {
  // The conversion writes into the level it is given and leaves the iteration's own destination alone.
  switch (format) {
    case PF_PixelFormat_ARGB64:
      return AEO::callOnce(*in->pica_basicP, &PF_Iterate16Suite1::iterate, in, 0, source->height, source, nullptr,
                           level, Copy16To8Kernel, source);
    case PF_PixelFormat_ARGB128:
      return AEO::callOnce(*in->pica_basicP, &PF_IterateFloatSuite1::iterate, in, 0, source->height, source,
                           nullptr, level, CopyFTo8Kernel, source);
    default: return in->utils->copy(in->effect_ref, source, level, nullptr, nullptr);
  }
}

}  // namespace

Mipmap::Mipmap(PF_InData* in, PF_LayerDef* source) : in_data(in), levels(in) {
  const int wanted = levelCountOf(source);
  if (!wanted || levels.alloc(wanted)) return;
  PF_UtilCallbacks* utils = in_data->utils;
  const PF_PixelFormat format = formatOf(in_data, source);
  const bool deep = format == PF_PixelFormat_ARGB64 || format == PF_PixelFormat_ARGB128;
  for (int i = 0; i < wanted; ++i) {
    PF_LayerDef* level = levels.GetP(i);
    if (utils->new_world(in_data->effect_ref, source->width >> i, source->height >> i, 0, level)) break;
    // Level 0 of a deep source is the source at 8 bits, pixel for pixel, so the host scales the smaller levels
    // from it as it would from an 8-bit source.
    const PF_Err err = deep && i > 0 ? utils->copy(in_data->effect_ref, levels.GetP(0), level, nullptr, nullptr)
                                     : copyTo8(in_data, source, format, level);
    if (err) {
      utils->dispose_world(in_data->effect_ref, level);
      break;
    }
    levelCount = i + 1;
  }
}

Mipmap::~Mipmap() {
  for (int i = 0; i < levelCount; ++i) in_data->utils->dispose_world(in_data->effect_ref, levels.GetP(i));
}

PF_LayerDef* Mipmap::WorldLevel(int i) const { return i >= 0 && i < levelCount ? levels.GetP(i) : nullptr; }

PF_Pixel Mipmap::Bilinear(double u, double v, int level) const {
  PF_Pixel out{};
  if (PF_LayerDef* world = WorldLevel(level)) ::Bilinear(world, u * world->width, v * world->height, &out);
  return out;
}

PF_Pixel Mipmap::Trilinear(double u, double v, int level, double t) const {
  if (levelCount == 0) return PF_Pixel{};
  t = t > 1.0 ? 1.0 : (t >= 0.0 ? t : 0.0);
  if (level < 0) return Bilinear(u, v, 0);
  if (level >= levelCount - 1) return Bilinear(u, v, levelCount - 1);
  const PF_Pixel p0 = Bilinear(u, v, level), p1 = Bilinear(u, v, level + 1);
  const PF_PixelFloat mixed = (1.0 - t) * Pixel8ToF(&p0) + t * Pixel8ToF(&p1);
  return PixelFTo8(&mixed);
}

PF_Pixel Mipmap::Trilinear(double u, double v, double scale) const {
  if (!(scale > 0.0)) return Trilinear(u, v, 0, 0.0);
  const double d = std::log(scale) / std::log(2.0);
  // Past the last level (an infinite scale included) the last level is all there is.
  if (!(d < levelCount)) return Trilinear(u, v, levelCount, 0.0);
  const double level = std::floor(d);
  return Trilinear(u, v, int(level), d - level);
}
