#include "HostGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace tsyhost {

namespace {

// Off-screen: the surfaceless platform needs no window system; without it, the default display.
EGLDisplay openDisplay() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay d = EGL_NO_DISPLAY;
  if (getPlatformDisplay) d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  return d;
}

}  // namespace

HostGLContext::HostGLContext() {
  EGLDisplay d = openDisplay();
  if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) return;
  display_ = d;
  if (!eglBindAPI(EGL_OPENGL_API)) return;
  EGLContext c = eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
  if (c != EGL_NO_CONTEXT) context_ = c;
}

HostGLContext::~HostGLContext() {
  if (!display_) return;
  if (context_) {
    if (isCurrent()) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  // The display is shared with every other EGL user in the process (the plug-in too), so it stays initialised.
}

bool HostGLContext::makeCurrent() {
  return context_ && eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

bool HostGLContext::isCurrent() const { return context_ && eglGetCurrentContext() == context_; }

}  // namespace tsyhost
