// Scope guard for one piece of OpenGL work: makes the plug-in's context current and, when it ends, the pair that
// was current before (which may be none).
#pragma once
#include "WinHeaders.h"

#include "WindowDevice.h"

class SetWGLContext {
 public:
  explicit SetWGLContext(WindowDevice const& device);
  ~SetWGLContext();
  SetWGLContext(const SetWGLContext&) = delete;
  SetWGLContext& operator=(const SetWGLContext&) = delete;

  // The plug-in's context became current.
  bool isCurrent() const { return current_; }
  // ... and GLEW loaded what the renderer calls: OpenGL work may go ahead. Without this the host process would
  // call null entry points.
  bool ready() const { return current_ && glReady_; }

 private:
  HDC previousDevice_;
  HGLRC previousContext_;
  bool current_ = false;
  bool glReady_;
};
