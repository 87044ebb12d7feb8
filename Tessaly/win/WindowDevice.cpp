/*
 * Connects the Windows handles to CreateWGL and DeleteWGL and loads OpenGL through GLEW. create
 * has to succeed before initGLEW can work, because initGLEW needs a context. glReady stays false
 * on every failure path.
 */
#include "WindowDevice.h"

#include <GL/glew.h>

#include "WGLContext.h"
#include "aeTextOutput.h"

WindowDevice::~WindowDevice() { DeleteWGL(window, device, context); }

void WindowDevice::create() { CreateWGL(window, device, context); }

bool WindowDevice::initGLEW() {
  // Cleared first so that a failed later call cannot leave an earlier true in place.
  glReady = false;
  if (!context) {
    _printf("Error: %s\n", "no OpenGL context");
    return false;
  }
  HDC previousDevice = wglGetCurrentDC();
  HGLRC previousContext = wglGetCurrentContext();
  if (!wglMakeCurrent(device, context)) {
    _printf("Error: wglMakeCurrent failed (Windows error %lu)\n", static_cast<unsigned long>(GetLastError()));
    return false;
  }
  // glewInit needs a current context, which is why the plug-in's context was made current just
  // above.
  GLenum result = glewInit();
  if (result != GLEW_OK) {
    _printf("Error: %s\n", reinterpret_cast<const char*>(glewGetErrorString(result)));
  } else {
    _printf("GLEW initialized\n");
    // Shaders and frame buffer objects are what every render uses; without them the entry points stay null.
    if (!GLEW_VERSION_2_0 || !GLEW_EXT_framebuffer_object) {
      _printf("Error: %s\n", "OpenGL 2.0 with frame buffer objects is not available");
    } else {
      glReady = true;
    }
  }
  wglMakeCurrent(previousDevice, previousContext);
  return glReady;
}
