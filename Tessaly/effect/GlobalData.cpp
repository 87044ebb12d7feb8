#include "GlobalData.h"

#if defined(_WIN32)
// The window device deletes its context with itself. A context that failed, or that lacks what GLEW must find,
// is left unready, and the plug-in then does no OpenGL work.
GlobalData::GlobalData(PF_InData*) {
  glContext.create();
  glContext.initGLEW();
}

GlobalData::~GlobalData() {}
#else
#include "AEGL_CGL.h"

GlobalData::GlobalData(PF_InData*) {
  CreateCGL(&glContext);
  try {
    // Switching once proves the context usable before any graph is built in it.
    if (glContext) SetCGLContext use(glContext);
  } catch (...) {
    DeleteCGL(glContext);
    throw;
  }
}

GlobalData::~GlobalData() { DeleteCGL(glContext); }
#endif

GlobalData* GlobalData::fromHandle(PF_Handle h) {
  if (!h || !*h) return nullptr;
  return reinterpret_cast<GlobalData*>(*h + sizeof(void*));
}

GlobalData* GlobalData::current() {
  const aeLibInit* ctx = aeLibInit::_current;
  const PF_InData* in = ctx ? ctx->getInData() : nullptr;
  return in ? fromHandle(in->global_data) : nullptr;
}
