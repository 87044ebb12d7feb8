#include "KeyframeEditObject.h"

KeyframeEditObject::KeyframeEditObject(SPBasicSuite* basic, AEGP_StreamRefH s)
    : suites(new AEGP_SuiteHandler(basic)), stream(s), dimensionality(0), batch(nullptr) {
  suite().AEGP_GetStreamValueDimensionality(stream, &dimensionality);
}

KeyframeEditObject::~KeyframeEditObject() {
  if (!batch) return;
  // The batch came from this suite, so the handler holds it; nothing here can throw.
  if (auto* s =
          static_cast<const AEGP_KeyframeSuite4*>(suites->tryAcquire(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion4)))
    s->AEGP_EndAddKeyframes(false, batch);
}

const AEGP_KeyframeSuite4& KeyframeEditObject::suite() {
  return *suites->get<AEGP_KeyframeSuite4>(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion4);
}

A_long KeyframeEditObject::GetStreamNumKFs() {
  A_long n = -1;
  return suite().AEGP_GetStreamNumKFs(stream, &n) ? -1 : n;
}

A_Time KeyframeEditObject::GetKeyframeTime(int index, short timeMode) {
  A_Time t{0, 1};
  return suite().AEGP_GetKeyframeTime(stream, index, timeMode, &t) ? A_Time{0, 1} : t;
}

A_Err KeyframeEditObject::DeleteKeyframe(int index) { return suite().AEGP_DeleteKeyframe(stream, index); }

A_Err KeyframeEditObject::StartAddKeyframes() {
  if (batch) return A_Err_PARAMETER;
  return suite().AEGP_StartAddKeyframes(stream, &batch);
}

A_long KeyframeEditObject::AddKeyframes(A_Time const* time, short timeMode) {
  if (!batch) return -1;
  A_long index = -1;
  return suite().AEGP_AddKeyframes(batch, timeMode, time, &index) ? -1 : index;
}

A_Err KeyframeEditObject::SetAddKeyframe(int index, AEGP_StreamValue2 const* value) {
  if (!batch) return A_Err_PARAMETER;
  return suite().AEGP_SetAddKeyframe(batch, index, value);
}

A_Err KeyframeEditObject::EndAddKeyframes(bool add) {
  if (!batch) return A_Err_PARAMETER;
  // Given up whatever the host answers: a host may free the batch even when it reports an error, and ending it
  // again would hand it a freed handle.
  const AEGP_KeyframeSuite4& keyframes = suite();
  const AEGP_AddKeyframesInfoH ending = batch;
  batch = nullptr;
  return keyframes.AEGP_EndAddKeyframes(add, ending);
}
