// The values a kernel parameter receives in a frame, from the slots it covers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "HostFixture.h"
#include "ParamMapping.h"
#include "ParamValues.h"

namespace {

using namespace ParamMapping;
using ParamValues::currentValue;
using T = pbVariable;
using ParamValuesTest = HostFixture;

// Slot values as a checkout would give them.
struct Bank : ParamValues::SlotSource {
  // Creates or reuses the def at slot i and stamps its id with the index, so a test sets a slot's
  // value in one line and slot() then finds it.
  PF_ParamDef& at(int i) {
    PF_ParamDef& d = defs[i];
    d.uu.id = i;
    return d;
  }
  // Counts every read, found or not, so tests can check how many checkouts a parameter costs and
  // that no unset slot is asked for; an index never set through at() gives nullptr.
  const PF_ParamDef* slot(int index) override {
    ++reads[index];
    auto it = defs.find(index);
    return it == defs.end() ? nullptr : &it->second;
  }
  std::map<int, PF_ParamDef> defs;
  std::map<int, int> reads;
};

// The control and the parameter type default to 0, so the plain one-slot-per-component path is
// taken unless a test names a UI control or a parameter type.
pbParameter param(T::pbVariableType type, int control = 0, int ptype = 0) {
  pbParameter p;
  p.type = type;
  p.setName("p");
  p.aeUIControl = control;
  p.parameterType = ptype;
  return p;
}

// A zero on either side yields 1 rather than 0 or a division by zero, while 1 over 2 gives the
// plain quotient 0.5.
TEST(ParamValuesRatio, ZeroNumeratorOrDenominatorCountsAsOne) {
  EXPECT_EQ(ParamValues::ratio(1, 2), 0.5f);
  EXPECT_EQ(ParamValues::ratio(0, 2), 1.0f);
  EXPECT_EQ(ParamValues::ratio(3, 0), 1.0f);
}

// The loop runs once with the popup control and once with control 0 and type enumeration; both
// paths must turn the host's one-based choice 3 into the kernel's 2.
TEST_F(ParamValuesTest, PopupChoiceReachesTheKernelCountingFromZero) {
  for (int control : {int(aePopup), 0}) {
    Bank bank;
    bank.at(26).u.pd.value = 3;
    const pbParameter p = param(T::pbInt, control, control ? 0 : enumeration);
    EXPECT_EQ(currentValue(p, 26, bank, 1, 1).i[0], 2);
  }
}

// Whatever int the host hands in: choices count down by one, and the lowest int, with nothing below it, stays.
TEST_F(ParamValuesTest, PopupValuesOfAnyIntReachTheKernelWithoutOverflow) {
  // 0 comes through as -1, so nothing is clamped at zero; only INT32_MIN is kept from wrapping.
  const struct {
    A_long host;
    int32_t kernel;
  } cases[] = {
      {1, 0}, {0, -1}, {INT32_MAX, INT32_MAX - 1}, {INT32_MIN + 1, INT32_MIN}, {INT32_MIN, INT32_MIN},
  };
  for (int control : {int(aePopup), 0}) {
    const pbParameter p = param(T::pbInt, control, control ? 0 : enumeration);
    for (const auto& c : cases) {
      Bank bank;
      // A fresh bank for each case, so a value left by an earlier row is never read.
      bank.at(24).u.pd.value = c.host;
      EXPECT_EQ(currentValue(p, 24, bank, 1, 1).i[0], c.kernel) << "host value " << c.host;
    }
  }
}

TEST_F(ParamValuesTest, PointsAreReadInFullResolutionPixelsWithOneCheckout) {
  Bank bank;
  bank.at(94).u.td.x_value = 100 * 65536;
  bank.at(94).u.td.y_value = 50 * 65536;
  // The point is stored as 100 and 50 in 16.16; divided by the 0.5 scale factors it gives 200 and
  // 100 full-resolution pixels.
  const pbValueUnion v = currentValue(param(T::pbFloat2, aePoint), 94, bank, 0.5f, 0.5f);
  EXPECT_EQ(v.f[0], 200.0f);
  EXPECT_EQ(v.f[1], 100.0f);
  // Both coordinates come from the one slot, checked out once.
  EXPECT_EQ(bank.reads[94], 1);
  // Scale factors of 0 leave the stored 100 unchanged, as ratio() counts a zero as one.
  const pbValueUnion w = currentValue(param(T::pbFloat2, 0, position), 94, bank, 0.0f, 0.0f);
  EXPECT_EQ(w.f[0], 100.0f);
}

TEST_F(ParamValuesTest, ColoursAreDividedBy255AndRGBLeavesTheFourthSlotZero) {
  Bank bank;
  // PF_Pixel runs alpha, red, green, blue, so red 255 gives f[0] 1.0, blue 102 gives f[2] 0.4 and
  // alpha 51 gives f[3] 0.2: the kernel sees r, g, b, a.
  bank.at(114).u.cd.value = PF_Pixel{51, 255, 0, 102};
  pbValueUnion v = currentValue(param(T::pbFloat4, aeColor), 114, bank, 1, 1);
  EXPECT_FLOAT_EQ(v.f[0], 1.0f);
  EXPECT_FLOAT_EQ(v.f[2], 0.4f);
  EXPECT_FLOAT_EQ(v.f[3], 0.2f);
  // An RGB float3 fills three components from the same pixel and leaves f[3] at zero.
  v = currentValue(param(T::pbFloat3, 0, colorRGB), 114, bank, 1, 1);
  EXPECT_FLOAT_EQ(v.f[2], 0.4f);
  EXPECT_EQ(v.f[3], 0.0f);
  v = currentValue(param(T::pbFloat4, 0, colorRGBA), 114, bank, 1, 1);
  EXPECT_FLOAT_EQ(v.f[3], 0.2f);
}

// Each component takes the next slot from the given index: float2 reads 44 and 45, int2 34 and 35,
// bool3 4 to 6.
TEST_F(ParamValuesTest, PlainTypesReadOneSlotPerComponent) {
  Bank bank;
  bank.at(44).u.fd.value = 98304;   // 1.5
  bank.at(45).u.fd.value = -32768;  // -0.5
  pbValueUnion v = currentValue(param(T::pbFloat2), 44, bank, 1, 1);
  EXPECT_EQ(v.f[0], 1.5f);
  EXPECT_EQ(v.f[1], -0.5f);

  bank.at(34).u.sd.value = -4;
  bank.at(35).u.sd.value = 9;
  v = currentValue(param(T::pbInt2), 34, bank, 1, 1);
  EXPECT_EQ(v.i[0], -4);
  EXPECT_EQ(v.i[1], 9);

  bank.at(4).u.bd.value = 1;
  bank.at(5).u.bd.value = 0;
  // A checkbox holding 7 reaches the kernel as 1: any nonzero value counts as true.
  bank.at(6).u.bd.value = 7;
  v = currentValue(param(T::pbBool3), 4, bank, 1, 1);
  EXPECT_EQ(v.b[0], 1);
  EXPECT_EQ(v.b[1], 0);
  EXPECT_EQ(v.b[2], 1);
  EXPECT_EQ(v.i[1], 0);

  // Angles are 16.16 degrees, so 45 × 65536 reads as 45.0, whether chosen by the aeAngle control
  // or the angleDegrees type.
  bank.at(104).u.ad.value = 45 * 65536;
  EXPECT_EQ(currentValue(param(T::pbFloat, aeAngle), 104, bank, 1, 1).f[0], 45.0f);
  EXPECT_EQ(currentValue(param(T::pbFloat, 0, angleDegrees), 104, bank, 1, 1).f[0], 45.0f);
}

TEST_F(ParamValuesTest, ARunNeverReadsPastTheBank) {
  Bank bank;
  // Slots 120 to 123 each hold their own index in 16.16; a float4x4 from 120 finds only four of
  // its components there, so f[3] is 123 and f[4] is left 0.
  for (int i = 120; i < 124; ++i) bank.at(i).u.fd.value = 65536 * i;
  const pbValueUnion v = currentValue(param(T::pbFloat4x4), 120, bank, 1, 1);
  EXPECT_EQ(v.f[3], 123.0f);
  EXPECT_EQ(v.f[4], 0.0f);
  EXPECT_EQ(bank.reads.count(124), 0u);
}

}  // namespace
