// Smart render's dealings with the host: checkouts, the output's pixel format, and a frame without a loaded file.
#include <gtest/gtest.h>

#include "PF_WorldSuite.h"
#include "SessionFixture.h"

namespace {

using tsyhost::Depth;
using SmartRender = SessionFixture;

// With no file loaded, each depth renders without error and the pixel set beforehand is left as it
// was, within half an 8-bit step.
TEST_F(SmartRender, WithoutALoadedFileTheFrameSucceedsAndTheOutputIsUntouched) {
  ASSERT_EQ(driver.globalSetup(), PF_Err_NONE);
  tsyhost::PluginDriver::Instance inst;
  for (Depth d : {Depth::Bits8, Depth::Bits16, Depth::Float32}) {
    PF_EffectWorld* in = host.worlds().create(4, 3, d);
    PF_EffectWorld* out = host.worlds().create(4, 3, d);
    tsyhost::Worlds::set(*out, d, 1, 1, tsyhost::Pixel{0.5f, 0.25f, 0.125f, 1.0f});
    tsyhost::SmartRenderCall call(in, out);
    ASSERT_EQ(driver.smartRender(inst, call), PF_Err_NONE);
    EXPECT_EQ(call.pixelCheckouts(), 1);
    EXPECT_EQ(call.outputCheckouts(), 1);
    EXPECT_NEAR(tsyhost::Worlds::get(*out, d, 1, 1).r, 0.25f, 0.5f / 255);
  }
  // The world suite is acquired once per frame: three depths, three acquisitions.
  EXPECT_EQ(host.suites().acquired(kPFWorldSuite, kPFWorldSuiteVersion2), 3);
  EXPECT_EQ(driver.globalSetdown(), PF_Err_NONE);
}

TEST_F(SmartRender, CheckoutAndFormatFailuresAreTheResult) {
  ASSERT_EQ(driver.globalSetup(), PF_Err_NONE);
  tsyhost::PluginDriver::Instance inst;
  PF_EffectWorld* in = host.worlds().create(2, 2, Depth::Bits8);
  PF_EffectWorld* out = host.worlds().create(2, 2, Depth::Bits8);
  {
    tsyhost::SmartRenderCall call(in, out);
    // A failed input checkout is returned as the result, and the output is then never checked out.
    call.failPixelCheckout(PF_Interrupt_CANCEL);
    EXPECT_EQ(driver.smartRender(inst, call), PF_Interrupt_CANCEL);
    EXPECT_EQ(call.outputCheckouts(), 0);
  }
  {
    tsyhost::SmartRenderCall call(in, out);
    call.failOutputCheckout(PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(driver.smartRender(inst, call), PF_Err_OUT_OF_MEMORY);
  }
  {
    // An output the host's world suite does not know has no pixel format.
    PF_EffectWorld foreign = *out;
    tsyhost::SmartRenderCall call(in, &foreign);
    // The copy's data is cleared after the call is built, so the world suite cannot give it a
    // pixel format.
    foreign.data = nullptr;
    EXPECT_NE(driver.smartRender(inst, call), PF_Err_NONE);
  }
  // Without the world suite the output's format cannot be learned, so the frame fails.
  host.suites().withhold(kPFWorldSuite, kPFWorldSuiteVersion2);
  {
    tsyhost::SmartRenderCall call(in, out);
    EXPECT_NE(driver.smartRender(inst, call), PF_Err_NONE);
  }
  // Run without a smart-render call to answer, the command reports a bad callback parameter.
  EXPECT_EQ(driver.run(PF_Cmd_SMART_RENDER), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(driver.globalSetdown(), PF_Err_NONE);
}

}  // namespace
