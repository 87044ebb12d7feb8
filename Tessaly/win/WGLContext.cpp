/*
 * Builds and tears down the hidden window, device context and WGL context that hold the plug-in's
 * OpenGL state. SetPluginNameForRenderingContext has to run before CreateWGL, because the class
 * name and the title are both formed from pluginName. className is state shared by the two other
 * functions: CreateWGL fills it and DeleteWGL unregisters the class it names.
 */
#include "WGLContext.h"

#include <cstdio>
#include <cstring>

#include "aeTextOutput.h"

namespace {

// Both buffers are written only during global set-up, on the host's one calling thread.
char pluginName[64] = "";
char className[64] = "";

const char kClassPrefix[] = "AEGL_WindowDevice_";
const char kTitlePrefix[] = "OpenGL_AE_";

// Reads GetLastError at the moment of the call, so the code it prints is whatever the thread's
// last error is then.
void reportFailure(const char* step) {
  _printf("Error: %s failed (Windows error %lu)\n", step, static_cast<unsigned long>(GetLastError()));
}

}  // namespace

void SetPluginNameForRenderingContext(char const* name) {
  size_t n = name ? std::strlen(name) : 0;
  // Clamps the length to 63 so that the terminator at pluginName[n] stays inside the buffer; a
  // null name is stored as empty.
  if (n > sizeof pluginName - 1) n = sizeof pluginName - 1;
  std::memcpy(pluginName, name ? name : "", n);
  pluginName[n] = '\0';
}

void CreateWGL(HWND& window, HDC& device, HGLRC& context) {
  HDC previousDevice = wglGetCurrentDC();
  HGLRC previousContext = wglGetCurrentContext();

  // A long plug-in name is cut to fit the class and title buffers.
  std::snprintf(className, sizeof className, "%s%s", kClassPrefix, pluginName);
  HINSTANCE module = GetModuleHandleA(nullptr);

  WNDCLASSEXA existing;
  std::memset(&existing, 0, sizeof existing);
  existing.cbSize = sizeof existing;
  // A class this module already registered is reused, since RegisterClassExA refuses a name that
  // is already registered.
  if (!GetClassInfoExA(module, className, &existing)) {
    WNDCLASSEXA wc;
    std::memset(&wc, 0, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = className;
    if (!RegisterClassExA(&wc)) {
      reportFailure("RegisterClassExA");
      return;
    }
  }

  char title[64];
  std::snprintf(title, sizeof title, "%s%s", kTitlePrefix, pluginName);
  HWND newWindow = CreateWindowExA(0, className, title, 0, 0, 0, 50, 50, nullptr, nullptr, module, nullptr);
  if (!newWindow) {
    reportFailure("CreateWindowExA");
    // The class goes too, so a failed attempt leaves no registration behind.
    UnregisterClassA(className, nullptr);
    return;
  }
  HDC newDevice = GetDC(newWindow);

  PIXELFORMATDESCRIPTOR pfd;
  std::memset(&pfd, 0, sizeof pfd);
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;

  HGLRC newContext = nullptr;
  int format = newDevice ? ChoosePixelFormat(newDevice, &pfd) : 0;
  // No context is current while the pixel format is set and the new context is made; the saved
  // pair is made current again at the end on every path that gets past window creation.
  wglMakeCurrent(nullptr, nullptr);
  if (!newDevice) {
    reportFailure("GetDC");
  } else if (!format) {
    reportFailure("ChoosePixelFormat");
  } else if (!SetPixelFormat(newDevice, format, &pfd)) {
    reportFailure("SetPixelFormat");
  } else if (!(newContext = wglCreateContext(newDevice))) {
    reportFailure("wglCreateContext");
  }

  // The caller's outputs change only here; on failure they keep the values they had.
  if (newContext) {
    window = newWindow;
    device = newDevice;
    context = newContext;
  } else {
    // Any failed step releases the partial window and device through the same teardown as a normal
    // delete.
    DeleteWGL(newWindow, newDevice, nullptr);
  }
  wglMakeCurrent(previousDevice, previousContext);
}

void DeleteWGL(HWND window, HDC device, HGLRC context) {
  if (context) wglDeleteContext(context);
  if (window && device) ReleaseDC(window, device);
  if (window) DestroyWindow(window);
  UnregisterClassA(className, nullptr);
}
