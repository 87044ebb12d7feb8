#include "GlobalData.h"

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

GlobalData* GlobalData::fromHandle(PF_Handle h) {
  if (!h || !*h) return nullptr;
  return reinterpret_cast<GlobalData*>(*h + sizeof(void*));
}

GlobalData* GlobalData::current() {
  const aeLibInit* ctx = aeLibInit::_current;
  const PF_InData* in = ctx ? ctx->getInData() : nullptr;
  return in ? fromHandle(in->global_data) : nullptr;
}
