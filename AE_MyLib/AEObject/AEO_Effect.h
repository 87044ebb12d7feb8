// AEO::Effect: one effect instance, owned: disposed of when the wrapper ends. Also answers questions about the
// effects installed in the host.
#pragma once
#include "AEO_Base.h"
#include "AEO_ProjectSuites.h"

namespace AEO {

class Effect : public ObjectBase {
 public:
  // Only for the installed-effect questions: wraps no effect.
  explicit Effect(SPBasicSuite& basic);
  Effect(SPBasicSuite& basic, AEGP_EffectRefH effect);
  ~Effect() override;
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  AEGP_EffectRefH GetHandle() const { return effect_; }

  // The stream of a parameter, by the host's parameter index; a new reference the caller disposes of.
  AEGP_StreamRefH GetNewStreamByIndex(int index) const;
  AEGP_InstalledEffectKey GetInstalledKey() const;
  AEGP_EffectFlags GetFlags() const;
  // The host's code of the call, which is also kept in err; the pending error when there is one.
  A_Err CallGeneric(A_Time const& time, int cmd, void* extra) const;
  // The effect's match name or display name into a buffer of AEGP_MAX_EFFECT_(MATCH_)NAME_SIZE bytes.
  void GetMatchName(char* buf) const;
  void GetName(char* buf) const;

  void getMathName(int key, char* buf) const;
  int getNextInstalledEffect(int key) const;
  int getNumInstalledEffects() const;

  // Through the current call's suite handler; the host's error code is dropped.
  static void GetMatchName(int key, char* buf);
  static int GetNextInstalledEffect(int key);
  static int GetNumInstalledEffects();
  // Through a wrapper of their own; GetMatchName returns the host's code.
  static A_Err GetMatchName(SPBasicSuite& basic, int key, char* buf);
  static int GetNextInstalledEffect(SPBasicSuite& basic, int key);
  static int GetNumInstalledEffects(SPBasicSuite& basic);

 private:
  AEGP_EffectRefH effect_;
  Suite<AEGP_EffectSuite3> effectSuite_;
  Suite<AEGP_StreamSuite4> streamSuite_;
};

}  // namespace AEO
