// The plug-in's own OpenGL context on Windows: a hidden 50 x 50 window whose device context carries a WGL
// rendering context. The window class and title carry the plug-in's name, so that several plug-ins that share
// this code in one host process keep apart.
#pragma once
#include "WinHeaders.h"

// Keeps the name (its first 63 bytes) for the class and title of the window that CreateWGL makes.
void SetPluginNameForRenderingContext(char const* name);

// Registers the class "AEGL_WindowDevice_<name>" when needed and makes the window "OpenGL_AE_<name>", its device
// context and a rendering context on it. The context that was current before (or none) is current again
// afterwards. Outputs are written only when every step succeeded; a failure is reported on the debug output and
// leaves nothing behind.
void CreateWGL(HWND& window, HDC& device, HGLRC& context);

// Deletes the rendering context, releases the device context, destroys the window and unregisters the class.
// Null handles are skipped.
void DeleteWGL(HWND window, HDC device, HGLRC context);
