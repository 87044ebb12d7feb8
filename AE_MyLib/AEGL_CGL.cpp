/*
 * Creates and destroys the plug-in's own CGL context and switches the current context for a scope.
 * CreateCGL asks for at least 24-bit colour and 16-bit depth, makes a context that shares with no
 * other and then retains it once more. DeleteCGL drops that extra retain before destroying, so
 * each context CreateCGL makes must go to DeleteCGL exactly once.
 */
#include "AEGL_CGL.h"

#include <cstdio>

void CreateCGL(_CGLContextObject** context) {
  if (!context) return;
  // Callers keep whatever is stored here, so a failure must leave null rather than garbage.
  *context = nullptr;
  const CGLPixelFormatAttribute attributes[] = {
      kCGLPFAColorSize,     static_cast<CGLPixelFormatAttribute>(24),
      kCGLPFADepthSize,     static_cast<CGLPixelFormatAttribute>(16),
      kCGLPFAMinimumPolicy, static_cast<CGLPixelFormatAttribute>(0)};
  CGLPixelFormatObj format = nullptr;
  int32_t screens = 0;
  CGLError err = CGLChoosePixelFormat(attributes, &format, &screens);
  if (err != kCGLNoError || !format) {
    std::fprintf(stderr, "CreateCGL: no pixel format (CGL error %d)\n", static_cast<int>(err));
    return;
  }
  err = CGLCreateContext(format, nullptr, context);
  // The pixel format is released on success and failure alike, so none is left alive.
  CGLReleasePixelFormat(format);
  if (err != kCGLNoError || !*context) {
    *context = nullptr;
    std::fprintf(stderr, "CreateCGL: cannot create the context (CGL error %d)\n", static_cast<int>(err));
    return;
  }
  CGLRetainContext(*context);
}

void DeleteCGL(_CGLContextObject* context) {
  if (!context) return;
  CGLReleaseContext(context);
  CGLDestroyContext(context);
}

// The previous context is read before the switch, so the destructor can restore it even when it
// was none.
SetCGLContext::SetCGLContext(_CGLContextObject* context) : context(context), previous(CGLGetCurrentContext()) {
  CGLSetCurrentContext(context);
}

SetCGLContext::~SetCGLContext() { CGLSetCurrentContext(previous); }

void SetPluginNameForRenderingContext(char const*) {}
