// A test picture made from nothing: colour bars over a grey ramp with a checker corner and a soft disc, so every
// example effect shows something recognisable without a photograph in the repository.
#pragma once
#include "ImageFile.h"

namespace tsyhost {

Image makeTestPattern(int width, int height);

}  // namespace tsyhost
