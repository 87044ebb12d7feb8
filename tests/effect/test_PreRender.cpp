// Smart pre-render: the whole layer is requested, and the result is what the layer gives within the request.
#include <gtest/gtest.h>

#include "DriverFixture.h"

namespace {

using PreRender = DriverFixture;

// Field-by-field comparison, as PF_LRect is a plain C struct with no equality operator.
bool same(const PF_LRect& a, const PF_LRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// request is what the host asks for, layerResult and layerMax what the layer's checkout reports,
// result and maxResult the expected output rectangles.
struct Case {
  const char* why;
  PF_LRect request, layerResult, layerMax;
  PF_LRect result, maxResult;
};

TEST_F(PreRender, ResultIsTheLayersResultWithinTheRequest) {
  tsyhost::PluginDriver::Frame f;
  f.width = 64;
  f.height = 32;
  driver.setFrame(f);
  // For example, a request of {5, 5, 5, 9} has zero width, so its overlap with the layer is empty
  // and reported as all zeros, while max_result_rect still takes the layer's maximum.
  const Case cases[] = {
      {"whole layer asked", {0, 0, 64, 32}, {0, 0, 64, 32}, {0, 0, 64, 32}, {0, 0, 64, 32}, {0, 0, 64, 32}},
      {"part asked", {8, 4, 20, 10}, {0, 0, 64, 32}, {0, 0, 64, 32}, {8, 4, 20, 10}, {0, 0, 64, 32}},
      {"layer gives less", {0, 0, 64, 32}, {2, 3, 30, 31}, {0, 0, 64, 32}, {2, 3, 30, 31}, {0, 0, 64, 32}},
      {"nothing asked", {5, 5, 5, 9}, {0, 0, 64, 32}, {0, 0, 64, 32}, {0, 0, 0, 0}, {0, 0, 64, 32}},
      {"layer gives nothing", {0, 0, 64, 32}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new call for each case, so the checkout count starts at zero every time.
    tsyhost::SmartRenderCall call(nullptr, nullptr);
    call.setLayerResult(c.layerResult, c.layerMax);
    tsyhost::PluginDriver::Instance inst;
    PF_PreRenderExtra* extra = call.preRender(c.request);
    ASSERT_EQ(driver.run(PF_Cmd_SMART_PRE_RENDER, &inst, nullptr, nullptr, extra), PF_Err_NONE);
    EXPECT_TRUE(same(call.preRenderOutput().result_rect, c.result));
    EXPECT_TRUE(same(call.preRenderOutput().max_result_rect, c.maxResult));
    // Whatever the request, the layer is checked out once over the whole 64 × 32 frame, with RGB
    // kept under zero alpha.
    EXPECT_TRUE(same(call.layerRequest().rect, PF_LRect{0, 0, 64, 32}));
    EXPECT_EQ(call.layerRequest().preserve_rgb_of_zero_alpha, 1);
    EXPECT_EQ(call.layerCheckouts(), 1);
  }
}

// The cancelled checkout becomes the command's result, yet result_rect has already been written,
// as the empty rectangle.
TEST_F(PreRender, FailedCheckoutIsReturnedAfterTheRectanglesAreSet) {
  tsyhost::SmartRenderCall call(nullptr, nullptr);
  call.failLayerCheckout(PF_Interrupt_CANCEL);
  tsyhost::PluginDriver::Instance inst;
  EXPECT_EQ(driver.run(PF_Cmd_SMART_PRE_RENDER, &inst, nullptr, nullptr, call.preRender({0, 0, 10, 10})),
            PF_Interrupt_CANCEL);
  EXPECT_TRUE(same(call.preRenderOutput().result_rect, PF_LRect{0, 0, 0, 0}));
}

// With no pre-render extra to read the request from or write the result to, the command refuses.
TEST_F(PreRender, WithoutItsExtraTheCommandIsRefused) {
  EXPECT_EQ(driver.run(PF_Cmd_SMART_PRE_RENDER), PF_Err_BAD_CALLBACK_PARAM);
}

}  // namespace
