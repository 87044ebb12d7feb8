// Smart pre-render: the effect reads the whole input layer and fills at most what the host asked for.
#include "CommandHandlers.h"
#include "PF_SmartRender.h"

namespace {

// A rectangle with no area, such as left equal to right, is empty.
bool isEmpty(const PF_LRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Grows dst to the union of both rectangles; an empty rectangle adds nothing.
void UnionLRect(const PF_LRect& src, PF_LRect& dst) {
  if (isEmpty(src)) return;
  if (isEmpty(dst)) {
    dst = src;
    return;
  }
  if (src.left < dst.left) dst.left = src.left;
  if (src.top < dst.top) dst.top = src.top;
  if (src.right > dst.right) dst.right = src.right;
  if (src.bottom > dst.bottom) dst.bottom = src.bottom;
}

}  // namespace

// The whole input layer is checked out at the current time. The result is the union of the
// checkout's result with what the output already holds, clipped to the asked rectangle. A checkout
// of 0,0,1920,1080 with an ask of 100,100,500,500 gives 100,100,500,500.
PF_Err PreRender(PF_InData* in_data, PF_OutData*, PF_PreRenderExtra* extra) {
  if (!extra || !extra->input || !extra->output || !extra->cb || !extra->cb->checkout_layer)
    return PF_Err_BAD_CALLBACK_PARAM;
  PF_RenderRequest request = extra->input->output_request;
  // The asked rectangle is replaced by the full layer, whatever the host requested.
  request.rect = PF_LRect{0, 0, in_data->width, in_data->height};
  request.preserve_rgb_of_zero_alpha = 1;

  PF_CheckoutResult checkout{};
  const PF_Err err = extra->cb->checkout_layer(in_data->effect_ref, 0, 0, &request, in_data->current_time,
                                               in_data->time_step, in_data->time_scale, &checkout);

  PF_PreRenderOutput& out = *extra->output;
  const PF_LRect& asked = extra->input->output_request.rect;
  UnionLRect(checkout.result_rect, out.result_rect);
  if (!isEmpty(out.result_rect) && !isEmpty(asked)) {
    if (asked.left > out.result_rect.left) out.result_rect.left = asked.left;
    if (asked.top > out.result_rect.top) out.result_rect.top = asked.top;
    if (asked.right < out.result_rect.right) out.result_rect.right = asked.right;
    if (asked.bottom < out.result_rect.bottom) out.result_rect.bottom = asked.bottom;
  } else {
    // When either rectangle is empty, the result collapses to zero width and height at its own
    // left and top.
    out.result_rect.right = out.result_rect.left;
    out.result_rect.bottom = out.result_rect.top;
  }
  // The maximum result is only grown, never clipped.
  UnionLRect(checkout.max_result_rect, out.max_result_rect);
  // The checkout's error is returned after the output has been filled in.
  return err;
}
