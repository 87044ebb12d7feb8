#include "KeyframeBufferObject.h"

KeyframeBufferObject::KeyframeBufferObject(PF_InData* in)
    : in_data(in),
      suites(new AEGP_SuiteHandler(in->pica_basicP)),
      paramIndex(0),
      keyCount(0),
      keyIndex(-1),
      keyframe(),
      keyTime(0),
      keyTimeScale(1) {}

KeyframeBufferObject::~KeyframeBufferObject() {
  // The suite gave the keyframe out, so the handler already holds it; nothing here can throw.
  checkinKeyframe(
      static_cast<const PF_ParamUtilsSuite1*>(suites->tryAcquire(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion1)));
}

const PF_ParamUtilsSuite1& KeyframeBufferObject::suite() {
  return *suites->get<PF_ParamUtilsSuite1>(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion1);
}

void KeyframeBufferObject::checkinKeyframe(const PF_ParamUtilsSuite1* s) {
  if (keyIndex >= 0 && s) s->PF_CheckinKeyframe(in_data->effect_ref, &keyframe);
  keyIndex = -1;
  keyframe = PF_ParamDef();
  keyTime = 0;
  keyTimeScale = 1;
}

void KeyframeBufferObject::SetParamIndex(int i) {
  if (i == paramIndex) return;
  const PF_ParamUtilsSuite1& s = suite();
  paramIndex = i;
  keyCount = 0;
  if (s.PF_GetKeyframeCount(in_data->effect_ref, i, &keyCount)) keyCount = 0;
  checkinKeyframe(&s);
}

void KeyframeBufferObject::SetKeyIndex(int k) {
  if (k == keyIndex) return;
  const PF_ParamUtilsSuite1& s = suite();
  checkinKeyframe(&s);
  // A keyframe the host did not give is not held, so it is neither checked in later nor taken for key k.
  if (s.PF_CheckoutKeyframe(in_data->effect_ref, paramIndex, k, nullptr, nullptr, &keyframe)) {
    keyframe = PF_ParamDef();
    return;
  }
  keyIndex = k;
  if (s.PF_KeyIndexToTime(in_data->effect_ref, paramIndex, k, &keyTime, &keyTimeScale)) {
    keyTime = 0;
    keyTimeScale = 1;
  }
}

A_long KeyframeBufferObject::time(int k) {
  SetKeyIndex(k);
  return keyTime;
}

A_u_long KeyframeBufferObject::timescale(int k) {
  SetKeyIndex(k);
  return keyTimeScale;
}

PF_ParamDef KeyframeBufferObject::value(int k) {
  SetKeyIndex(k);
  return keyframe;
}
