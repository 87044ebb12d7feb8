/*
 * Wraps one effect reference with the sticky hostCall, trying the kept effect and stream suites
 * first and the current call's suite handler second; the destructor gives the reference back. The
 * installed-effect questions come three ways: member methods, statics through the current handler
 * that drop the host's code, and statics on a temporary Effect that wraps no effect.
 */
#include "AEO_Effect.h"

namespace AEO {

Effect::Effect(SPBasicSuite& basic) : effect_(nullptr), effectSuite_(basic), streamSuite_(basic) {}

Effect::Effect(SPBasicSuite& basic, AEGP_EffectRefH effect)
    : effect_(effect), effectSuite_(basic), streamSuite_(basic) {}

// A pending error never keeps the effect from going back to the host.
Effect::~Effect() {
  err = 0;
  if (effect_) disposeCall(withFallback(effectSuite_), &AEGP_EffectSuite3::AEGP_DisposeEffect, effect_);
}

AEGP_StreamRefH Effect::GetNewStreamByIndex(int index) const {
  AEGP_StreamRefH stream = nullptr;
  hostCall(withFallback(streamSuite_), &AEGP_StreamSuite4::AEGP_GetNewEffectStreamByIndex, g_PluginID, effect_,
           index, &stream);
  return stream;
}

AEGP_InstalledEffectKey Effect::GetInstalledKey() const {
  AEGP_InstalledEffectKey key = 0;
  hostCall(withFallback(effectSuite_), &AEGP_EffectSuite3::AEGP_GetInstalledKeyFromLayerEffect, effect_, &key);
  return key;
}

AEGP_EffectFlags Effect::GetFlags() const {
  AEGP_EffectFlags flags = 0;
  hostCall(withFallback(effectSuite_), &AEGP_EffectSuite3::AEGP_GetEffectFlags, effect_, &flags);
  return flags;
}

A_Err Effect::CallGeneric(A_Time const& time, int cmd, void* extra) const {
  hostCall(withFallback(effectSuite_), &AEGP_EffectSuite3::AEGP_EffectCallGeneric, g_PluginID, effect_, &time,
           static_cast<PF_Cmd>(cmd), extra);
  return err;
}

void Effect::GetMatchName(char* buf) const {
  // The key comes from a sticky call of its own; if that fails, err is set and the name lookup
  // that follows does nothing, leaving buf as it was.
  const AEGP_InstalledEffectKey key = GetInstalledKey();
  hostCall(withFallback(effectSuite_), &AEGP_EffectSuite3::AEGP_GetEffectMatchName, key, buf);
}

void Effect::GetName(char* buf) const {
  const AEGP_InstalledEffectKey key = GetInstalledKey();
  hostCall(withFallback(effectSuite_), &AEGP_EffectSuite3::AEGP_GetEffectName, key, buf);
}

// Takes the key from the caller, so it needs no wrapped effect.
void Effect::getMathName(int key, char* buf) const {
  hostCall(withFallback(effectSuite_), &AEGP_EffectSuite3::AEGP_GetEffectMatchName, key, buf);
}

int Effect::getNextInstalledEffect(int key) const {
  AEGP_InstalledEffectKey next = 0;
  hostCall(withFallback(effectSuite_), &AEGP_EffectSuite3::AEGP_GetNextInstalledEffect, key, &next);
  return next;
}

int Effect::getNumInstalledEffects() const {
  A_long n = 0;
  hostCall(withFallback(effectSuite_), &AEGP_EffectSuite3::AEGP_GetNumInstalledEffects, &n);
  return n;
}

namespace {
const AEGP_EffectSuite3& handlerEffectSuite() {
  // handlerSuite throws when there is no current call, so the reference is never formed from a
  // null pointer.
  return *static_cast<const AEGP_EffectSuite3*>(
      detail::handlerSuite(SuiteInfo<AEGP_EffectSuite3>::name, SuiteInfo<AEGP_EffectSuite3>::version));
}
}  // namespace

void Effect::GetMatchName(int key, char* buf) { handlerEffectSuite().AEGP_GetEffectMatchName(key, buf); }

int Effect::GetNextInstalledEffect(int key) {
  AEGP_InstalledEffectKey next = 0;
  // The host's code is dropped; on failure next stays 0.
  handlerEffectSuite().AEGP_GetNextInstalledEffect(key, &next);
  return next;
}

int Effect::GetNumInstalledEffects() {
  A_long n = 0;
  handlerEffectSuite().AEGP_GetNumInstalledEffects(&n);
  return n;
}

A_Err Effect::GetMatchName(SPBasicSuite& basic, int key, char* buf) {
  Effect e(basic);
  e.getMathName(key, buf);
  // The code is copied out before e goes away; e wraps no effect, so its destructor disposes of
  // nothing.
  const A_Err result = e.err;
  e.err = 0;
  return result;
}

// Each call builds a temporary wrapper that acquires the effect suite and gives it up at the end
// of the statement; the host's code is lost with it, leaving 0 on failure.
int Effect::GetNextInstalledEffect(SPBasicSuite& basic, int key) { return Effect(basic).getNextInstalledEffect(key); }

int Effect::GetNumInstalledEffects(SPBasicSuite& basic) { return Effect(basic).getNumInstalledEffects(); }

}  // namespace AEO
