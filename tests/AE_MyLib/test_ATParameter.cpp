/*
 * These tests check ATParameter, which checks effect parameters out and back in through in_data's
 * interaction callbacks against a simulated project. The fixture swaps checkout_param and
 * checkin_param for recorders. Each recorder logs its call in journal and then forwards it to the
 * saved host callback. That lets tests check the exact order of checkouts and check-ins, including
 * that a failed checkout is never checked in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ATParameter.h"
#include "PF_EffectSuites.h"
#include "ProjectFixture.h"

namespace {

// Every checkout and check-in, in order, as "out N" and "in N".
std::vector<std::string> journal;
// The host's own callbacks, saved in SetUp before the recorders replace them; the recorders call
// through these.
PF_Err (*realCheckout)(PF_ProgPtr, PF_ParamIndex, A_long, A_long, A_u_long, PF_ParamDef*);
PF_Err (*realCheckin)(PF_ProgPtr, PF_ParamDef*);

PF_Err recordCheckout(PF_ProgPtr ref, PF_ParamIndex i, A_long t, A_long step, A_u_long scale, PF_ParamDef* def) {
  journal.push_back("out " + std::to_string(i));
  return realCheckout(ref, i, t, step, scale, def);
}

PF_Err recordCheckin(PF_ProgPtr ref, PF_ParamDef* def) {
  // The check-in is logged by def->uu.id, which this host sets to the parameter index, so the
  // entries pair up with "out N".
  journal.push_back("in " + std::to_string(def->uu.id));
  return realCheckin(ref, def);
}

class ParameterReader : public ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    journal.clear();
    // These must be saved before being overwritten, or the recorders would forward to their own
    // addresses.
    realCheckout = in_data.inter.checkout_param;
    realCheckin = in_data.inter.checkin_param;
    in_data.inter.checkout_param = recordCheckout;
    in_data.inter.checkin_param = recordCheckin;
  }
};

// Constructing the reader already checks out parameter 0, the effect's input layer. Destruction
// checks it back in, giving exactly "out 0", "in 0".
TEST_F(ParameterReader, HoldsParameterZeroFromTheStart) {
  {
    ATParameter p(&in_data);
    EXPECT_EQ(p.err(), 0);
    EXPECT_EQ(p.param().param_type, PF_Param_LAYER);
    EXPECT_EQ(p.param().u.ld.reserved0, layer) << "the effect's own layer";
    EXPECT_EQ(project().liveCheckouts(), 1);
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"out 0", "in 0"}));
}

// The same index at the same time reuses the held parameter, so 5 twice costs one checkout. A new
// current_time, a new index, or an explicit time (here 9) each trigger a new read. Each new read
// first checks in the parameter held before, which is why one checkout stays live.
TEST_F(ParameterReader, ReadsAgainOnlyWhenIndexOrTimeChange) {
  {
    ATParameter p(&in_data);
    p.param(5);
    p.param(5);
    EXPECT_EQ(project().calls("checkout_param"), 2) << "parameter 0, then 5 once";
    in_data.current_time = 1;
    p.param(5);
    p.param(7);
    p.param(7, 9);
    p.param(7, 9);
    EXPECT_EQ(project().liveCheckouts(), 1);
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"out 0", "in 0", "out 5", "in 5", "out 5", "in 5", "out 7", "in 7",
                                               "out 7", "in 7"}));
}

// A fixed slider's 16.16 value reads as 0.5, and the angle comes back in radians.
TEST_F(ParameterReader, TypedReadersConvertTheHostsNumbers) {
  in_data.downsample_x = PF_RationalScale{1, 2};
  in_data.downsample_y = PF_RationalScale{1, 4};
  ATParameter p(&in_data);
  EXPECT_DOUBLE_EQ(p.valueFromFixed(1), 0.5);
  EXPECT_DOUBLE_EQ(p.angleInRadian(2), 3.141592653589793 / 2);
  EXPECT_DOUBLE_EQ(p.valueFromPointX(3), 200.0);
  EXPECT_DOUBLE_EQ(p.valueFromPointY(3), 200.0);
  EXPECT_EQ(p.valueColor(4), 0xFFFFu) << "opaque red";
  EXPECT_EQ(p.param(5).u.pd.value, 3);
  EXPECT_EQ(p.param(6).u.bd.value, 1);
  EXPECT_EQ(p.param(7).u.sd.value, 7);
  EXPECT_EQ(p.param(8).u.ld.reserved0, nullptr) << "no layer chosen";
}

// Keys at 0 s (the current value) and 1 s (180) make the angle read π/2 now and π at time 30. Time
// 30 is 1 s at the fixture's timescale of 30.
TEST_F(ParameterReader, ReadersTakeTheValueAtTheGivenTime) {
  tsyhost::StreamNode& angle = *effect->params[2];
  tsyhost::Value half = angle.value;
  half.num[0] = 180;
  tsyhost::Project::insertKey(angle, 0.0, angle.value);
  angle.keys[tsyhost::Project::insertKey(angle, 1.0, half)].value = half;
  ATParameter p(&in_data);
  EXPECT_DOUBLE_EQ(p.angleInRadian(2), 3.141592653589793 / 2);
  EXPECT_DOUBLE_EQ(p.angleInRadian(2, 30), 3.141592653589793);
  tsyhost::Layer& other = project().addLayer(*comp, footage, "Other");
  // A layer parameter is stored as the layer's id, and reading it gives that layer (as reserved0)
  // and its width.
  effect->params[8]->value.num[0] = other.id;
  EXPECT_EQ(p.param(8).u.ld.reserved0, &other);
  EXPECT_EQ(p.param(8).u.ld.width, 640);
}

// When the checkout fails, err() reports the host's code and the held definition reads as zeros.
// No check-in is logged for 3. The next successful read clears err() back to 0.
TEST_F(ParameterReader, AFailedCheckoutIsNotCheckedIn) {
  {
    ATParameter p(&in_data);
    project().failCall("checkout_param", PF_Err_OUT_OF_MEMORY);
    p.param(3);
    EXPECT_EQ(p.err(), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(p.param().u.td.x_value, 0) << "nothing held";
    p.param(4);
    EXPECT_EQ(p.err(), 0);
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"out 0", "in 0", "out 3", "out 4", "in 4"}));
}

// An index beyond the effect's parameters is refused with PF_Err_BAD_CALLBACK_PARAM.
TEST_F(ParameterReader, AnIndexTheEffectLacksIsRefused) {
  ATParameter p(&in_data);
  p.param(99);
  EXPECT_EQ(p.err(), PF_Err_BAD_CALLBACK_PARAM);
}

// MakePopup names the options button through version 1 of the effect UI suite. With that suite
// withheld it still returns 0 and leaves the name as it was. Acquires and releases of the suite
// stay balanced either way.
TEST_F(ParameterReader, OptionsButtonLabel) {
  EXPECT_EQ(MakePopup(&in_data, "PB Info"), 0);
  EXPECT_EQ(project().optionsButtonName, "PB Info");
  host.suites().withhold(kPFEffectUISuite, 1);
  EXPECT_EQ(MakePopup(&in_data, "Other"), 0);
  EXPECT_EQ(project().optionsButtonName, "PB Info");
  EXPECT_EQ(host.suites().acquired(kPFEffectUISuite, 1), host.suites().released(kPFEffectUISuite, 1));
}

}  // namespace
