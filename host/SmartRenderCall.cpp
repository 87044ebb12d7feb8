/*
 * Simulates one smart-render frame. The constructor fills the pre-render and render extras with
 * pointers to this object's own members, so the object must not move, and copying is deleted. The
 * free checkout callbacks reach the object through active(), which the constructor sets and the
 * destructor restores to the previous call. preRender must come before render, because render
 * copies the request that preRender stored. Pixel checkout works only after a successful layer
 * checkout under id 0. Each checkout is counted before its arguments are checked, and a failure
 * code set by a test is returned in place of success.
 */
#include "SmartRenderCall.h"

namespace tsyhost {

SmartRenderCall* SmartRenderCall::active_ = nullptr;

namespace {

PF_Err checkoutLayer(PF_ProgPtr, PF_ParamIndex index, A_long id, const PF_RenderRequest* req, A_long, A_long,
                     A_u_long, PF_CheckoutResult* result) {
  SmartRenderCall* c = SmartRenderCall::active();
  return c ? c->checkoutLayer(index, id, req, result) : PF_Err_BAD_CALLBACK_PARAM;
}
PF_Err checkoutPixels(PF_ProgPtr, A_long id, PF_EffectWorld** pixels) {
  SmartRenderCall* c = SmartRenderCall::active();
  return c ? c->checkoutPixels(id, pixels) : PF_Err_BAD_CALLBACK_PARAM;
}
// Check-in does nothing and is not counted.
PF_Err checkinPixels(PF_ProgPtr, A_long) { return PF_Err_NONE; }
PF_Err checkoutOutput(PF_ProgPtr, PF_EffectWorld** output) {
  SmartRenderCall* c = SmartRenderCall::active();
  return c ? c->checkoutOutput(output) : PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace

SmartRenderCall::SmartRenderCall(PF_EffectWorld* input, PF_EffectWorld* output)
    : input_(input), output_(output), previous_(active_) {
  // A null input gives an empty rectangle.
  const PF_LRect bounds{0, 0, input ? input->width : 0, input ? input->height : 0};
  layerResult_ = layerMaxResult_ = bounds;
  preCb_.checkout_layer = tsyhost::checkoutLayer;
  // The extras hold pointers to preIn_, preOut_ and the callback tables, which is why the object
  // cannot be copied.
  preExtra_ = PF_PreRenderExtra{&preIn_, &preOut_, &preCb_};
  renderCb_.checkout_layer_pixels = tsyhost::checkoutPixels;
  renderCb_.checkin_layer_pixels = checkinPixels;
  renderCb_.checkout_output = tsyhost::checkoutOutput;
  renderExtra_ = PF_SmartRenderExtra{&renderIn_, &renderCb_};
  active_ = this;
}

SmartRenderCall::~SmartRenderCall() { active_ = previous_; }

PF_PreRenderExtra* SmartRenderCall::preRender(const PF_LRect& request) {
  preIn_ = PF_PreRenderInput{};
  preIn_.output_request.rect = request;
  // The request asks for all four channels.
  preIn_.output_request.channel_mask = PF_ChannelMask_ARGB;
  preOut_ = PF_PreRenderOutput{};
  return &preExtra_;
}

PF_SmartRenderExtra* SmartRenderCall::render() {
  renderIn_ = PF_SmartRenderInput{};
  // If preRender was never called, this is the zero request set at construction.
  renderIn_.output_request = preIn_.output_request;
  return &renderExtra_;
}

PF_Err SmartRenderCall::checkoutLayer(PF_ParamIndex index, A_long id, const PF_RenderRequest* req,
                                      PF_CheckoutResult* result) {
  ++layerCheckouts_;
  // Only parameter 0 under id 0 is accepted; a rejected call is still counted in layerCheckouts_.
  if (!req || !result || index != 0 || id != 0) return PF_Err_BAD_CALLBACK_PARAM;
  // A forced failure comes after the argument check, so bad arguments still report
  // PF_Err_BAD_CALLBACK_PARAM.
  if (failLayer_) return failLayer_;
  layerRequest_ = *req;
  *result = PF_CheckoutResult{};
  result->result_rect = layerResult_;
  result->max_result_rect = layerMaxResult_;
  result->par = PF_RationalScale{1, 1};
  result->ref_width = input_ ? input_->width : 0;
  result->ref_height = input_ ? input_->height : 0;
  // Lets checkoutPixels hand out the input from now on.
  layerCheckedOut_ = true;
  return PF_Err_NONE;
}

PF_Err SmartRenderCall::checkoutPixels(A_long id, PF_EffectWorld** pixels) {
  ++pixelCheckouts_;
  if (!pixels) return PF_Err_BAD_CALLBACK_PARAM;
  *pixels = nullptr;
  if (failPixels_) return failPixels_;
  // Only a layer that pre-render checked out under that id can be rendered from.
  if (id != 0 || !layerCheckedOut_ || !input_) return PF_Err_BAD_CALLBACK_PARAM;
  *pixels = input_;
  return PF_Err_NONE;
}

PF_Err SmartRenderCall::checkoutOutput(PF_EffectWorld** output) {
  ++outputCheckouts_;
  if (!output) return PF_Err_BAD_CALLBACK_PARAM;
  *output = nullptr;
  if (failOutput_) return failOutput_;
  if (!output_) return PF_Err_BAD_CALLBACK_PARAM;
  *output = output_;
  return PF_Err_NONE;
}

}  // namespace tsyhost
