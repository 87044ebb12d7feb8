#include "HostGLContext.h"

#if defined(_WIN32)
#include <windows.h>

namespace tsyhost {

// The host's own context on Windows: a hidden window of its own class, its device context and a WGL context.
HostGLContext::HostGLContext() {
  static const char kClass[] = "TsyHostGLContext";
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);  // fails harmlessly when an earlier context registered it
  HWND window = CreateWindowA(kClass, "host", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, instance, nullptr);
  if (!window) return;
  display_ = window;
  HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  const int format = ChoosePixelFormat(dc, &pfd);
  if (!format || !SetPixelFormat(dc, format, &pfd)) return;
  context_ = wglCreateContext(dc);
}

HostGLContext::~HostGLContext() {
  HWND window = static_cast<HWND>(display_);
  if (context_) {
    if (isCurrent()) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(static_cast<HGLRC>(context_));
  }
  if (window) DestroyWindow(window);
}

bool HostGLContext::makeCurrent() {
  return context_ && wglMakeCurrent(GetDC(static_cast<HWND>(display_)), static_cast<HGLRC>(context_));
}

bool HostGLContext::isCurrent() const { return context_ && wglGetCurrentContext() == context_; }

}  // namespace tsyhost

#else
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

#endif
