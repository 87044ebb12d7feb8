/*
 * Builds a synthetic picture in a float Image: seven bars over a horizontal ramp, a checker in the
 * top-left corner, then a disc blended toward orange at the centre, painted in that order so each
 * later layer overwrites or blends over the earlier ones.
 */
#include "TestPattern.h"

#include <cmath>

namespace tsyhost {

Image makeTestPattern(int width, int height) {
  static const float kBars[7][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}};
  Image img;
  // Non-positive sizes become 1, so the image is never empty.
  img.width = width > 0 ? width : 1;
  img.height = height > 0 ? height : 1;
  // Every channel starts at 1.0; only the first three are painted below, so the fourth keeps 1.0.
  img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 1.0f);
  const float cx = img.width * 0.5f, cy = img.height * 0.5f;
  const float radius = 0.3f * (img.width < img.height ? img.width : img.height);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      float* p = img.at(x, y);
      if (y < img.height * 2 / 3) {
        // x*7/width stays in 0..6: at width 256, x 255 gives 1785/256 = 6.
        const float* bar = kBars[x * 7 / img.width];
        for (int c = 0; c < 3; ++c) p[c] = 0.75f * bar[c];
      } else {
        const float ramp = static_cast<float>(x) / (img.width > 1 ? img.width - 1 : 1);
        for (int c = 0; c < 3; ++c) p[c] = ramp;
      }
      if (x < img.width / 8 && y < img.height / 6) {
        const float v = ((x / 4 + y / 4) % 2) ? 1.0f : 0.0f;
        for (int c = 0; c < 3; ++c) p[c] = v;
      }
      const float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
      if (d < radius) {
        // The blend weight is 1 at the centre and falls linearly to 0 at the rim.
        const float t = 1.0f - d / radius;
        p[0] = p[0] * (1 - t) + 1.0f * t;
        p[1] = p[1] * (1 - t) + 0.6f * t;
        p[2] = p[2] * (1 - t) + 0.1f * t;
      }
    }
  }
  return img;
}

}  // namespace tsyhost
