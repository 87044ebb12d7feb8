#include "CGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

struct _CGLPixelFormatObject {
  EGLDisplay display;
  EGLConfig config;
  int refs;
};

// One record per context this layer created (owned), and one per distinct foreign binding that
// CGLGetCurrentContext has seen, so that handing the same binding back gives the same handle.
struct _CGLContextObject {
  EGLDisplay display;
  EGLContext context;
  EGLSurface draw;
  EGLSurface read;
  EGLenum api;
  bool owned;
  int refs;
};

namespace {

typedef std::vector<std::unique_ptr<_CGLContextObject>> Records;

struct Registry {
  std::mutex mutex;
  Records records;
  // Records of contexts that have ended: ours once destroyed, a foreign one once EGL has handed its handle value
  // to a context of ours (so the foreign context is gone). They are kept rather than freed, so that no later
  // record can take the address of a handle a caller still holds: an ended handle is refused, never mistaken for
  // another context. Contexts are made a handful of times in a process, so the list stays short.
  Records ended;

  bool holds(const _CGLContextObject* c) const {
    return std::any_of(records.begin(), records.end(), [c](const auto& r) { return r.get() == c; });
  }
  // Moves the record to the ended ones; the record after it.
  Records::iterator end(Records::iterator it) {
    ended.push_back(std::move(*it));
    return records.erase(it);
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

// The surfaceless display is initialised on first use and never terminated: terminating a display ends every
// context on it in the process, including ones a host may have on the same display.
EGLDisplay surfacelessDisplay() {
  EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) return EGL_NO_DISPLAY;
  return d;
}

// Sizes arrive as CGL keys; answers whether every key was one this layer knows.
bool toEGLAttributes(const CGLPixelFormatAttribute* a, std::vector<EGLint>& out) {
  // Surfaceless configs are pbuffer-only; the context is made current without any surface at all.
  out = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT};
  for (; *a != 0; ++a) {
    switch (*a) {
      case kCGLPFAColorSize: {
        if (a[1] == 0) return false;
        const EGLint perChannel = (a[1] + 2) / 3;
        out.insert(out.end(), {EGL_RED_SIZE, perChannel, EGL_GREEN_SIZE, perChannel, EGL_BLUE_SIZE, perChannel});
        ++a;
        break;
      }
      case kCGLPFADepthSize:
        if (a[1] == 0) return false;
        out.insert(out.end(), {EGL_DEPTH_SIZE, a[1]});
        ++a;
        break;
      case kCGLPFAMinimumPolicy:  // EGL sizes are minimums already
        break;
      default:
        return false;
    }
  }
  out.push_back(EGL_NONE);
  return true;
}

bool isCurrentOpenGLContext(const _CGLContextObject& c) {
  const EGLenum api = eglQueryAPI();
  eglBindAPI(EGL_OPENGL_API);
  const bool current = eglGetCurrentContext() == c.context;
  eglBindAPI(api);
  return current;
}

// Ends the owned context; the caller has moved its record to the ended ones.
void destroy(const _CGLContextObject& c) {
  if (isCurrentOpenGLContext(c)) eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(c.display, c.context);
}

}  // namespace

CGLError CGLChoosePixelFormat(const CGLPixelFormatAttribute* attribs, CGLPixelFormatObj* pix, int32_t* npix) {
  if (!attribs || !pix || !npix) return kCGLBadAddress;
  *pix = nullptr;
  *npix = 0;
  std::vector<EGLint> wanted;
  if (!toEGLAttributes(attribs, wanted)) return kCGLBadAttribute;
  const EGLDisplay display = surfacelessDisplay();
  if (display == EGL_NO_DISPLAY) return kCGLBadDisplay;
  EGLConfig config = nullptr;
  EGLint found = 0;
  if (!eglChooseConfig(display, wanted.data(), &config, 1, &found)) return kCGLBadAttribute;
  if (found < 1) return kCGLNoError;
  *pix = new _CGLPixelFormatObject{display, config, 1};
  *npix = 1;
  return kCGLNoError;
}

