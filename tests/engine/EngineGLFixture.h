// A simulated host with a per-call context (engine text lives in host memory) and an OpenGL context current.
#pragma once
#include "GLFixture.h"
#include "HostFixture.h"

class EngineGLFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ASSERT_TRUE(gl.valid()) << "no EGL context on this machine";
    ASSERT_TRUE(gl.makeCurrent());
  }
  void TearDown() override {
    eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    HostFixture::TearDown();
  }

  TestEGLContext gl;
};
