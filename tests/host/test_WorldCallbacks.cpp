/*
 * Tests the host's world callbacks from the call data (new_world, dispose_world, copy) and its
 * 16-bit and float iteration suites, over worlds whose pixels are set and read directly with
 * Worlds::set and Worlds::get. Worlds made through new_world count as the effect's and are tracked
 * by the host's ledger. Worlds made with host.worlds().create serve as sources the test fills
 * itself. Failures are injected through project.failCall by callback or suite name, and each test
 * must leave the ledger report empty by the end.
 */
#include <gtest/gtest.h>

#include <limits>

#include "PF_IterateSuites.h"
#include "SuiteUserFixture.h"

namespace {

using tsyhost::Depth;
using tsyhost::Pixel;

// The call data's world callbacks and the host's pixel iteration over worlds whose pixels a test sets.
class WorldCallbacks : public SuiteUserFixture {
 protected:
  // The base TearDown runs first, then the ledger must be empty: a world from new_world left
  // undisposed would show up as a report like the one the first test expects before it disposes.
  void TearDown() override {
    SuiteUserFixture::TearDown();
    EXPECT_EQ(host.ledgerReport(), "");
  }
  // The callbacks and in_data an effect would be given; in_data is what the iteration suites take
  // as their first argument.
  PF_UtilCallbacks& utils = *host.utils();
  PF_InData in_data = host.makeInData();
};

// The flag alone picks the depth: PF_NewWorldFlag_NONE gives ARGB32 and
// PF_NewWorldFlag_DEEP_PIXELS gives ARGB64. A second dispose of the same world is refused with
// PF_Err_BAD_CALLBACK_PARAM.
TEST_F(WorldCallbacks, NewWorldIsEightBitsOrSixteenWithDeepPixelsAndDisposedOnce) {
  PF_EffectWorld w8{}, w16{};
  ASSERT_EQ(utils.new_world(nullptr, 3, 2, PF_NewWorldFlag_NONE, &w8), 0);
  ASSERT_EQ(utils.new_world(nullptr, 3, 2, PF_NewWorldFlag_DEEP_PIXELS, &w16), 0);
  PF_PixelFormat f;
  ASSERT_EQ(host.worlds().suiteFormat(&w8, &f), 0);
  EXPECT_EQ(f, PF_PixelFormat_ARGB32);
  ASSERT_EQ(host.worlds().suiteFormat(&w16, &f), 0);
  EXPECT_EQ(f, PF_PixelFormat_ARGB64);
  // Both worlds are still the effect's here; after the two disposals the ledger must be empty for
  // TearDown.
  EXPECT_EQ(host.ledgerReport(), "worlds: 2 world(s) made by the effect not disposed of");
  EXPECT_EQ(utils.dispose_world(nullptr, &w8), 0);
  EXPECT_EQ(utils.dispose_world(nullptr, &w16), 0);
  EXPECT_EQ(utils.dispose_world(nullptr, &w16), PF_Err_BAD_CALLBACK_PARAM);
}

// Deep pixels stored into 8 and 16 bits are clamped to the range those hold; NaN, which has no place in it, is 0.
TEST_F(WorldCallbacks, PixelsStoredAtEightAndSixteenBitsAreClampedAndNaNIsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (Depth depth : {Depth::Bits8, Depth::Bits16}) {
    PF_EffectWorld* w = host.worlds().create(1, 1, depth);
    // Pixel is a, r, g, b: alpha NaN becomes 0, red -1 clamps to 0, green 2 clamps to 1, and blue
    // 0.5 survives within one 8-bit step (1/255).
    tsyhost::Worlds::set(*w, depth, 0, 0, Pixel{nan, -1.0f, 2.0f, 0.5f});
    const Pixel p = tsyhost::Worlds::get(*w, depth, 0, 0);
    EXPECT_EQ(p.a, 0.0f);
    EXPECT_EQ(p.r, 0.0f);
    EXPECT_EQ(p.g, 1.0f);
    EXPECT_NEAR(p.b, 0.5f, 1.0f / 255);
  }
}

// Red is x/4 and green y/4, so pixel (3,2) holds 0.75 and 0.5; with both rectangles null the whole
// world is copied.
TEST_F(WorldCallbacks, CopyTakesWholeWorldsOrRectanglesOfOneDepthScalingToTheDestination) {
  PF_EffectWorld* src = host.worlds().create(4, 3, Depth::Bits8);
  for (A_long y = 0; y < 3; ++y)
    for (A_long x = 0; x < 4; ++x) tsyhost::Worlds::set(*src, Depth::Bits8, x, y, Pixel{1, x / 4.0f, y / 4.0f, 0});
  PF_EffectWorld dst{};
  ASSERT_EQ(utils.new_world(nullptr, 4, 3, 0, &dst), 0);
  ASSERT_EQ(utils.copy(nullptr, src, &dst, nullptr, nullptr), 0);
  EXPECT_NEAR(tsyhost::Worlds::get(dst, Depth::Bits8, 3, 2).r, 0.75f, 0.003f);
  EXPECT_NEAR(tsyhost::Worlds::get(dst, Depth::Bits8, 3, 2).g, 0.5f, 0.003f);
  // PF_Rect is left, top, right, bottom with right and bottom exclusive. `from` is columns 1–2 of
  // row 1 and `to` is the same size, so destination (1,0) gets source (2,1), whose red is 2/4 =
  // 0.5.
  PF_Rect from{1, 1, 3, 2}, to{0, 0, 2, 1}, wide{0, 0, 3, 1}, outside{3, 2, 5, 3};
  ASSERT_EQ(utils.copy(nullptr, src, &dst, &from, &to), 0);
  EXPECT_NEAR(tsyhost::Worlds::get(dst, Depth::Bits8, 1, 0).r, 0.5f, 0.003f);
  // Scaled: each destination pixel takes the source pixel under its centre.
  ASSERT_EQ(utils.copy(nullptr, src, &dst, &from, &wide), 0);
  // Three destination columns over two source columns: centres 0.5, 1.5, 2.5 land at source x
  // 1.33, 2 and 2.67, so columns 1, 2, 2, with reds 0.25, 0.5, 0.5.
  const float widened[3] = {0.25f, 0.5f, 0.5f};
  for (A_long x = 0; x < 3; ++x) EXPECT_NEAR(tsyhost::Worlds::get(dst, Depth::Bits8, x, 0).r, widened[x], 0.003f) << x;
  PF_EffectWorld small{};
  ASSERT_EQ(utils.new_world(nullptr, 2, 1, 0, &small), 0);
  // Shrinking 4x3 to 2x1: x centres 0.5 and 1.5 land on source columns 1 and 3 (red 0.25, 0.75),
  // and the y centre lands on row 1 (green 0.25).
  ASSERT_EQ(utils.copy(nullptr, src, &small, nullptr, nullptr), 0);
  EXPECT_NEAR(tsyhost::Worlds::get(small, Depth::Bits8, 0, 0).r, 0.25f, 0.003f);
  EXPECT_NEAR(tsyhost::Worlds::get(small, Depth::Bits8, 1, 0).r, 0.75f, 0.003f);
  EXPECT_NEAR(tsyhost::Worlds::get(small, Depth::Bits8, 1, 0).g, 0.25f, 0.003f);
  // A rectangle of zero width and height gives nothing to scale from.
  PF_Rect none{1, 1, 1, 1};
  EXPECT_EQ(utils.copy(nullptr, src, &small, &none, nullptr), PF_Err_BAD_CALLBACK_PARAM) << "nothing to scale";
  EXPECT_EQ(utils.dispose_world(nullptr, &small), 0);
  // `outside` reaches column 5 of a four-column source.
  EXPECT_EQ(utils.copy(nullptr, src, &dst, &outside, &outside), PF_Err_BAD_CALLBACK_PARAM);
  PF_EffectWorld* deep = host.worlds().create(4, 3, Depth::Bits16);
  // A 16-bit source into an 8-bit destination is refused; copy works only within one depth.
  EXPECT_EQ(utils.copy(nullptr, deep, &dst, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM) << "one depth";
  EXPECT_EQ(utils.dispose_world(nullptr, &dst), 0);
}

// What visit records over one iteration. failAt 0 never stops it, since calls is at least 1 when
// compared.
struct Seen {
  int calls = 0;
  A_long lastX = -1, lastY = -1;
  double sum = 0;
  bool outIsSource = true;
  int failAt = 0;
};

// One callback for both pixel types. outIsSource stays true only if out equals in on every call,
// and the failAt-th call returns 77.
template <class Pix>
PF_Err visit(void* refcon, A_long x, A_long y, Pix* in, Pix* out) {
  Seen& s = *static_cast<Seen*>(refcon);
  ++s.calls;
  s.lastX = x;
  s.lastY = y;
  s.sum += in->red;
  s.outIsSource = s.outIsSource && out == in;
  return s.calls == s.failAt ? 77 : PF_Err_NONE;
}

TEST_F(WorldCallbacks, IterationVisitsEveryPixelOfTheAreaInRowsWithTheTestsPixels) {
  auto* it16 = suite<PF_Iterate16Suite1>(kPFIterate16Suite, 1);
  auto* itF = suite<PF_IterateFloatSuite1>(kPFIterateFloatSuite, 1);
  PF_EffectWorld* w16 = host.worlds().create(3, 2, Depth::Bits16);
  PF_EffectWorld* wF = host.worlds().create(3, 2, Depth::Float32);
  tsyhost::Worlds::set(*w16, Depth::Bits16, 2, 1, Pixel{0, 12345 / 32768.0f, 0, 0});
  tsyhost::Worlds::set(*wF, Depth::Float32, 2, 1, Pixel{0, -0.25f, 0, 0});
  tsyhost::Worlds::set(*wF, Depth::Float32, 0, 0, Pixel{0, 1.5f, 0, 0});

  Seen s16;
  // The whole 3x2 world gives six calls ending at (2,1). Only that pixel has red: 12345/32768
  // stored at 16 bits comes back as 12345 in red. Out is the same world, so each out pointer is
  // its in pointer.
  ASSERT_EQ(it16->iterate(&in_data, 0, 2, w16, nullptr, &s16, visit<PF_Pixel16>, w16), 0);
  EXPECT_EQ(s16.calls, 6);
  EXPECT_EQ(s16.lastX, 2);
  EXPECT_EQ(s16.lastY, 1);
  EXPECT_EQ(s16.sum, 12345);
  EXPECT_TRUE(s16.outIsSource);

  Seen sF;
  // Columns 1 and 2 of both rows: pixel (0,0) with its 1.5 is left out, so the sum is only the
  // -0.25 at (2,1). Float keeps values below 0.
  const PF_Rect area{1, 0, 3, 2};
  ASSERT_EQ(itF->iterate(&in_data, 0, 2, wF, &area, &sF, visit<PF_PixelFloat>, nullptr), 0);
  EXPECT_EQ(sF.calls, 4) << "columns 1 and 2 only";
  EXPECT_EQ(sF.sum, -0.25);

  Seen failing;
  failing.failAt = 2;
  // The second call's 77 comes back as the suite's result and no pixel after it is visited.
  EXPECT_EQ(itF->iterate(&in_data, 0, 2, wF, nullptr, &failing, visit<PF_PixelFloat>, wF), 77);
  EXPECT_EQ(failing.calls, 2) << "the first error ends it";

  Seen none;
  // A float world is refused by the 16-bit suite, and `beyond` is one column wider than the world.
  // Neither reaches the callback, so none.calls stays 0.
  EXPECT_EQ(it16->iterate(&in_data, 0, 2, wF, nullptr, &none, visit<PF_Pixel16>, nullptr), PF_Err_BAD_CALLBACK_PARAM)
      << "a float world is not iterated at 16 bits";
  const PF_Rect beyond{0, 0, 4, 2};
  EXPECT_EQ(itF->iterate(&in_data, 0, 2, wF, &beyond, &none, visit<PF_PixelFloat>, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(none.calls, 0);
}

TEST_F(WorldCallbacks, InjectedFailuresReachTheCallbacksAndSuites) {
  // Injected by callback name: new_world returns the error and leaves w.data null.
  project.failCall("new_world", PF_Err_OUT_OF_MEMORY);
  PF_EffectWorld w{};
  EXPECT_EQ(utils.new_world(nullptr, 3, 2, 0, &w), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(w.data, nullptr);
  // Injected by suite name: iterate returns the injected 9 before any pixel is visited.
  project.failCall("iterate16", 9);
  auto* it16 = suite<PF_Iterate16Suite1>(kPFIterate16Suite, 1);
  Seen s;
  EXPECT_EQ(it16->iterate(&in_data, 0, 2, host.worlds().create(1, 1, Depth::Bits16), nullptr, &s, visit<PF_Pixel16>,
                          nullptr),
            9);
  EXPECT_EQ(s.calls, 0);
}

}  // namespace
