// The output of a render node: one texture and the frame buffer that draws into it.
//
// The texture is one pixel while no frame is drawn and the render size while one is, so large textures live only
// for the span of a frame. Samples outside it read transparent black (border clamping with OpenGL's initial border
// colour).
#pragma once
#include <cstdint>

#include "GLHeaders.h"
#include "pbImage.h"

struct GLRenderTarget {
  GLuint frameBuffer = 0;
  GLuint texture = 0;
  int32_t width = 0;  // the texture's current size
  int32_t height = 0;

  // Creates the one-pixel texture and its frame buffer; `destroy` deletes both.
  void create();
  void destroy();

  // Re-specifies the texture at width x height without data; its contents are undefined until cleared or drawn.
  void resize(GLenum internalFormat, int32_t w, int32_t h, GLenum format, GLenum type);
  void shrink() { resize(GL_RGBA8, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE); }
  // Clears the texture to transparent black through the frame buffer; leaves no program and frame buffer 0 bound.
  void clearToTransparent() const;

  // Reads a rectangle of the texture through the frame buffer. With scale16 the values are halved on the way
  // out (full-range 16-bit to host 16-bit). Leaves no program, frame buffer 0 and all scales 1.
  void readPixels(int x, int y, int w, int h, int rowLength, GLenum format, GLenum type, void* data,
                  bool scale16) const;
  // Reads the texture into `image` in the host's channel order and scaling: the part at the image's origin that
  // lies inside the texture goes to the matching place in the buffer; nothing else is written. False when the
  // image's format is refused.
  bool readImage(pbImage& image) const;
};

// A new texture, bound, that samples linearly and reads transparent black outside itself. It has no storage yet.
GLuint createSampledTexture();

// Draws one polygon over a w x h target with the program in use, as a kernel node draws its pass: no depth test,
// blending or lighting, the viewport over the whole target and a projection of its pixels, opaque white as the
// colour. The first draw with a program is where some drivers generate its code.
void drawPass(int32_t w, int32_t h);

// Binds `texture` to texture unit `unit` and points the sampler `name` of `program` (in use) at that unit.
// Leaves unit 0 active.
void bindTextureToUnit(GLuint program, char const* name, int unit, GLuint texture);
