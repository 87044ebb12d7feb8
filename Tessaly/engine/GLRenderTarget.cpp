/*
 * Manages a render node's texture and frame buffer and two drawing helpers. create pairs a
 * one-pixel texture with a frame buffer, resize sizes the texture for a frame, and shrink returns
 * it to one pixel. clearToTransparent and readPixels go through the frame buffer and leave frame
 * buffer 0 bound. Every function issues GL calls directly, so the plug-in's context must be
 * current and the EXT frame-buffer entry points loaded.
 */
#include "GLRenderTarget.h"

#include "GLPixelFormat.h"

GLuint createSampledTexture() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  return texture;
}

void GLRenderTarget::create() {
  texture = createSampledTexture();
  // The texture gets storage before it is attached, so the attachment has an image from the start.
  shrink();
  glGenFramebuffersEXT(1, &frameBuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void GLRenderTarget::destroy() {
  // The zero checks let destroy run twice or before create. Width and height go back to 0.
  if (texture) glDeleteTextures(1, &texture);
  if (frameBuffer) glDeleteFramebuffersEXT(1, &frameBuffer);
  texture = frameBuffer = 0;
  width = height = 0;
}

void GLRenderTarget::resize(GLenum internalFormat, int32_t w, int32_t h, GLenum format, GLenum type) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, type, nullptr);
  width = w;
  height = h;
}

void GLRenderTarget::clearToTransparent() const {
  glUseProgram(0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void GLRenderTarget::readPixels(int x, int y, int w, int h, int rowLength, GLenum format, GLenum type, void* data,
                                bool scale16) const {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
  if (format != GL_RGBA) glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The scale is set only around this read, so later transfers are unscaled.
  if (scale16) setPixelTransferScale(0.5f);
  glReadPixels(x, y, w, h, format, type, data);
  if (scale16) setPixelTransferScale(1.0f);
  glUseProgram(0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

bool GLRenderTarget::readImage(pbImage& image) const {
  GLClientFormat f;
  if (!clientFormatFor(image, f)) return false;
  // width and height are the texture's current size: only the part of the image inside the texture
  // is read, at the image's origin.
  const GLPixelRect r = clipToArea(image, width, height, f.bytesPerPixel);
  if (!r.empty())
    readPixels(r.x, r.y, r.width, r.height, static_cast<int>(image.rowLength), f.format, f.type, r.data, f.scale16);
  // True whenever the format was accepted, even when nothing overlapped and nothing was written.
  return true;
}

void drawPass(int32_t w, int32_t h) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The projection maps pixel coordinates one to one, so the polygon's corners are the target's
  // corners.
  gluOrtho2D(0, w, 0, h);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4d(1, 1, 1, 1);
  glBegin(GL_POLYGON);
  glVertex2d(0, 0);
  glVertex2d(0, h);
  glVertex2d(w, h);
  glVertex2d(w, 0);
  glEnd();
}

void bindTextureToUnit(GLuint program, char const* name, int unit, GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The sampler uniform is set on the program in use. If the program has no uniform of that name,
  // the location is -1 and OpenGL ignores the call.
  glUniform1i(glGetUniformLocation(program, name), unit);
  glActiveTexture(GL_TEXTURE0);
}
