// A simulated host with a per-call context (host memory for the code under test) and an OpenGL context current;
// WithGL adds the OpenGL context to any host fixture.
#pragma once
#include "GLFixture.h"
#include "HostFixture.h"

template <class HostBase>
class WithGL : public HostBase {
 protected:
  void SetUp() override {
    HostBase::SetUp();
    ASSERT_TRUE(gl.valid()) << "no EGL context on this machine";
    ASSERT_TRUE(gl.makeCurrent());
  }
  void TearDown() override {
    eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    HostBase::TearDown();
  }

  TestEGLContext gl;
};

using HostGLFixture = WithGL<HostFixture>;
