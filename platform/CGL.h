// A CGL-shaped OpenGL context layer for Linux.
//
// The plug-in's macOS code path creates, switches to and destroys its OpenGL context through CGL. Linux has no
// CGL, so this is our own small layer with the same calls, implemented over EGL on Mesa: surfaceless platform,
// desktop OpenGL, compatibility profile, no surface. "Current" is whatever EGL context is current on the calling
// thread, so a context that the host made current (on any display, with or without surfaces, for OpenGL or
// OpenGL ES) comes back as a handle that can be made current again.
//
// Only the calls and attributes that the plug-in uses are declared.
#pragma once

#include <cstdint>

struct _CGLContextObject;
struct _CGLPixelFormatObject;
typedef _CGLContextObject* CGLContextObj;
typedef _CGLPixelFormatObject* CGLPixelFormatObj;

// Attribute lists are 32-bit entries: a key, followed by its value for keys that take one, ending with 0.
enum CGLPixelFormatAttribute : int32_t {
  kCGLPFAColorSize = 8,       // minimum bits of red, green and blue together
  kCGLPFADepthSize = 12,      // minimum depth-buffer bits
  kCGLPFAMinimumPolicy = 51,  // sizes are minimums (the only policy this layer has)
};

enum CGLError : int32_t {
  kCGLNoError = 0,
  kCGLBadAttribute = 10000,
  kCGLBadPixelFormat = 10002,
  kCGLBadContext = 10004,
  kCGLBadDisplay = 10006,
  kCGLBadAddress = 10014,
  kCGLBadAlloc = 10016,
};

// Chooses a pixel format matching the attributes. Like CGL, no match is not an error: *pix is null and
// *npix 0. An attribute this layer does not know is kCGLBadAttribute.
CGLError CGLChoosePixelFormat(const CGLPixelFormatAttribute* attribs, CGLPixelFormatObj* pix, int32_t* npix);
CGLPixelFormatObj CGLRetainPixelFormat(CGLPixelFormatObj pix);
void CGLReleasePixelFormat(CGLPixelFormatObj pix);

// Creates a context with one reference; the pixel format may be released afterwards. On failure *ctx is null.
CGLError CGLCreateContext(CGLPixelFormatObj pix, CGLContextObj share, CGLContextObj* ctx);
CGLContextObj CGLRetainContext(CGLContextObj ctx);
// Drops one reference; the last one destroys the context, which stops being current on this thread first.
void CGLReleaseContext(CGLContextObj ctx);
// Drops the caller's reference like CGLReleaseContext, and makes no context current if this one was.
CGLError CGLDestroyContext(CGLContextObj ctx);

// The context current on this thread, or null. A context that this layer did not create is returned as a handle
// that describes it (display, surfaces, client API); such a handle stays valid until a context this layer creates
// receives the same EGL handle value, which shows that the foreign context has ended. A handle of an ended
// context, ours or foreign, is refused by every call and never names another context.
CGLContextObj CGLGetCurrentContext(void);
// Makes the context current on this thread; null makes no context current.
CGLError CGLSetCurrentContext(CGLContextObj ctx);
