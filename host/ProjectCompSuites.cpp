// Compositions: their item, work area and new null layers.
#include "AEGP_CompSuite.h"
#include "ProjectSuites.h"
#include "SuiteRegistry.h"

namespace tsyhost {
namespace {

A_Err GetItemFromComp(AEGP_CompH h, AEGP_ItemH* out) {
  TSY_HOST_ENTER("AEGP_GetItemFromComp");
  Comp* c = P->comp(h);
  if (!c || !out) return A_Err_PARAMETER;
  *out = reinterpret_cast<AEGP_ItemH>(c->item);
  return A_Err_NONE;
}

// A null layer is a layer over a small solid of its own, as the host makes one, lasting from composition time 0.
A_Err CreateNullInComp(const A_char* name, AEGP_CompH h, const A_Time* duration, AEGP_LayerH* out) {
  TSY_HOST_ENTER("AEGP_CreateNullInComp");
  Comp* c = P->comp(h);
  if (!c || !name || !out || (duration && (duration->scale == 0 || duration->value < 0))) return A_Err_PARAMETER;
  Item& solid = P->addFootage(name, 100, 100);
  Layer& l = P->addLayer(*c, &solid, name);
  l.flags |= AEGP_LayerFlag_NULL_LAYER;
  l.inPoint = A_Time{0, 1};
  l.duration = duration ? *duration : c->duration;
  *out = reinterpret_cast<AEGP_LayerH>(&l);
  return A_Err_NONE;
}

A_Err compTime(const char* fn, AEGP_CompH h, A_Time* out, A_Time Comp::*which) {
  TSY_HOST_ENTER(fn);
  Comp* c = P->comp(h);
  if (!c || !out) return A_Err_PARAMETER;
  *out = c->*which;
  return A_Err_NONE;
}

A_Err GetCompWorkAreaStart(AEGP_CompH h, A_Time* out) {
  return compTime("AEGP_GetCompWorkAreaStart", h, out, &Comp::workAreaStart);
}
A_Err GetCompWorkAreaDuration(AEGP_CompH h, A_Time* out) {
  return compTime("AEGP_GetCompWorkAreaDuration", h, out, &Comp::workAreaDuration);
}

const AEGP_CompSuite5 compSuite = {GetItemFromComp, CreateNullInComp, GetCompWorkAreaStart, GetCompWorkAreaDuration};

}  // namespace

void registerCompSuites(SuiteRegistry& r) {
  r.add(kAEGPCompSuite, kAEGPCompSuiteVersion11, &compSuite);
  r.add(kAEGPCompSuite, kAEGPCompSuiteVersion9, &compSuite);
}

}  // namespace tsyhost
