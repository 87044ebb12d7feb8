// OpenGL for tests: an EGL context of the test's own (as a host would have one current), and a fixture that keeps
// it current for each test.
#pragma once
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include <string>

#include "GLHeaders.h"

// A context made directly with EGL, never through the plug-in's context layer. Desktop OpenGL by default, or
// OpenGL ES 2; optionally bound to a small pbuffer surface, so that restoring it must bring its surfaces back too.
class TestEGLContext {
 public:
  enum Kind { OpenGL, OpenGLWithSurface, OpenGLES };

  explicit TestEGLContext(Kind kind = OpenGL) {
    display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return;
    api = kind == OpenGLES ? EGL_OPENGL_ES_API : EGL_OPENGL_API;
    const EGLint configWanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                   kind == OpenGLES ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(display, configWanted, &config, 1, &found) || found < 1) return;
    const EGLint esAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    const EGLint glAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                   EGL_NONE};
    const EGLenum previousApi = eglQueryAPI();
    eglBindAPI(api);
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, kind == OpenGLES ? esAttributes : glAttributes);
    eglBindAPI(previousApi);
    if (kind == OpenGLWithSurface) {
      const EGLint size[] = {EGL_WIDTH, 4, EGL_HEIGHT, 4, EGL_NONE};
      surface = eglCreatePbufferSurface(display, config, size);
    }
  }
  ~TestEGLContext() {
    if (eglGetCurrentContext() == context && context != EGL_NO_CONTEXT)
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
  }
  TestEGLContext(const TestEGLContext&) = delete;
  TestEGLContext& operator=(const TestEGLContext&) = delete;

  bool valid() const { return context != EGL_NO_CONTEXT; }
  bool makeCurrent() const { return eglBindAPI(api) && eglMakeCurrent(display, surface, surface, context); }

  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLenum api = EGL_OPENGL_API;
};

// The EGL binding current on this thread, to compare before and after a piece of work.
struct EGLBinding {
  EGLDisplay display;
  EGLContext context;
  EGLSurface draw;
  EGLSurface read;

  static EGLBinding current() {
    return {eglGetCurrentDisplay(), eglGetCurrentContext(), eglGetCurrentSurface(EGL_DRAW),
            eglGetCurrentSurface(EGL_READ)};
  }
  bool operator==(const EGLBinding& o) const {
    return display == o.display && context == o.context && draw == o.draw && read == o.read;
  }
};

inline void PrintTo(const EGLBinding& b, std::ostream* os) {
  *os << "{display " << b.display << ", context " << b.context << ", draw " << b.draw << ", read " << b.read << "}";
}

// Each test runs with a desktop OpenGL context of its own current and ends with no context current.
class GLFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.valid()) << "no EGL context on this machine";
    ASSERT_TRUE(gl.makeCurrent());
  }
  void TearDown() override { eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

  TestEGLContext gl;
};
