// The plug-in's own OpenGL context on the CGL code path (macOS, and Linux through the CGL-shaped layer).
#pragma once

#include "CGL.h"

// Creates the plug-in's context and stores it through the out-parameter. The stored handle is null when no pixel
// format matches or the context cannot be made; the reason goes to standard error. Nothing is made current.
void CreateCGL(_CGLContextObject** context);

// Releases and destroys the context made by CreateCGL; null does nothing.
void DeleteCGL(_CGLContextObject* context);

// Makes the given context current for the guard's life and then makes the one that was current before it (which
// may be none) current again. Owns neither.
class SetCGLContext {
 public:
  explicit SetCGLContext(_CGLContextObject* context);
  ~SetCGLContext();
  SetCGLContext(const SetCGLContext&) = delete;
  SetCGLContext& operator=(const SetCGLContext&) = delete;

 private:
  _CGLContextObject* context;
  _CGLContextObject* previous;
};

// The Windows builds name their hidden window after the plug-in; the CGL path has nothing to name.
void SetPluginNameForRenderingContext(char const* name);
