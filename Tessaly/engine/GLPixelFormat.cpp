/*
 * Translates pbImage descriptions into OpenGL storage and client formats, clips an image to a
 * texture area, and sets pixel-transfer scales. A transfer first takes clientFormatFor, then
 * clipToArea with the bytesPerPixel found there.
 */
#include "GLPixelFormat.h"

#include <algorithm>

// Channel size 3 is handled as 16-bit here as in clientFormatFor. Any other size, 0 included, gets
// 8-bit storage.
GLTextureStorage textureStorageFor(uint32_t channelSize) {
  switch (channelSize) {
    case 2:
    case 3:
      return {GL_RGBA16, GL_UNSIGNED_SHORT};
    case 4:
      return {GL_RGBA32F_ARB, GL_FLOAT};
    default:
      return {GL_RGBA8, GL_UNSIGNED_BYTE};
  }
}

bool clientFormatFor(const pbImage& image, GLClientFormat& out) {
  uint32_t channelBytes = 0;
  switch (image.channelSize) {
    case 1:
      out.type = GL_UNSIGNED_BYTE;
      channelBytes = 1;
      break;
    case 2:
    case 3:
      out.type = GL_UNSIGNED_SHORT;
      channelBytes = 2;
      break;
    case 4:
      out.type = GL_FLOAT;
      channelBytes = 4;
      break;
    default:
      return false;
  }
  switch (image.channelCount) {
    case 1:
      out.format = GL_RED;
      break;
    case 3:
      out.format = GL_RGB;
      break;
    case 4:
      out.format = GL_RGBA;
      break;
    default:
      return false;
  }
  // rowLength counts pixels. A row equal to the width or longer, padded, is accepted.
  if (image.rowLength < image.width) return false;
  out.bytesPerPixel = channelBytes * image.channelCount;
  // Only host 16-bit (size 2) is scaled. Size 3 travels as unsigned short without a scale.
  out.scale16 = image.channelSize == 2;
  return true;
}

GLPixelRect clipToArea(const pbImage& image, int32_t areaWidth, int32_t areaHeight, uint32_t bytesPerPixel) {
  GLPixelRect r;
  if (!image.data) return r;
  const int64_t left = std::max<int64_t>(image.originX, 0);
  const int64_t top = std::max<int64_t>(image.originY, 0);
  // The sums are done in 64 bits, so a large origin plus width cannot wrap before the clamp.
  const int64_t right = std::min<int64_t>(int64_t{image.originX} + image.width, areaWidth);
  const int64_t bottom = std::min<int64_t>(int64_t{image.originY} + image.height, areaHeight);
  if (right <= left || bottom <= top) return r;
  r.x = static_cast<int32_t>(left);
  r.y = static_cast<int32_t>(top);
  r.width = static_cast<int32_t>(right - left);
  r.height = static_cast<int32_t>(bottom - top);
  // Origin (-2, -3), rowLength 100, 4 bytes per pixel: left and top are 0, and the skip is 3 * 100
  // + 2 = 302 pixels, or 1208 bytes into the buffer.
  const int64_t skipPixels = (top - image.originY) * int64_t{image.rowLength} + (left - image.originX);
  r.data = static_cast<char*>(image.data) + skipPixels * bytesPerPixel;
  return r;
}

void setPixelTransferScale(float scale) {
  glPixelTransferf(GL_RED_SCALE, scale);
  glPixelTransferf(GL_GREEN_SCALE, scale);
  glPixelTransferf(GL_BLUE_SCALE, scale);
  glPixelTransferf(GL_ALPHA_SCALE, scale);
}
