// Moving pictures between image files and the host's pixel buffers at 8, 16 and 32 bits per channel.
#pragma once
#include "ImageFile.h"
#include "Worlds.h"

namespace tsyhost {

// A new world of the image's size at that depth holding the image's pixels.
PF_EffectWorld* worldFromImage(Worlds& worlds, const Image& image, Depth depth);
Image imageFromWorld(const PF_EffectWorld& world, Depth depth);

}  // namespace tsyhost
