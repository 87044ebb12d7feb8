// The handles of the plug-in's OpenGL context on Windows, owned for the life of the global data.
#pragma once
#include "WinHeaders.h"

struct WindowDevice {
  HWND window = nullptr;
  HDC device = nullptr;
  HGLRC context = nullptr;
  // GLEW found OpenGL 2.0 and frame buffer objects in this context: only then may the plug-in draw with it.
  bool glReady = false;

  WindowDevice() = default;
  ~WindowDevice();
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  // Creates the window and its context (CreateWGL).
  void create();
  // With this context current, loads the OpenGL entry points through GLEW and checks that the driver offers what
  // the renderer needs; writes "GLEW initialized\n" or the reason for failure to the debug output. Sets and
  // returns glReady. The previous context is current again afterwards.
  bool initGLEW();
};
