// KeyframeEditObject: reads and edits the keyframes of a host stream that it borrows (it never disposes of it),
// through "AEGP Keyframe Suite" version 4. Every method returns the host's result as it is and keeps no error.
//
// Keyframes are added in one batch at a time, from StartAddKeyframes to EndAddKeyframes. A batch never ended is
// ended without adding its keyframes when the object dies; one whose end the host refused is not ended again. A
// suite the host lacks throws 516.
#pragma once
#include <memory>

#include "AEGP_KeyframeSuite.h"
#include "AEGP_SuiteHandler.h"

class KeyframeEditObject {
 public:
  KeyframeEditObject(SPBasicSuite* basic, AEGP_StreamRefH stream);
  ~KeyframeEditObject();
  KeyframeEditObject(const KeyframeEditObject&) = delete;
  KeyframeEditObject& operator=(const KeyframeEditObject&) = delete;

  // -1 when the host gives no count.
  A_long GetStreamNumKFs();
  // Value 0, scale 1 when the host gives no time.
  A_Time GetKeyframeTime(int index, short timeMode);
  A_Err DeleteKeyframe(int index);

  // Opens a batch; while one is open, a second is refused with A_Err_PARAMETER and no host call.
  A_Err StartAddKeyframes();
  // The index of the new keyframe in the batch; -1 when the host gives none or no batch is open.
  A_long AddKeyframes(A_Time const* time, short timeMode);
  A_Err SetAddKeyframe(int index, AEGP_StreamValue2 const* value);
  // Ends the batch, adding its keyframes when add is true. The batch is given up whatever the host answers: a
  // refused end is not tried again, here or at destruction. Without an open batch: A_Err_PARAMETER and no host
  // call.
  A_Err EndAddKeyframes(bool add);

 private:
  const AEGP_KeyframeSuite4& suite();

  std::unique_ptr<AEGP_SuiteHandler> suites;
  AEGP_StreamRefH stream;
  A_short dimensionality;  // of the stream's values, asked once at construction
  AEGP_AddKeyframesInfoH batch;
};
