/*
 * Checks how the host renders a project item through its render options, render and world suites.
 * Options made from an item default to the full frame at 8 bits and time zero, and can be set to a
 * time, world type and downsampling. Rendering checks out a frame receipt whose world holds the
 * item's pixels. The host's ledger counts options not disposed and receipts not checked in. Calls
 * on disposed or checked-in objects return A_Err_PARAMETER and are recorded as misuse in the
 * project ledger.
 */
#include <gtest/gtest.h>

#include "AEGP_RenderSuites.h"
#include "SuiteUserFixture.h"

namespace {

using tsyhost::Depth;
using tsyhost::Pixel;

// Project items rendered through the render options, render and world suites.
class ItemRenders : public SuiteUserFixture {
 protected:
  void SetUp() override {
    options = suite<AEGP_RenderOptionsSuite3>(kAEGPRenderOptionsSuite, 3);
    render = suite<AEGP_RenderSuite2>(kAEGPRenderSuite, 2);
    worlds = suite<AEGP_WorldSuite2>(kAEGPWorldSuite, 2);
    // x in red, y in green, the time in blue, all in 0..1.
    host.renders().setPixels(item, [](A_long x, A_long y, double s) {
      return Pixel{1.0f, x / 8.0f, y / 4.0f, static_cast<float>(s / 4)};
    });
  }

  // The handle passed to the suites is the address of the fixture's item.
  AEGP_ItemH itemH() { return reinterpret_cast<AEGP_ItemH>(&item); }

