/*
 * These tests check KeyframeBufferObject, which reads the keyframes of one effect parameter at a
 * time through the host's parameter utility suite. SetParamIndex picks the parameter and fetches
 * its key count. time, timescale and value check out the asked key, first checking in any other
 * key still held. Destruction checks the held key in and returns the suites. The tests also cover
 * refused counts, checkouts and times, keys past the end, and a withheld suite.
 */
#include <gtest/gtest.h>

#include "KeyframeBufferObject.h"
#include "ProjectFixture.h"

namespace {

// The fixture's "amount" (parameter 1, a fixed slider) keyed at 0.5 s and 1 s, and "count" (7, a slider) at 2 s.
class KeyframeBuffers : public ProjectFixture {
 protected:
  // At 30 per second, 0.5 s and 1 s are times 15 and 30, and 2 s is 60. The fixed-slider values
  // 0.25 and 0.75 are 16384 and 49152 in 16.16 form, for example 0.25 × 65536 = 16384.
  void SetUp() override {
    ProjectFixture::SetUp();
    key(1, 0.5, 0.25);
    key(1, 1.0, 0.75);
    key(7, 2.0, 9);
  }
  void key(int param, double seconds, double value) {
    tsyhost::Value v;
    v.num[0] = value;
    tsyhost::Project::insertKey(*effect->params[param], seconds, v);
  }
  // True while the project ledger reports a keyframe still checked out.
  bool keyframeOut() { return project().ledgerReport().find("keyframe(s) checked out") != std::string::npos; }
};

// Index 0 reads a count of 0 without asking the host. Reading time and value of one key checks it
// out once, and moving to key 1 checks key 0 in first. Picking the same parameter again asks
// nothing. Switching to 7 checks the held key in, and reading from 7 checks a new one out.
TEST_F(KeyframeBuffers, ReadsTheKeyframesOfOneParameterAtATime) {
  KeyframeBufferObject k(&in_data);
  EXPECT_EQ(k.GetCount(), 0) << "the input layer";
  EXPECT_EQ(project().calls("PF_GetKeyframeCount"), 0);
  k.SetParamIndex(1);
  EXPECT_EQ(k.GetCount(), 2);
  EXPECT_EQ(k.time(0), 15);
  EXPECT_EQ(k.timescale(0), 30u);
  EXPECT_EQ(k.value(0).u.fd.value, 16384);
  EXPECT_EQ(k.value(0).param_type, PF_Param_FIX_SLIDER);
  EXPECT_EQ(project().calls("PF_CheckoutKeyframe"), 1) << "the same key is checked out once";
  EXPECT_EQ(k.time(1), 30);
  EXPECT_EQ(k.value(1).u.fd.value, 49152);
  EXPECT_EQ(project().calls("PF_CheckinKeyframe"), 1) << "the first key went back before the second came";
  k.SetParamIndex(1);
  EXPECT_EQ(project().calls("PF_GetKeyframeCount"), 1) << "the same parameter: nothing asked";
  k.SetParamIndex(7);
  EXPECT_EQ(project().calls("PF_CheckinKeyframe"), 2);
  EXPECT_FALSE(keyframeOut());
  EXPECT_EQ(k.GetCount(), 1);
  EXPECT_EQ(k.value(0).u.sd.value, 9);
  EXPECT_EQ(k.time(0), 60);
  EXPECT_TRUE(keyframeOut());
}

// Leaving the scope with key 1 held must clear the ledger and return every suite the reader
// acquired.
TEST_F(KeyframeBuffers, DestructionChecksTheHeldKeyframeIn) {
  {
    KeyframeBufferObject k(&in_data);
    k.SetParamIndex(1);
    k.time(1);
    EXPECT_TRUE(keyframeOut());
  }
  EXPECT_EQ(project().ledgerReport(), "");
  EXPECT_EQ(host.suites().imbalanceReport(), "") << "the handler's suites went back";
}

// Key 5 is past the count, so it reads as time 0, timescale 1 and an all-zero definition, and it
// is not checked in. A failed checkout is not remembered: the next read asks again and gets 15. If
// only the time lookup fails, the key is still held, its time reads 0, its value is still given,
// and nothing is misused.
TEST_F(KeyframeBuffers, AKeyTheHostDoesNotGiveReadsNeutralAndIsNotCheckedIn) {
  KeyframeBufferObject k(&in_data);
  k.SetParamIndex(1);
  EXPECT_EQ(k.time(5), 0);
  EXPECT_EQ(k.timescale(5), 1u);
  EXPECT_EQ(k.value(5).param_type, PF_Param_LAYER) << "an all-zero definition";
  project().failCall("PF_CheckoutKeyframe", PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(k.time(0), 0);
  EXPECT_EQ(k.time(0), 15) << "asked again, and given";
  project().failCall("PF_KeyIndexToTime", PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(k.time(1), 0) << "held, without a time";
  EXPECT_EQ(k.value(1).u.fd.value, 49152);
  EXPECT_EQ(project().ledgerReport().find("misuse"), std::string::npos) << project().ledgerReport();
}

// A refused key count makes the parameter read as having no keys.
TEST_F(KeyframeBuffers, ARefusedCountReadsAsNone) {
  KeyframeBufferObject k(&in_data);
  project().failCall("PF_GetKeyframeCount", PF_Err_OUT_OF_MEMORY);
  k.SetParamIndex(1);
  EXPECT_EQ(k.GetCount(), 0);
}

// With the parameter utility suite withheld, SetParamIndex throws PF_Err_BAD_CALLBACK_PARAM as an
// int. The count stays 0 and no project call is made.
TEST_F(KeyframeBuffers, AMissingSuiteThrows516AndLeavesNothingBehind) {
  host.suites().withhold(kPFParamUtilsSuite, 1);
  KeyframeBufferObject k(&in_data);
  try {
    k.SetParamIndex(1);
    FAIL() << "no throw";
  } catch (int e) {
    EXPECT_EQ(e, PF_Err_BAD_CALLBACK_PARAM);
  }
  EXPECT_EQ(k.GetCount(), 0);
  EXPECT_EQ(project().totalCalls(), 0);
}

}  // namespace
