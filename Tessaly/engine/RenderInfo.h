// The description of one frame: render size and pixel format, downsampling, and the images image nodes may show.
#pragma once
#include "pbImage.h"

struct RenderInfo {
  pbImage output;  // width and height are the render size; channel size and count the format of every node
  float downsamplingX = 1.0f;
  float downsamplingY = 1.0f;
  pbImage inputs[4];  // matched to image nodes by layer index

  // Sets the frame's uniforms of the runtime library in `program` (which must be in use).
  void upload(unsigned program) const;
};
