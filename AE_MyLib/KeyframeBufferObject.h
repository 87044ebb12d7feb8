// KeyframeBufferObject: the keyframes of one parameter of the calling effect, read through "PF Param Utils
// Suite" version 1. At most one keyframe is checked out at a time; moving to another key or parameter checks the
// held one in first, and so does destruction. Host errors are dropped: a keyframe the host does not give reads as
// time 0, time scale 1 and an all-zero definition. A suite the host lacks throws 516.
#pragma once
#include <memory>

#include "AEGP_SuiteHandler.h"
#include "PF_ParamUtilsSuite.h"

class KeyframeBufferObject {
 public:
  explicit KeyframeBufferObject(PF_InData* in_data);
  ~KeyframeBufferObject();
  KeyframeBufferObject(const KeyframeBufferObject&) = delete;
  KeyframeBufferObject& operator=(const KeyframeBufferObject&) = delete;

  // Starts at parameter 0, the input layer, which has no keyframes: the count is 0 without asking the host.
  void SetParamIndex(int i);
  void SetKeyIndex(int k);
  int GetCount() const { return keyCount; }
  A_long time(int k);
  A_u_long timescale(int k);
  PF_ParamDef value(int k);

 private:
  const PF_ParamUtilsSuite1& suite();
  void checkinKeyframe(const PF_ParamUtilsSuite1* s);

  PF_InData* in_data;
  std::unique_ptr<AEGP_SuiteHandler> suites;
  A_long paramIndex;
  A_long keyCount;
  A_long keyIndex;  // -1 while no keyframe is held
  PF_ParamDef keyframe;
  A_long keyTime;
  A_u_long keyTimeScale;
};
