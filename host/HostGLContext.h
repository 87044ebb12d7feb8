// An OpenGL context of the host's own, as the compositing host has one current while it calls effects. The driver
// keeps it current around every call, so a test can see whether the plug-in put it back.
#pragma once

namespace tsyhost {

class HostGLContext {
 public:
  HostGLContext();
  ~HostGLContext();
  HostGLContext(const HostGLContext&) = delete;
  HostGLContext& operator=(const HostGLContext&) = delete;

  bool valid() const { return context_ != nullptr; }
  bool makeCurrent();
  bool isCurrent() const;

 private:
  void* display_ = nullptr;  // the EGL display; on Windows the hidden window
  void* context_ = nullptr;
};

}  // namespace tsyhost
