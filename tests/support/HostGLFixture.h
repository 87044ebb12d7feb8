// A simulated host with a per-call context (host memory for the code under test) and an OpenGL context current.
#pragma once
#include "GLFixture.h"
#include "HostFixture.h"

class HostGLFixture : public HostFixture {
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