CGLPixelFormatObj CGLRetainPixelFormat(CGLPixelFormatObj pix) {
  if (pix) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    ++pix->refs;
  }
  return pix;
}

void CGLReleasePixelFormat(CGLPixelFormatObj pix) {
  if (!pix) return;
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    if (--pix->refs > 0) return;
  }
  delete pix;
}

CGLError CGLCreateContext(CGLPixelFormatObj pix, CGLContextObj share, CGLContextObj* ctx) {
  if (!ctx) return kCGLBadAddress;
  *ctx = nullptr;
  if (!pix) return kCGLBadPixelFormat;
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  if (share && (!reg.holds(share) || !share->owned || share->display != pix->display)) return kCGLBadContext;

  static const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  const EGLenum api = eglQueryAPI();
  eglBindAPI(EGL_OPENGL_API);
  const EGLContext context =
      eglCreateContext(pix->display, pix->config, share ? share->context : EGL_NO_CONTEXT, attributes);
  const EGLint failure = eglGetError();
  eglBindAPI(api);
  if (context == EGL_NO_CONTEXT) return failure == EGL_BAD_ALLOC ? kCGLBadAlloc : kCGLBadContext;

  // A foreign record with this handle value describes a context that has ended: its value is ours now.
  for (auto it = reg.records.begin(); it != reg.records.end();)
    it = !(*it)->owned && (*it)->display == pix->display && (*it)->context == context ? reg.end(it) : it + 1;
  reg.records.push_back(std::unique_ptr<_CGLContextObject>(new _CGLContextObject{
      pix->display, context, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_OPENGL_API, true, 1}));
  *ctx = reg.records.back().get();
  return kCGLNoError;
}

CGLContextObj CGLRetainContext(CGLContextObj ctx) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  if (ctx && reg.holds(ctx) && ctx->owned) ++ctx->refs;
  return ctx;
}

void CGLReleaseContext(CGLContextObj ctx) {
  Registry& reg = registry();
  {
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = std::find_if(reg.records.begin(), reg.records.end(), [ctx](const auto& r) { return r.get() == ctx; });
    if (it == reg.records.end() || !ctx->owned || --ctx->refs > 0) return;
    reg.end(it);
  }
  destroy(*ctx);
}

CGLError CGLDestroyContext(CGLContextObj ctx) {
  {
    Registry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    if (!ctx || !reg.holds(ctx) || !ctx->owned) return kCGLBadContext;
    if (isCurrentOpenGLContext(*ctx)) eglMakeCurrent(ctx->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  CGLReleaseContext(ctx);
  return kCGLNoError;
}

CGLContextObj CGLGetCurrentContext(void) {
  const EGLContext context = eglGetCurrentContext();
  if (context == EGL_NO_CONTEXT) return nullptr;
  const EGLDisplay display = eglGetCurrentDisplay();
  const EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
  const EGLSurface read = eglGetCurrentSurface(EGL_READ);
  EGLint api = EGL_OPENGL_API;
  eglQueryContext(display, context, EGL_CONTEXT_CLIENT_TYPE, &api);

  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  for (const auto& r : reg.records) {
    const bool same = r->display == display && r->context == context;
    if (same && (r->owned || (r->draw == draw && r->read == read && r->api == static_cast<EGLenum>(api))))
      return r.get();
  }
  reg.records.push_back(std::unique_ptr<_CGLContextObject>(
      new _CGLContextObject{display, context, draw, read, static_cast<EGLenum>(api), false, 0}));
  return reg.records.back().get();
}

CGLError CGLSetCurrentContext(CGLContextObj ctx) {
  if (!ctx) {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return kCGLNoError;
    return eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) ? kCGLNoError
                                                                                                  : kCGLBadContext;
  }
  _CGLContextObject target;
  {
    Registry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    if (!reg.holds(ctx)) return kCGLBadContext;
    target = *ctx;
  }
  if (!eglBindAPI(target.api)) return kCGLBadContext;
  return eglMakeCurrent(target.display, target.draw, target.read, target.context) ? kCGLNoError : kCGLBadContext;
}