  // Initialised when the fixture is constructed, before SetUp registers its pixels.
  tsyhost::Item& item = project.addFootage("clip", 8, 4);
  const AEGP_RenderOptionsSuite3* options = nullptr;
  const AEGP_RenderSuite2* render = nullptr;
  const AEGP_WorldSuite2* worlds = nullptr;
};

TEST_F(ItemRenders, RendersTheItemAtTheTimeDepthAndDownsamplingAsked) {
  const struct {
    AEGP_WorldType type;
    Depth depth;
  } cases[] = {{AEGP_WorldType_8, Depth::Bits8}, {AEGP_WorldType_16, Depth::Bits16}, {AEGP_WorldType_32, Depth::Float32}};
  for (auto c : cases) {
    AEGP_RenderOptionsH o = nullptr;
    ASSERT_EQ(options->AEGP_NewFromItem(1, itemH(), &o), 0);
    // A_Time{2, 1} is a value of 2 over a scale of 1, which is 2 seconds, so blue becomes 2 / 4 =
    // 0.5.
    ASSERT_EQ(options->AEGP_SetTime(o, A_Time{2, 1}), 0);
    ASSERT_EQ(options->AEGP_SetWorldType(o, c.type), 0);
    // Halves the width only, so the 8x4 item renders at 4x4. Pixel (3, 2) comes from column 6 of
    // the full frame, giving red 6 / 8 = 0.75 and green 2 / 4 = 0.5.
    ASSERT_EQ(options->AEGP_SetDownsampleFactor(o, 2, 1), 0);
    AEGP_FrameReceiptH r = nullptr;
    ASSERT_EQ(render->AEGP_RenderAndCheckoutFrame(o, nullptr, nullptr, &r), 0);
    AEGP_WorldH w = nullptr;
    ASSERT_EQ(render->AEGP_GetReceiptWorld(r, &w), 0);
    AEGP_WorldType type = 0;
    A_long width = 0, height = 0;
    PF_EffectWorld pf{};
    ASSERT_EQ(worlds->AEGP_GetType(w, &type), 0);
    ASSERT_EQ(worlds->AEGP_GetSize(w, &width, &height), 0);
    ASSERT_EQ(worlds->AEGP_FillOutPFEffectWorld(w, &pf), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(pf.width, 4);
    const Pixel p = tsyhost::Worlds::get(pf, c.depth, 3, 2);
    EXPECT_NEAR(p.r, 6 / 8.0f, 0.003f) << "every second column of the full frame";
    EXPECT_NEAR(p.g, 2 / 4.0f, 0.003f);
    EXPECT_NEAR(p.b, 0.5f, 0.003f) << "at 2 seconds";
    // While the receipt is out and the options are alive, each is counted once in the ledger.
    // Checking in the frame and disposing the options clears both.
    EXPECT_EQ(host.renders().ledgerReport(), "1 render option(s) not disposed; 1 frame receipt(s) not checked in; ");
    EXPECT_EQ(render->AEGP_CheckinFrame(r), 0);
    EXPECT_EQ(options->AEGP_Dispose(o), 0);
  }
  EXPECT_EQ(host.renders().ledgerReport(), "");
}

TEST_F(ItemRenders, NewOptionsRenderTheFullFrameAtEightBitsAndTimeZero) {
  AEGP_RenderOptionsH o = nullptr;
  ASSERT_EQ(options->AEGP_NewFromItem(1, itemH(), &o), 0);
  AEGP_FrameReceiptH r = nullptr;
  ASSERT_EQ(render->AEGP_RenderAndCheckoutFrame(o, nullptr, nullptr, &r), 0);
  // The newest receipt records what was rendered: its type, its time and its world.
  const tsyhost::ItemRenders::Receipt& made = host.renders().receipts().back();
  EXPECT_EQ(made.rendered.type, AEGP_WorldType_8);
  EXPECT_EQ(made.world->width, 8);
  EXPECT_EQ(made.rendered.time.value, 0);
  render->AEGP_CheckinFrame(r);
  options->AEGP_Dispose(o);
  EXPECT_EQ(host.renders().ledgerReport(), "");
}

TEST_F(ItemRenders, AnItemWithADepthOfItsOwnRendersAtIt) {
  host.renders().setPixels(item, [](A_long, A_long, double) { return Pixel{1, 1.5f, 0, 0}; }, AEGP_WorldType_32);
  AEGP_RenderOptionsH o = nullptr;
  ASSERT_EQ(options->AEGP_NewFromItem(1, itemH(), &o), 0);
  // The item's own float depth wins over the 8 bits asked for here.
  ASSERT_EQ(options->AEGP_SetWorldType(o, AEGP_WorldType_8), 0);
  AEGP_FrameReceiptH r = nullptr;
  ASSERT_EQ(render->AEGP_RenderAndCheckoutFrame(o, nullptr, nullptr, &r), 0);
  AEGP_WorldH w = nullptr;
  AEGP_WorldType type = 0;
  PF_EffectWorld pf{};
  ASSERT_EQ(render->AEGP_GetReceiptWorld(r, &w), 0);
  ASSERT_EQ(worlds->AEGP_GetType(w, &type), 0);
  ASSERT_EQ(worlds->AEGP_FillOutPFEffectWorld(w, &pf), 0);
  EXPECT_EQ(type, AEGP_WorldType_32);
  EXPECT_EQ(tsyhost::Worlds::get(pf, Depth::Float32, 0, 0).r, 1.5f) << "float keeps what 8 bits would clip";
  render->AEGP_CheckinFrame(r);
  options->AEGP_Dispose(o);
  EXPECT_EQ(host.renders().ledgerReport(), "");
}

TEST_F(ItemRenders, CheckedInFramesAndDisposedOptionsAreGone) {
  AEGP_RenderOptionsH o = nullptr;
  ASSERT_EQ(options->AEGP_NewFromItem(1, itemH(), &o), 0);
  // A refused request leaves the options usable, so the render below still succeeds.
  EXPECT_EQ(options->AEGP_SetWorldType(o, AEGP_WorldType_NONE), A_Err_PARAMETER);
  EXPECT_EQ(options->AEGP_SetDownsampleFactor(o, 0, 1), A_Err_PARAMETER);
  AEGP_FrameReceiptH r = nullptr;
  ASSERT_EQ(render->AEGP_RenderAndCheckoutFrame(o, nullptr, nullptr, &r), 0);
  AEGP_WorldH w = nullptr;
  ASSERT_EQ(render->AEGP_GetReceiptWorld(r, &w), 0);
  ASSERT_EQ(render->AEGP_CheckinFrame(r), 0);
  EXPECT_EQ(host.renders().ledgerReport(), "1 render option(s) not disposed; ");
  A_long width = 0, height = 0;
  // A receipt's world is gone once its frame is checked in.
  EXPECT_EQ(worlds->AEGP_GetSize(w, &width, &height), A_Err_PARAMETER);
  EXPECT_EQ(render->AEGP_CheckinFrame(r), A_Err_PARAMETER);
  ASSERT_EQ(options->AEGP_Dispose(o), 0);
  EXPECT_EQ(options->AEGP_SetTime(o, A_Time{1, 1}), A_Err_PARAMETER);
  EXPECT_EQ(host.renders().ledgerReport(), "");
  // Each refused call on a checked-in or disposed object adds one misuse entry, in the order the
  // calls were made.
  EXPECT_EQ(project.ledgerReport(),
            "misuse: unknown world, or the world of a checked-in frame; misuse: unknown or checked-in frame receipt; "
            "misuse: unknown or disposed render options; ");
}

}  // namespace
