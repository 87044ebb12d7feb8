// One frame of the host's smart-render protocol: the pre-render and render extras with their checkout callbacks,
// the input layer's pixels and the output buffer. Checkouts are counted, and any of them can be made to fail.
#pragma once
#include <string>

#include "PF_SmartRender.h"

namespace tsyhost {

class SmartRenderCall {
 public:
  // `input` is the effect's layer (parameter 0), `output` the buffer it renders into; both stay the caller's.
  SmartRenderCall(PF_EffectWorld* input, PF_EffectWorld* output);
  ~SmartRenderCall();
  SmartRenderCall(const SmartRenderCall&) = delete;
  SmartRenderCall& operator=(const SmartRenderCall&) = delete;

  // The pre-render extra for a request of that rectangle; its output starts empty.
  PF_PreRenderExtra* preRender(const PF_LRect& request);
  PF_SmartRenderExtra* render();

  // What pre-render left for the host.
  const PF_PreRenderOutput& preRenderOutput() const { return preOut_; }
  // The request the effect made for its layer, and how often it checked out each kind.
  const PF_RenderRequest& layerRequest() const { return layerRequest_; }
  int layerCheckouts() const { return layerCheckouts_; }
  int pixelCheckouts() const { return pixelCheckouts_; }
  int outputCheckouts() const { return outputCheckouts_; }

  // What the host gives for the layer checkout of pre-render (defaults: the input's bounds).
  void setLayerResult(const PF_LRect& result, const PF_LRect& maxResult) {
    layerResult_ = result;
    layerMaxResult_ = maxResult;
  }
  void failLayerCheckout(PF_Err e) { failLayer_ = e; }
  void failPixelCheckout(PF_Err e) { failPixels_ = e; }
  void failOutputCheckout(PF_Err e) { failOutput_ = e; }

  PF_Err checkoutLayer(PF_ParamIndex index, A_long id, const PF_RenderRequest* req, PF_CheckoutResult* result);
  PF_Err checkoutPixels(A_long id, PF_EffectWorld** pixels);
  PF_Err checkoutOutput(PF_EffectWorld** output);

  static SmartRenderCall* active() { return active_; }

 private:
  PF_EffectWorld* input_;
  PF_EffectWorld* output_;
  PF_PreRenderInput preIn_{};
  PF_PreRenderOutput preOut_{};
  PF_PreRenderCallbacks preCb_{};
  PF_PreRenderExtra preExtra_{};
  PF_SmartRenderInput renderIn_{};
  PF_SmartRenderCallbacks renderCb_{};
  PF_SmartRenderExtra renderExtra_{};
  PF_RenderRequest layerRequest_{};
  PF_LRect layerResult_{}, layerMaxResult_{};
  bool layerCheckedOut_ = false;
  int layerCheckouts_ = 0, pixelCheckouts_ = 0, outputCheckouts_ = 0;
  PF_Err failLayer_ = 0, failPixels_ = 0, failOutput_ = 0;
  SmartRenderCall* previous_;
  static SmartRenderCall* active_;
};

}  // namespace tsyhost
