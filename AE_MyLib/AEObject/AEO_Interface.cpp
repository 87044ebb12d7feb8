/*
 * Turns the effect reference that the host passed with a command into project handles, through
 * sticky hostCalls that try the kept interface and path-query suites first and the current call's
 * suite handler second. Out-values start neutral: null handles, zero time at scale 1, path id 0.
 */
#include "AEO_Interface.h"

namespace AEO {

Interface::Interface(SPBasicSuite& basic, PF_ProgPtr effectRef)
    : effectRef_(effectRef), suite_(basic), pathQuerySuite_(basic) {}

AEGP_LayerH Interface::GetEffectLayer() const {
  AEGP_LayerH layer = nullptr;
  hostCall(withFallback(suite_), &AEGP_PFInterfaceSuite1::AEGP_GetEffectLayer, effectRef_, &layer);
  return layer;
}

AEGP_EffectRefH Interface::GetNewEffectForEffect() const {
  AEGP_EffectRefH effect = nullptr;
  hostCall(withFallback(suite_), &AEGP_PFInterfaceSuite1::AEGP_GetNewEffectForEffect, g_PluginID, effectRef_,
           &effect);
  return effect;
}

A_Time Interface::ConvertEffectToCompTime(int value, unsigned int scale) const {
  A_Time t{0, 1};
  hostCall(withFallback(suite_), &AEGP_PFInterfaceSuite1::AEGP_ConvertEffectToCompTime, effectRef_, value, scale,
           &t);
  return t;
}

A_Time Interface::ConvertEffectToCompTime(A_Time const& time) const {
  return ConvertEffectToCompTime(time.value, time.scale);
}

AEGP_LayerH Interface::GetEffectCamera(A_Time const* compTime) const {
  AEGP_LayerH camera = nullptr;
  hostCall(withFallback(suite_), &AEGP_PFInterfaceSuite1::AEGP_GetEffectCamera, effectRef_, compTime, &camera);
  return camera;
}

AEGP_LayerH Interface::GetEffectCamera(PF_ProgPtr effectRef, A_Time const* compTime) {
  // Needs no wrapper: throws when there is no current call, ignores the host's code and returns
  // null when the host gives no camera.
  const auto* s = static_cast<const AEGP_PFInterfaceSuite1*>(detail::handlerSuite(
      SuiteInfo<AEGP_PFInterfaceSuite1>::name, SuiteInfo<AEGP_PFInterfaceSuite1>::version));
  AEGP_LayerH camera = nullptr;
  s->AEGP_GetEffectCamera(effectRef, compTime, &camera);
  return camera;
}

A_long Interface::NumPaths() const {
  A_long n = -1;
  hostCall(withFallback(pathQuerySuite_), &PF_PathQuerySuite1::PF_NumPaths, effectRef_, &n);
  // -1 both when this call fails and when an earlier failure skipped it, so a caller can tell no
  // answer from zero paths.
  return err ? -1 : n;
}

PF_PathID Interface::PathInfo(int index) const {
  PF_PathID id = 0;
  hostCall(withFallback(pathQuerySuite_), &PF_PathQuerySuite1::PF_PathInfo, effectRef_, index, &id);
  return id;
}

}  // namespace AEO
