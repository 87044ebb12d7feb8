/*
 * Saves the current WGL pair in the initializers, before any switch, so the destructor restores
 * exactly that pair.
 */
#include "SetWGLContext.h"

SetWGLContext::SetWGLContext(WindowDevice const& device)
    : previousDevice_(wglGetCurrentDC()), previousContext_(wglGetCurrentContext()), glReady_(device.glReady) {
  // With no context, current_ stays false and nothing is switched.
  if (device.context) current_ = wglMakeCurrent(device.device, device.context) != FALSE;
}

SetWGLContext::~SetWGLContext() { wglMakeCurrent(previousDevice_, previousContext_); }
