/*
 * Runs one SlotAssigner over each list of parameters and checks the slot it hands each one, or -1
 * when none is left. Each kind of parameter has its own block: bools from 4 (20 slots), popups
 * from 24 (10), ints from 34 (10), floats from 44 (50), points from 94, angles from 104 and
 * colours from 114 (10 each). Since one assigner serves the whole list, a result depends on every
 * parameter before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SlotAssigner.h"
#include "pbVariable.h"

namespace {

// Control codes for the first argument of assign; 0 stands for no control.
enum { aePopup = 1, aeAngle = 2, aePercentSlider = 3, aeOneChannelColor = 4, aePoint = 5, aeColor = 6 };
// Parameter-type codes, consulted when no control decides; 0 stands for none.
enum { angleDegrees = 1, angleRadians = 2, position = 6, colorRGB = 8, colorRGBA = 10, enumeration = 11 };
using T = pbVariable;

struct Param {
  int control;
  int paramType;
  int type;
};

// A fresh assigner per call, so separate lists never share the slots they have used.
std::vector<int> assignAll(const std::vector<Param>& params) {
  SlotAssigner a;
  std::vector<int> out;
  for (const Param& p : params) out.push_back(a.assign(p.control, p.paramType, p.type));
  return out;
}

std::vector<Param> repeat(Param p, int n) { return std::vector<Param>(n, p); }

TEST(SlotAssigner, EachKindStartsAtItsBlock) {
  EXPECT_EQ(assignAll({{0, 0, T::pbBool},
                       {aePopup, 0, T::pbInt},
                       {0, 0, T::pbInt},
                       {0, 0, T::pbFloat},
                       {aePoint, 0, T::pbFloat2},
                       {aeAngle, 0, T::pbFloat},
                       {aeColor, 0, T::pbFloat3},
                       {0, 0, T::pbString},
                       {0, 0, T::pbImage4},
                       {0, 0, T::pbNoType}}),
            (std::vector<int>{4, 24, 34, 44, 94, 104, 114, -1, -1, -1}));
}

TEST(SlotAssigner, ParameterTypesChooseWhenNoControlDoes) {
  EXPECT_EQ(assignAll({{0, angleDegrees, T::pbFloat},
                       {0, position, T::pbFloat2},
                       {0, colorRGB, T::pbFloat3},
                       {0, colorRGBA, T::pbFloat4},
                       {0, enumeration, T::pbInt},
                       {0, angleRadians, T::pbFloat},  // falls through to its variable type
                       {aePercentSlider, 0, T::pbFloat},
                       {aeOneChannelColor, 0, T::pbFloat}}),
            (std::vector<int>{104, 94, 114, 115, 24, 44, 45, 46}));
}

// Vectors take adjacent slots: three 4x4 floats fill 44 to 91, a fourth would need 92 to 107 and
// gets -1, and the float2 still fits at 92 and 93.
TEST(SlotAssigner, VectorsTakeConsecutiveSlotsOnlyWhenAllFit) {
  std::vector<Param> params = repeat({0, 0, T::pbFloat4x4}, 4);
  params.push_back({0, 0, T::pbFloat2});
  params.push_back({0, 0, T::pbFloat});
  EXPECT_EQ(assignAll(params), (std::vector<int>{44, 60, 76, -1, 92, -1}));

  EXPECT_EQ(assignAll({{0, 0, T::pbInt4}, {0, 0, T::pbInt4}, {0, 0, T::pbInt3}, {0, 0, T::pbInt2}, {0, 0, T::pbInt}}),
            (std::vector<int>{34, 38, -1, 42, -1}));
  EXPECT_EQ(assignAll({{0, 0, T::pbFloat3x3}, {0, 0, T::pbFloat2x2}, {0, 0, T::pbPixel4}}),
            (std::vector<int>{44, 53, 57}));
}

// Bools fill 4 to 23; a bool2 after 20 to 22 would need 23 and 24, so it gets -1 while a single
// bool takes 23.
TEST(SlotAssigner, TwentyOneBoolsLeaveTheLastWithout) {
  std::vector<int> got = assignAll(repeat({0, 0, T::pbBool}, 21));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(got[i], 4 + i);
  EXPECT_EQ(got[20], -1);
  EXPECT_EQ(assignAll({{0, 0, T::pbBool4}, {0, 0, T::pbBool4}, {0, 0, T::pbBool4}, {0, 0, T::pbBool4},
                       {0, 0, T::pbBool3}, {0, 0, T::pbBool2}, {0, 0, T::pbBool}}),
            (std::vector<int>{4, 8, 12, 16, 20, -1, 23}));
}

// Ten popups fill 24 to 33; the eleventh gets -1, yet a plain int still starts at 34.
TEST(SlotAssigner, AControlWithItsBlockFullGetsNothingElse) {
  std::vector<Param> params = repeat({aePopup, 0, T::pbInt}, 11);
  params.push_back({0, 0, T::pbInt});
  std::vector<int> got = assignAll(params);
  EXPECT_EQ(got[9], 33);
  EXPECT_EQ(got[10], -1);  // not moved to an integer slider
  EXPECT_EQ(got[11], 34);
}

// Each row gives a block's first slot and its size, and asks for one parameter more than the block
// holds.
TEST(SlotAssigner, BlocksRunOutIndependently) {
  const struct {
    Param p;
    int first, count;
  } cases[] = {
      {{aeAngle, 0, T::pbFloat}, 104, 10}, {{aePoint, 0, T::pbFloat2}, 94, 10}, {{aeColor, 0, T::pbFloat4}, 114, 10},
      {{0, 0, T::pbFloat}, 44, 50},        {{0, 0, T::pbInt}, 34, 10},
  };
  for (const auto& c : cases) {
    std::vector<int> got = assignAll(repeat(c.p, c.count + 1));
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(got[i], c.first + i);
    EXPECT_EQ(got[c.count], -1) << c.first;
  }
}

}  // namespace
