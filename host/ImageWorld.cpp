/*
 * Copies pixels between an Image of straight red, green, blue, alpha floats and a host world at a
 * chosen depth, one pixel at a time through Worlds::set and Worlds::get.
 */
#include "ImageWorld.h"

namespace tsyhost {

PF_EffectWorld* worldFromImage(Worlds& worlds, const Image& image, Depth depth) {
  PF_EffectWorld* w = worlds.create(image.width, image.height, depth);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const float* p = image.at(x, y);
      // Pixel takes alpha first, so the image's fourth float leads.
      Worlds::set(*w, depth, x, y, Pixel{p[3], p[0], p[1], p[2]});
    }
  return w;
}

Image imageFromWorld(const PF_EffectWorld& world, Depth depth) {
  Image image;
  image.width = world.width;
  image.height = world.height;
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Pixel p = Worlds::get(world, depth, x, y);
      float* q = image.at(x, y);
      q[0] = p.r;
      q[1] = p.g;
      q[2] = p.b;
      q[3] = p.a;
    }
  return image;
}

}  // namespace tsyhost
