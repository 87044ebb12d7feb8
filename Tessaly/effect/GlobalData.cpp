#include "GlobalData.h"

#include <cstring>

GlobalData::GlobalData(PF_InData*) {}

GlobalData::~GlobalData() {}

GlobalData* GlobalData::fromHandle(PF_Handle h) {
  if (!h || !*h) return nullptr;
  return reinterpret_cast<GlobalData*>(*h + sizeof(void*));
}

GlobalData* GlobalData::current() {
  const aeLibInit* ctx = aeLibInit::_current;
  const PF_InData* in = ctx ? ctx->getInData() : nullptr;
  return in ? fromHandle(in->global_data) : nullptr;
}
