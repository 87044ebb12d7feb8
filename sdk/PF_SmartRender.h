// The host's smart-render protocol: what the pre-render and render commands receive in their extra argument, and
// the callbacks through which an effect checks out its input layers and its output buffer.
#pragma once
#include "AE_Effect.h"

// Field values are frame/field selectors; PF_Field_FRAME, zero, asks for the whole frame rather
// than one field.
typedef A_long PF_Field;
typedef A_long PF_ChannelMask;
enum { PF_Field_FRAME = 0 };
// The channel masks are single bits, so PF_ChannelMask_ARGB is their union: 1 | 2 | 4 | 8 = 15.
enum { PF_ChannelMask_ALPHA = 1, PF_ChannelMask_RED = 2, PF_ChannelMask_GREEN = 4, PF_ChannelMask_BLUE = 8,
       PF_ChannelMask_ARGB = 15 };

// What an effect asks for: the rectangle, field and channels it wants rendered, in the output
// request and in checkout_layer.
struct PF_RenderRequest {
  PF_LRect rect;
  PF_Field field;
  PF_ChannelMask channel_mask;
  PF_Boolean preserve_rgb_of_zero_alpha;
  char unused[3];
  A_long reserved[4];
};

// What checkout_layer reports about a checked-out input: the rectangle the host will deliver and
// the largest it could deliver.
struct PF_CheckoutResult {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  PF_RationalScale par;
  A_long solid;
  PF_Boolean reservedB[3];
  A_long ref_width;
  A_long ref_height;
  A_long reserved[6];
};

struct PF_PreRenderInput {
  PF_RenderRequest output_request;
  short bitdepth;
  const void* gpu_data;
  A_long what_gpu;
  A_u_long device_index;
};

typedef void (*PF_DeletePreRenderDataFunc)(void* pre_render_data);

// Filled by the effect during pre-render. delete_pre_render_data_func takes the same pointer type
// that pre_render_data holds.
struct PF_PreRenderOutput {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  PF_Boolean solid;
  PF_Boolean reserved;
  short flags;
  void* pre_render_data;
  PF_DeletePreRenderDataFunc delete_pre_render_data_func;
};

// checkout_idL is chosen by the effect; the same id later names that layer in
// checkout_layer_pixels and checkin_layer_pixels.
struct PF_PreRenderCallbacks {
  PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_idL,
                           const PF_RenderRequest* req, A_long what_time, A_long time_step, A_u_long time_scale,
                           PF_CheckoutResult* checkout_result);
  PF_Err (*GuidMixInPtr)(PF_ProgPtr effect_ref, A_u_long buf_sizeLu, const void* buf);
};

struct PF_PreRenderExtra {
  PF_PreRenderInput* input;
  PF_PreRenderOutput* output;
  PF_PreRenderCallbacks* cb;
};

// pre_render_data has the same name and type as the field the effect set in PF_PreRenderOutput.
struct PF_SmartRenderInput {
  PF_RenderRequest output_request;
  short bitdepth;
  void* pre_render_data;
  const void* gpu_data;
  A_long what_gpu;
  A_u_long device_index;
};

struct PF_SmartRenderCallbacks {
  // Each checkout_layer_pixels is matched by checkin_layer_pixels with the same id.
  PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_idL, PF_EffectWorld** pixels);
  PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_idL);
  PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld** output);
};

struct PF_SmartRenderExtra {
  PF_SmartRenderInput* input;
  PF_SmartRenderCallbacks* cb;
};

// The extra argument of the user-changed-parameter command.
struct PF_UserChangedParamExtra {
  PF_ParamIndex param_index;
};
