// How kernel parameters become bank slots: runs, names, definitions and stream defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "ParamMapping.h"

namespace {

using namespace ParamMapping;
using T = pbVariable;
using ParamMappingTest = HostFixture;

// Zero for control or ptype leaves the parameter without a host control or parameter kind, so
// these rows are mapped by their variable type alone.
pbParameter param(T::pbVariableType type, const char* name, int control = 0, int ptype = 0) {
  pbParameter p;
  p.type = type;
  p.setName(name);
  p.aeUIControl = control;
  p.parameterType = ptype;
  return p;
}

// A run of slot definitions as the host holds them before the mapping edits them.
struct Slots {
  // Each definition is zeroed so fields the mapping never writes read as zero in the checks, such
  // as a colour's alpha; ptrs points into defs, so defs must not grow after construction or those
  // pointers dangle.
  explicit Slots(int n, PF_ParamType type) : defs(n), ptrs(n) {
    for (int k = 0; k < n; ++k) {
      std::memset(&defs[k], 0, sizeof defs[k]);
      defs[k].param_type = type;
      ptrs[k] = &defs[k];
    }
  }
  // The width and height stand for the layer size that point defaults are measured against; 1920
  // by 1080 is used when a test does not care.
  void setup(const pbParameter& p, A_long w = 1920, A_long h = 1080) {
    setupSlots(
        p, ptrs.data(), static_cast<int>(ptrs.size()), w, h,
        [](void* self, const aeString& text) {
          // The callback gets this object back through the opaque pointer and keeps its own copy
          // of the popup text, so the returned pointer stays valid while the Slots lives and until
          // the next popup is set up.
          auto* s = static_cast<Slots*>(self);
          s->popup = text.c_str();
          return s->popup.c_str();
        },
        this);
  }
  // One definition per slot in the run, as setupSlots expects to find them.
  std::vector<PF_ParamDef> defs;
  std::vector<PF_ParamDef*> ptrs;
  std::string popup;
};

// Values are 16.16 fixed point: 1.25 becomes 81920, and -0.00001 becomes -0.655 before rounding,
// which rounds away from zero to -1. 1e9 saturates at the largest int, -1e9 at the smallest, and
// NaN gives 0.
TEST(ParamMappingConversions, FixedRoundsHalfAwayFromZeroAndSaturates) {
  struct Row {
    float in;
    PF_Fixed out;
  } rows[] = {{1.25f, 81920},        {-0.00001f, -1},           {0.5f, 32768},
              {-1.0f, -65536},       {32767.0f, 2147418112},    {1e9f, 2147483647},
              {-1e9f, -2147483647 - 1}, {0.0f, 0}};
  for (const Row& r : rows) EXPECT_EQ(toFixed(r.in), r.out) << r.in;
  EXPECT_EQ(toFixed(std::nanf("")), 0);
}

// A value is scaled by 255 and truncated, so 0.5 gives 127.5 and then 127; anything outside 0 to 1
// is clamped to 0 or 255.
TEST(ParamMappingConversions, ByteTruncatesAndClamps) {
  struct Row {
    float in;
    int out;
  } rows[] = {{0.5f, 127}, {1.0f, 255}, {0.0f, 0}, {2.0f, 255}, {-0.5f, 0}, {1.0f / 255.0f, 1}};
  for (const Row& r : rows) EXPECT_EQ(toByte(r.in), r.out) << r.in;
}

// A kernel 4x4 matrix starting at 120 gets only 4 slots, and a start of 124 gets none, so the bank
// stops there; a start of -1 also gives 0. Points, colours, angles, positions and enumerations
// take one slot, whereas the percentage kind stays per component.
TEST_F(ParamMappingTest, RunsCountOneSlotForSingleControlsElsePerComponentAndStopAtTheBankEnd) {
  struct Row {
    pbParameter p;
    int first, run;
  } rows[] = {
      {param(T::pbFloat, "a"), 44, 1},
      {param(T::pbFloat3, "a"), 44, 3},
      {param(T::pbFloat4x4, "a"), 44, 16},
      {param(T::pbInt3, "a"), 34, 3},
      {param(T::pbBool2, "a"), 4, 2},
      {param(T::pbFloat2, "a", aePoint), 94, 1},
      {param(T::pbFloat4, "a", aeColor), 114, 1},
      {param(T::pbFloat3, "a", 0, colorRGB), 114, 1},
      {param(T::pbFloat2, "a", 0, position), 94, 1},
      {param(T::pbInt2, "a", 0, enumeration), 24, 1},
      {param(T::pbFloat3, "a", aeAngle), 104, 1},
      {param(T::pbFloat3, "a", 0, percentage), 44, 3},
      {param(T::pbFloat4x4, "a"), 120, 4},
      {param(T::pbFloat, "a"), -1, 0},
      {param(T::pbFloat, "a"), 124, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(slotRun(r.p, r.first), r.run) << r.p.type << " at " << r.first;
}

// A run of one slot drops the index suffix. The output keeps 31 characters plus the terminator, so
// a 30-character name is cut to 28 before "[1]" and to 27 before "[15]".
TEST_F(ParamMappingTest, NamesPreferTheHostNameThenTheDisplayNameAndCutLongRuns) {
  char name[32];
  pbParameter p = param(T::pbFloat3, "scale");
  slotName(p, 2, 3, name);
  EXPECT_STREQ(name, "scale[2]");
  p.setDisplayName("Shown");
  slotName(p, 0, 1, name);
  EXPECT_STREQ(name, "Shown");
  p.setAeDisplayName("Host");
  slotName(p, 0, 1, name);
  EXPECT_STREQ(name, "Host");

  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  pbParameter q = param(T::pbFloat2, thirty.c_str());
  slotName(q, 1, 2, name);
  EXPECT_EQ(std::string(name), thirty.substr(0, 28) + "[1]");
  slotName(q, 15, 16, name);
  EXPECT_EQ(std::string(name), thirty.substr(0, 27) + "[15]");
}

// The default is not limited to the slider range: 40000 still saturates like toFixed, while the
// kernel's ±100000 range is cut to ±32767 in fixed point.
TEST_F(ParamMappingTest, FloatSlotsTakeDefaultsAndRangesLimitedToTheSliderRange) {
  pbParameter p = param(T::pbFloat2, "amount");
  p.defaultValue.f[0] = 0.5f;
  p.minValue.f[0] = 0.0f;
  p.maxValue.f[0] = 1.0f;
  p.defaultValue.f[1] = 40000.0f;
  p.minValue.f[1] = -100000.0f;
  p.maxValue.f[1] = 100000.0f;
  Slots s(2, PF_Param_FIX_SLIDER);
  s.setup(p);
  EXPECT_STREQ(s.defs[0].name, "amount[0]");
  EXPECT_EQ(s.defs[0].u.fd.dephault, 32768);
  EXPECT_EQ(s.defs[0].u.fd.valid_min, 0);
  EXPECT_EQ(s.defs[0].u.fd.slider_max, 65536);
  EXPECT_EQ(s.defs[0].flags, 0x20);
  EXPECT_EQ(s.defs[1].u.fd.dephault, toFixed(40000.0f));
  EXPECT_EQ(s.defs[1].u.fd.valid_min, -32767 * 65536);
  EXPECT_EQ(s.defs[1].u.fd.valid_max, 32767 * 65536);
}

// An integer slider keeps -100000 as both its valid and slider minimum. Each checkbox takes its
// own component's default, so only the first box starts ticked.
TEST_F(ParamMappingTest, IntegerRangesAreNotLimitedAndBoolsSetTheirBoxes) {
  pbParameter p = param(T::pbInt, "count");
  p.defaultValue.i[0] = 3;
  p.minValue.i[0] = -100000;
  p.maxValue.i[0] = 9;
  Slots s(1, PF_Param_SLIDER);
  s.setup(p);
  EXPECT_EQ(s.defs[0].u.sd.dephault, 3);
  EXPECT_EQ(s.defs[0].u.sd.valid_min, -100000);
  EXPECT_EQ(s.defs[0].u.sd.slider_min, -100000);
  EXPECT_EQ(s.defs[0].u.sd.valid_max, 9);

  pbParameter b = param(T::pbBool2, "flags");
  b.defaultValue.b[0] = 1;
  Slots boxes(2, PF_Param_CHECKBOX);
  boxes.setup(b);
  EXPECT_EQ(boxes.defs[0].u.bd.dephault, 1);
  EXPECT_EQ(boxes.defs[1].u.bd.dephault, 0);
}

// The kernel maximum as well as the name text decides the choice count: a maximum of 5 with three
// names still gives 6 choices. Popup values count from 1, so a kernel default of 0 shows as choice
// 1.
TEST_F(ParamMappingTest, PopupsCountChoicesAndStartAtTheKernelDefaultPlusOne) {
  struct Row {
    int control, ptype;
    int32_t max, dflt;
    const char* text;
    int choices;
  } rows[] = {
      {aePopup, 0, 2, 0, "A|B|C", 4},
      {aePopup, 0, 5, 2, "A|B|C", 6},
      {0, enumeration, 3, 1, "x|y|z|w", 4},
  };
  for (const Row& r : rows) {
    pbParameter p = param(T::pbInt, "mode", r.control, r.ptype);
    p.maxValue.i[0] = r.max;
    p.defaultValue.i[0] = r.dflt;
    // Host popups take their names from the popup string, enumerations from their enum values.
    if (r.control) p.setAePopupString(r.text);
    else p.setEnumValues(r.text);
    Slots s(1, PF_Param_POPUP);
    s.setup(p);
    EXPECT_EQ(s.defs[0].u.pd.num_choices, r.choices);
    EXPECT_EQ(s.defs[0].u.pd.value, r.dflt + 1);
    EXPECT_EQ(s.defs[0].u.pd.dephault, r.dflt + 1);
    EXPECT_STREQ(s.defs[0].u.pd.names, r.text);
    // The stream default also starts at the kernel default plus one, matching the slot.
    const StreamDefault d = streamDefault(p, 0, 100, 100);
    EXPECT_EQ(d.v[0], r.dflt + 1);
  }
}

// Slot defaults are percentages of the layer: 100 of a 200-pixel width and 50 of a 100-pixel
// height are both 50%, so 50 times 65536. The stream default keeps the pixel values instead.
TEST_F(ParamMappingTest, PointsAreDefaultedInPercentOfTheLayerAndStreamsInPixels) {
  pbParameter p = param(T::pbFloat2, "centre", aePoint);
  p.defaultValue.f[0] = 100;
  p.defaultValue.f[1] = 50;
  Slots s(1, PF_Param_POINT);
  s.setup(p, 200, 100);
  EXPECT_EQ(s.defs[0].u.td.x_dephault, 3276800);
  EXPECT_EQ(s.defs[0].u.td.y_dephault, 3276800);
  StreamDefault d = streamDefault(p, 0, 200, 100);
  EXPECT_EQ(d.kind, StreamDefault::TwoD);
  EXPECT_EQ(d.v[0], 100);
  EXPECT_EQ(d.v[1], 50);

  // A relative default overrides the absolute one: 0.25 and 0.75 give 25% and 75% for the slot,
  // and 50 and 75 pixels for the stream on a 200 by 100 layer.
  p.hasAePointRelativeDefaultValue = true;
  p.aePointRelativeDefaultValue = {0.25f, 0.75f};
  s.setup(p, 200, 100);
  EXPECT_EQ(s.defs[0].u.td.x_dephault, 25 * 65536);
  EXPECT_EQ(s.defs[0].u.td.y_dephault, 75 * 65536);
  d = streamDefault(p, 0, 200, 100);
  EXPECT_EQ(d.v[0], 50);
  EXPECT_EQ(d.v[1], 75);

  // A layer without extent leaves the centre instead of dividing by zero.
  p.hasAePointRelativeDefaultValue = false;
  s.setup(p, 0, 0);
  EXPECT_EQ(s.defs[0].u.td.x_dephault, 50 * 65536);
}

// Colour components go through toByte, so 0.5 becomes 127 and a component left at zero stays 0.
// The stream puts alpha first, so an RGB parameter streams 1.0 as its alpha ahead of red, green
// and blue.
TEST_F(ParamMappingTest, ColoursDefaultAsBytesAndStreamWithOpaqueAlphaForRGB) {
  pbParameter p = param(T::pbFloat3, "tint", 0, colorRGB);
  p.defaultValue.f[0] = 1.0f;
  p.defaultValue.f[1] = 0.5f;
  Slots s(1, PF_Param_COLOR);
  s.setup(p);
  EXPECT_EQ(s.defs[0].u.cd.dephault.red, 255);
  EXPECT_EQ(s.defs[0].u.cd.dephault.green, 127);
  EXPECT_EQ(s.defs[0].u.cd.dephault.blue, 0);
  EXPECT_EQ(s.defs[0].u.cd.dephault.alpha, 0);
  const StreamDefault d = streamDefault(p, 0, 10, 10);
  EXPECT_EQ(d.kind, StreamDefault::Color);
  EXPECT_EQ(d.v[0], 1.0);
  EXPECT_EQ(d.v[1], 1.0);
  EXPECT_EQ(d.v[2], 0.5);
  EXPECT_EQ(d.v[3], 0.0);

  // An out-of-range colour clamps: 3.0 red gives 255 and -1 alpha gives 0.
  pbParameter over = param(T::pbFloat4, "hot", aeColor);
  over.defaultValue.f[0] = 3.0f;
  over.defaultValue.f[3] = -1.0f;
  s.setup(over);
  EXPECT_EQ(s.defs[0].u.cd.dephault.red, 255);
  EXPECT_EQ(s.defs[0].u.cd.dephault.alpha, 0);
}

// Angles are fixed point in degrees, so 90 becomes 90 times 65536, with the kernel range kept as
// given.
TEST_F(ParamMappingTest, AnglesAndPercentSlidersSetTheirFirstSlot) {
  pbParameter a = param(T::pbFloat, "turn", aeAngle);
  a.defaultValue.f[0] = 90;
  a.minValue.f[0] = -180;
  a.maxValue.f[0] = 180;
  Slots s(1, PF_Param_ANGLE);
  s.setup(a);
  EXPECT_EQ(s.defs[0].u.ad.dephault, 90 * 65536);
  EXPECT_EQ(s.defs[0].u.ad.valid_min, -180 * 65536);
  EXPECT_EQ(s.defs[0].flags, 0x20);

  struct Row {
    int control, ptype;
    A_short flags;
  } rows[] = {{aePercentSlider, 0, 1}, {aeOneChannelColor, 0, 2}, {0, percentage, 1}};
  // Percent sliders and percentage parameters get display flag 1, a one-channel colour gets 2, and
  // every row starts collapsed.
  for (const Row& r : rows) {
    pbParameter p = param(T::pbFloat, "level", r.control, r.ptype);
    p.maxValue.f[0] = 100;
    Slots f(1, PF_Param_FIX_SLIDER);
    f.setup(p);
    EXPECT_EQ(f.defs[0].u.fd.display_flags, r.flags);
    EXPECT_EQ(f.defs[0].u.fd.valid_max, 100 * 65536);
    EXPECT_EQ(f.defs[0].flags, PF_ParamFlag_START_COLLAPSED) << r.control << " " << r.ptype;
  }
}

// For plain types the chosen component's default lands in v[0] as a double; a bool component that
// is not set gives 0.
TEST_F(ParamMappingTest, StreamDefaultsOfPlainTypes) {
  pbParameter f = param(T::pbFloat2, "f");
  f.defaultValue.f[1] = 2.5f;
  EXPECT_EQ(streamDefault(f, 1, 1, 1).v[0], 2.5);
  pbParameter i = param(T::pbInt2, "i");
  i.defaultValue.i[1] = -7;
  EXPECT_EQ(streamDefault(i, 1, 1, 1).v[0], -7.0);
  pbParameter b = param(T::pbBool3, "b");
  b.defaultValue.b[2] = 1;
  EXPECT_EQ(streamDefault(b, 2, 1, 1).v[0], 1.0);
  EXPECT_EQ(streamDefault(b, 1, 1, 1).v[0], 0.0);
}

}  // namespace
