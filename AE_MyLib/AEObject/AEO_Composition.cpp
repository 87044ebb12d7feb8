/*
 * Each getter starts its out-value at a neutral result and makes one sticky hostCall, so after any
 * failure, this one or an earlier one, it returns that value. The comp and layer suites are
 * acquired with the wrapper and kept; the camera suite lives for one call.
 */
#include "AEO_Composition.h"

namespace AEO {

Composition::Composition(SPBasicSuite& basic, AEGP_CompH composition)
    : composition_(composition), compSuite_(basic), layerSuite_(basic) {}

A_long Composition::GetNumLayers() const {
  A_long n = 0;
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetCompNumLayers, composition_, &n);
  return n;
}

AEGP_LayerH Composition::GetLayerByIndex(int index) const {
  AEGP_LayerH layer = nullptr;
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetCompLayerByIndex, composition_, index, &layer);
  return layer;
}

AEGP_LayerH Composition::GetLayerFromLayerID(int id) const {
  AEGP_LayerH layer = nullptr;
  // Id 0 skips the host and leaves err untouched.
  if (id != 0) hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerFromLayerID, composition_, id, &layer);
  return layer;
}

AEGP_ItemH Composition::GetItem() const {
  AEGP_ItemH item = nullptr;
  hostCall(compSuite_, &AEGP_CompSuite5::AEGP_GetItemFromComp, composition_, &item);
  return item;
}

AEGP_LayerH Composition::CreateNull(char const* name, A_Time const* duration) {
  AEGP_LayerH layer = nullptr;
  hostCall(compSuite_, &AEGP_CompSuite5::AEGP_CreateNullInComp, name, composition_, duration, &layer);
  return layer;
}

A_Time Composition::GetWorkAreaStart() const {
  // Zero at scale 1 is what comes back when this call fails or an earlier one did.
  A_Time t{0, 1};
  hostCall(compSuite_, &AEGP_CompSuite5::AEGP_GetCompWorkAreaStart, composition_, &t);
  return t;
}

A_Time Composition::GetWorkAreaDuration() const {
  A_Time t{0, 1};
  hostCall(compSuite_, &AEGP_CompSuite5::AEGP_GetCompWorkAreaDuration, composition_, &t);
  return t;
}

double Composition::GetDefaultCameraDistanceToImagePlane() const {
  A_FpLong d = 0.0;
  // The temporary Suite is built from the comp suite holder's basic suite and released once the
  // call returns; a missing camera suite sets err as a missing member suite does.
  hostCall(Suite<AEGP_CameraSuite2>(compSuite_.basic()), &AEGP_CameraSuite2::AEGP_GetDefaultCameraDistanceToImagePlane,
           composition_, &d);
  return d;
}

}  // namespace AEO
