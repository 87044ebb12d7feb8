// How the host's pixel buffers map onto OpenGL formats, and which part of a buffer lies inside a texture.
//
// Host pixels are stored alpha, red, green, blue; they travel through OpenGL as GL_RGBA unchanged and the shaders
// reorder them (the channel order of the graph). 16-bit host pixels count white as 32768, so they cross into and
// out of 16-bit textures with a pixel-transfer scale of 2 and 1/2.
#pragma once
#include <cstdint>

#include "GLHeaders.h"
#include "pbImage.h"

// Texture storage of a node's output for a channel size: 8-bit, 16-bit (sizes 2 and 3) or 32-bit float.
struct GLTextureStorage {
  GLenum internalFormat;
  GLenum type;
};
GLTextureStorage textureStorageFor(uint32_t channelSize);

// The client side of an upload or a read-back of `image`.
struct GLClientFormat {
  GLenum format = 0;
  GLenum type = 0;
  uint32_t bytesPerPixel = 0;
  bool scale16 = false;  // host 16-bit (white 32768) against a full-range 16-bit texture
};
// False for buffers that OpenGL could only read or write past their end: channel counts other than 1, 3 and 4,
// channel sizes other than 1 to 4, and rows shorter than the image.
bool clientFormatFor(const pbImage& image, GLClientFormat& out);

// The part of `image` that lies inside an area of areaWidth x areaHeight pixels: its position in the area and the
// address of its first pixel in the image's buffer. Empty (width or height 0) when nothing overlaps or there are
// no pixels. Origins may be negative or far outside: the arithmetic is signed and wide, nothing wraps.
struct GLPixelRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  void* data = nullptr;
  bool empty() const { return width <= 0 || height <= 0 || !data; }
};
GLPixelRect clipToArea(const pbImage& image, int32_t areaWidth, int32_t areaHeight, uint32_t bytesPerPixel);

// Sets the red, green, blue and alpha pixel-transfer scales.
void setPixelTransferScale(float scale);
