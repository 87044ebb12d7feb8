#include "Mipmap.h"

#include <algorithm>
#include <cmath>

#include "ImageSampling.h"
#include "PixelConversion.h"

namespace {

// How often the smaller dimension halves before it reaches 0.
int levelCountOf(PF_LayerDef const* source) {
  if (!source || source->width <= 0 || source->height <= 0) return 0;
  int count = 0;
  for (A_long n = std::min(source->width, source->height); n > 0; n >>= 1) ++count;
  return count;
}

}  // namespace

Mipmap::Mipmap(PF_InData* in, PF_LayerDef* source) : in_data(in), levels(in) {
  const int wanted = levelCountOf(source);
  if (!wanted || levels.alloc(wanted)) return;
  PF_UtilCallbacks* utils = in_data->utils;
  for (int i = 0; i < wanted; ++i) {
    PF_LayerDef* level = levels.GetP(i);
    if (utils->new_world(in_data->effect_ref, source->width >> i, source->height >> i, 0, level)) break;
    levelCount = i + 1;
    utils->copy(in_data->effect_ref, source, level, nullptr, nullptr);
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
