// One image as the render graph sees it: a layer's pixels placed inside the render area, or the render itself.
#pragma once
#include <cstdint>

struct pbImage {
  int32_t layerIndex = -1;     // the effect's layer parameter that supplies the image; -1 for none
  float pixelAspect = 1.0f;    // width over height of one pixel
  uint32_t channelSize = 0;    // bytes per channel: 1, 2 (16-bit, white 32768) or 4 (float)
  uint32_t channelCount = 0;   // channels per pixel
  int32_t originX = 0;         // position of the first pixel within the render area
  int32_t originY = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rowLength = 0;      // pixels from one row to the next in memory
  void* data = nullptr;        // first pixel; may be null

  // The pixel data is not part of validity: a layer parameter without pixels still describes its size.
  bool isValid() const {
    return layerIndex >= 0 && channelSize != 0 && channelCount != 0 && width != 0 && height != 0 && rowLength != 0;
  }
};
