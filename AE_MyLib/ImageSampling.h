// Host worlds read at fractional positions: nearest-neighbour and bilinear samples of 8-bit, 16-bit and float
// worlds. Positions are in pixels of the world with pixel (i, j) exactly at (i, j). Beyond the image a bilinear
// sample fades to transparent over one pixel while keeping the colour of the nearest pixels.
//
// A world without pixels, or whose rows hold fewer pixels than its width, samples as zeros rather than being read
// outside its buffer.
#pragma once
#include <cmath>
#include <cstddef>

#include "AE_Effect.h"
#include "PixelConversion.h"

namespace imageSampling {

// Pixel (i, j) of a world of T pixels; rows are rowbytes apart, taken in whole pixels.
template <class T>
T const& pixelAt(PF_LayerDef const* world, A_long i, A_long j) {
  const std::ptrdiff_t rowPixels = world->rowbytes / A_long(sizeof(T));
  return reinterpret_cast<T const*>(world->data)[j * rowPixels + i];
}

template <class T>
bool readable(PF_LayerDef const* world) {
  return world && world->data && world->width > 0 && world->height > 0 &&
         world->rowbytes / A_long(sizeof(T)) >= world->width;
}

// floor(v) when it lies in -1 .. last, else false (NaN and far positions included).
inline bool cellOf(double v, A_long last, A_long* cell) {
  const double f = std::floor(v);
  if (!(f >= -1.0 && f <= double(last))) return false;
  *cell = A_long(f);
  return true;
}

}  // namespace imageSampling

// The pixel under (x, y), unchanged; outside the image (NaN included) a pixel of zeros. Always 0.
template <class T>
int NearestNeighbor(PF_LayerDef* world, double x, double y, T* out) {
  *out = T{};
  if (!imageSampling::readable<T>(world)) return 0;
  if (x >= 0 && x < world->width && y >= 0 && y < world->height)
    *out = imageSampling::pixelAt<T>(world, A_long(x), A_long(y));
  return 0;
}

// The bilinear sample at (x, y), worked out on float pixels and converted back to T. Always 0.
template <class T>
int Bilinear(PF_LayerDef* world, double x, double y, T* out) {
  using imageSampling::cellOf;
  PF_PixelFloat s{};
  A_long x0 = 0, y0 = 0;
  if (imageSampling::readable<T>(world) && cellOf(x, world->width - 1, &x0) && cellOf(y, world->height - 1, &y0)) {
    const A_long W = world->width, H = world->height;
    const float fx = float(x - x0), fy = float(y - y0);
    auto P = [&](A_long i, A_long j) { return toPixelF<T>(&imageSampling::pixelAt<T>(world, i, j)); };
    const bool insideX = x0 <= W - 2 && x0 >= 0, insideY = y0 <= H - 2 && y0 >= 0;
    // Across the edge only alpha fades, by the weight of the side that lies inside.
    const float alphaX = x0 < 0 ? fx : 1 - fx, alphaY = y0 < 0 ? fy : 1 - fy;
    const A_long edgeX = x0 < 0 ? 0 : W - 1, edgeY = y0 < 0 ? 0 : H - 1;
    if (insideX && insideY) {
      s = (1 - fx) * (1 - fy) * P(x0, y0);
      s = s + (1 - fx) * fy * P(x0, y0 + 1);
      s = s + fx * (1 - fy) * P(x0 + 1, y0);
      s = s + fx * fy * P(x0 + 1, y0 + 1);
    } else if (insideY) {
      s = fy * P(edgeX, y0 + 1) + (1 - fy) * P(edgeX, y0);
      s.alpha *= alphaX;
    } else if (insideX) {
      s = fx * P(x0 + 1, edgeY) + (1 - fx) * P(x0, edgeY);
      s.alpha *= alphaY;
    } else {
      s = P(edgeX, edgeY);
      s.alpha *= alphaX * alphaY;
    }
  }
  *out = fromPixelF<T>(&s);
  return 0;
}
