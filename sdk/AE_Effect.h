// The host's effect interface: command codes, error codes, the call data handed to the entry point, parameter
// definitions, pixel buffers and the callback tables inside the call data.
//
// These are our own declarations, laid out for this plug-in and the simulated host that loads it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "A.h"
#include "SPBasic.h"

typedef A_long PF_Err;
// The integer part is in the high 16 bits and the fraction in the low 16, so 1.5 is stored as
// 0x18000 (98304) and 100 as 100 << 16 = 6553600.
typedef A_long PF_Fixed;  // 16.16 fixed point
typedef char PF_Boolean;
// A pointer to the host's pointer to a block; code reaches the block through the handle macros at
// the end of this header, which lock, size, resize and free it.
typedef char** PF_Handle;
typedef A_long PF_ParamIndex;
typedef A_long PF_ParamValue;
typedef void* PF_ProgPtr;
typedef A_long PF_PixelFormat;

// Declared ahead because the iterate callbacks of PF_UtilCallbacks, defined before PF_InData, take
// a PF_InData pointer.
struct PF_InData;

// Counts characters without the terminator, so the name buffers of PF_ParamDef and PF_OutData hold
// 31 + 1 = 32 chars.
#define PF_MAX_EFFECT_PARAM_NAME_LEN 31
// Also counted without the terminator: PF_OutData's return_msg holds 255 + 1 = 256 chars.
#define PF_MAX_EFFECT_MSG_LEN 255

// Command codes, in the host's order.
enum PF_Cmd {
  // Only this value is fixed; each later one is one more than the one before, so PF_Cmd_RENDER is
  // 11, and adding or removing an entry would renumber every command after it.
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP,
  // Holds its slot so that the commands after it keep their numbers.
  PF_Cmd_UNUSED_0,
  PF_Cmd_GLOBAL_SETDOWN,
  PF_Cmd_PARAMS_SETUP,
  PF_Cmd_SEQUENCE_SETUP,
  PF_Cmd_SEQUENCE_RESETUP,
  PF_Cmd_SEQUENCE_FLATTEN,
  PF_Cmd_SEQUENCE_SETDOWN,
  PF_Cmd_DO_DIALOG,
  PF_Cmd_FRAME_SETUP,
  PF_Cmd_RENDER,
  PF_Cmd_FRAME_SETDOWN,
  PF_Cmd_USER_CHANGED_PARAM,
  PF_Cmd_UPDATE_PARAMS_UI,
  PF_Cmd_EVENT,
  PF_Cmd_GET_EXTERNAL_DEPENDENCIES,
  PF_Cmd_COMPLETELY_GENERAL,
  PF_Cmd_QUERY_DYNAMIC_FLAGS,
  PF_Cmd_AUDIO_RENDER,
  PF_Cmd_AUDIO_SETUP,
  PF_Cmd_AUDIO_SETDOWN,
  PF_Cmd_ARBITRARY_CALLBACK,
  PF_Cmd_SMART_PRE_RENDER,
  PF_Cmd_SMART_RENDER,
  PF_Cmd_RESERVED1,
  PF_Cmd_RESERVED2,
  // Equals the number of commands before it, 27, so any valid command value is below it.
  PF_Cmd_NUM_CMDS
};

enum {
  // Zero means success, so a result can be tested as non-zero for failure; the codes are not
  // contiguous, with a gap between 4 and 512.
  PF_Err_NONE = 0,
  PF_Err_OUT_OF_MEMORY = 4,
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
  PF_Err_INVALID_INDEX = 513,
  PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
  PF_Err_INVALID_CALLBACK = 515,
  PF_Err_BAD_CALLBACK_PARAM = 516,
  // Sits among the error codes, so a cancel comes back through the same PF_Err results as a
  // failure.
  PF_Interrupt_CANCEL = 517,
  PF_Err_CANNOT_PARSE_KEYFRAME_TEXT = 518
};

// Output flags reported at global set-up.
enum {
  // Each flag is one bit, combined with | into PF_OutData's out_flags; bits 3 and 11 to 24 have no
  // name here.
  PF_OutFlag_NONE = 0,
  PF_OutFlag_KEEP_RESOURCE_OPEN = 1L << 0,
  PF_OutFlag_WIDE_TIME_INPUT = 1L << 1,
  PF_OutFlag_NON_PARAM_VARY = 1L << 2,
  PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 1L << 4,
  PF_OutFlag_I_DO_DIALOG = 1L << 5,
  PF_OutFlag_USE_OUTPUT_EXTENT = 1L << 6,
  PF_OutFlag_SEND_DO_DIALOG = 1L << 7,
  PF_OutFlag_DISPLAY_ERROR_MESSAGE = 1L << 8,
  PF_OutFlag_I_EXPAND_BUFFER = 1L << 9,
  PF_OutFlag_PIX_INDEPENDENT = 1L << 10,
  PF_OutFlag_DEEP_COLOR_AWARE = 1L << 25,
  PF_OutFlag_SEND_UPDATE_PARAMS_UI = 1L << 26
};

enum {
  // These go in the separate out_flags2 word, so bit 0 here has nothing to do with
  // PF_OutFlag_KEEP_RESOURCE_OPEN.
  PF_OutFlag2_NONE = 0,
  PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS = 1L << 0,
  PF_OutFlag2_SUPPORTS_SMART_RENDER = 1L << 10,
  PF_OutFlag2_FLOAT_COLOR_AWARE = 1L << 12
};

enum PF_ParamType {
  PF_Param_RESERVED = -1,
  // Numbering starts at 0 here and counts up, so PF_Param_POPUP is 7, PF_Param_FLOAT_SLIDER 10 and
  // PF_Param_POINT_3D 18; reordering would renumber every type after the change.
  PF_Param_LAYER = 0,
  PF_Param_SLIDER,
  PF_Param_FIX_SLIDER,
  PF_Param_ANGLE,
  PF_Param_CHECKBOX,
  PF_Param_COLOR,
  PF_Param_POINT,
  PF_Param_POPUP,
  PF_Param_CUSTOM,
  PF_Param_NO_DATA,
  PF_Param_FLOAT_SLIDER,
  PF_Param_ARBITRARY_DATA,
  PF_Param_PATH,
  PF_Param_GROUP_START,
  PF_Param_GROUP_END,
  PF_Param_BUTTON,
  PF_Param_RESERVED2,
  PF_Param_RESERVED3,
  PF_Param_POINT_3D
};

enum {
  PF_ParamFlag_RESERVED1 = 1L << 0,
  PF_ParamFlag_CANNOT_TIME_VARY = 1L << 1,
  PF_ParamFlag_CANNOT_INTERP = 1L << 2,
  PF_ParamFlag_RESERVED2 = 1L << 3,
  PF_ParamFlag_RESERVED3 = 1L << 4,
  PF_ParamFlag_COLLAPSE_TWIRLY = 1L << 5,
  // The same bit 5 under a second name, so the two cannot be told apart in a flags word.
  PF_ParamFlag_START_COLLAPSED = PF_ParamFlag_COLLAPSE_TWIRLY,
  PF_ParamFlag_SUPERVISE = 1L << 6,
  PF_ParamFlag_USE_VALUE_FOR_OLD_PROJECTS = 1L << 7,
  PF_ParamFlag_LAYER_PARAM_IS_TRACKMATTE = 1L << 8,
  PF_ParamFlag_EXCLUDE_FROM_HAVE_INPUTS_CHANGED = 1L << 9,
  PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN = 1L << 10
};

enum {
  // These belong in PF_ParamDef's ui_flags, a word separate from flags, so their bits may repeat
  // those of the PF_ParamFlag set.
  PF_PUI_NONE = 0,
  PF_PUI_TOPIC = 1L << 0,
  PF_PUI_CONTROL = 1L << 1,
  PF_PUI_STD_CONTROL_ONLY = 1L << 2,
  PF_PUI_NO_ECW_UI = 1L << 3,
  PF_PUI_ECW_SEPARATOR = 1L << 4,
  PF_PUI_DISABLED = 1L << 5,
  PF_PUI_DONT_ERASE_TOPIC = 1L << 6,
  PF_PUI_DONT_ERASE_CONTROL = 1L << 7,
  PF_PUI_RADIO_BUTTON = 1L << 8,
  PF_PUI_INVISIBLE = 1L << 9
};

enum {
  // These are read from uu.change_flags, which shares storage with uu.id, so a definition holds
  // one or the other at a time.
  PF_ChangeFlag_NONE = 0,
  PF_ChangeFlag_CHANGED_VALUE = 1L << 0,
  PF_ChangeFlag_RESERVED = 1L << 1,
  PF_ChangeFlag_SET_TO_VARY = 1L << 2,
  PF_ChangeFlag_SET_TO_CONSTANT = 1L << 3
};

// With NONE equal to 0, a zero-filled layer definition already defaults to no layer.
enum { PF_LayerDefault_MYSELF = -1, PF_LayerDefault_NONE = 0 };

enum {
  // Each is one bit, meant for the A_short display_flags of PF_FixedSliderDef and
  // PF_FloatSliderDef.
  PF_ValueDisplayFlag_NONE = 0,
  PF_ValueDisplayFlag_PERCENT = 1 << 0,
  PF_ValueDisplayFlag_PIXEL = 1 << 1,
  PF_ValueDisplayFlag_RESERVED1 = 1 << 2,
  PF_ValueDisplayFlag_REVERSE = 1 << 3
};

// Pixel formats reported by the world suite (four-character codes).
enum {
  PF_PixelFormat_ARGB32 = 0x61726762,   // 'argb'
  PF_PixelFormat_ARGB64 = 0x61653136,   // 'ae16'
  PF_PixelFormat_ARGB128 = 0x61653332,  // 'ae32'
  PF_PixelFormat_INVALID = 0x62616462   // 'badb'
};

struct PF_Point {
  A_long h, v;
};

// Edges rather than origin and size: {10, 20, 110, 70} spans right minus left = 100 pixels across
// and bottom minus top = 50 down.
struct PF_Rect {
  A_long left, top, right, bottom;
};
typedef PF_Rect PF_LRect;

// The scale is num over den with an unsigned den, so {1, 2} is 0.5, as in PF_InData's downsample_x
// and downsample_y.
struct PF_RationalScale {
  A_long num;
  A_u_long den;
};

// Alpha is the first byte in memory, so code written for red, green, blue, alpha order would read
// the wrong channels.
struct PF_Pixel {
  A_u_char alpha, red, green, blue;
};
typedef PF_Pixel PF_Pixel8;

struct PF_Pixel16 {
  A_u_short alpha, red, green, blue;
};

struct PF_PixelFloat {
  float alpha, red, green, blue;
};

// The largest 8-bit channel value; scaling by 32768 / 255 to 16 bits turns 255 into 32768 and 128
// into about 16448.
#define PF_MAX_CHAN8 255
// 16-bit channels top out at 32768, not 65535, so full white in a PF_Pixel16 holds 32768 in each
// channel.
#define PF_MAX_CHAN16 32768

struct PF_FloatMatrix {
  A_FpLong mat[3][3];
};

// Typed for 8-bit pixels, so PF_LayerDef's data addresses a deep world's pixels correctly only
// through get_pixel_data16.
typedef PF_Pixel* PF_PixelPtr;

// A pixel buffer in the host's channel order (alpha, red, green, blue). For a layer parameter, reserved0 carries
// the host's handle of the chosen layer, or null when none is chosen.
struct PF_LayerDef {
  void* reserved0;
  void* reserved1;
  A_long world_flags;
  PF_PixelPtr data;
  // Bytes from the start of one row to the next, which may exceed width times pixel size; row y
  // starts at (char*)data + y * rowbytes, so a 100-pixel-wide 8-bit world has rowbytes of at least
  // 400.
  A_long rowbytes;
  A_long width;
  A_long height;
  PF_Rect extent_hint;
  void* platform_ref;
  A_long reserved_long1;
  void* reserved_long4;
  PF_RationalScale pix_aspect_ratio;
  void* reserved_long2;
  A_long origin_x;
  A_long origin_y;
  A_long reserved_long3;
  A_long dephault;  // layer parameters: PF_LayerDefault_NONE or PF_LayerDefault_MYSELF
};
// The same struct serves both as a layer parameter's value and as any pixel buffer the callbacks
// take or return.
typedef PF_LayerDef PF_EffectWorld;

// The flags of the utility callbacks' new_world: without DEEP_PIXELS a world has 8 bits per channel.
enum { PF_NewWorldFlag_NONE = 0, PF_NewWorldFlag_CLEAR_PIXELS = 1L << 0, PF_NewWorldFlag_DEEP_PIXELS = 1L << 1 };

struct PF_SliderDef {
  PF_ParamValue value;
  // Each text buffer here holds 31 characters and a terminator.
  A_char value_str[32];
  A_char value_desc[32];
  PF_ParamValue valid_min, valid_max;
  PF_ParamValue slider_min, slider_max;
  PF_ParamValue dephault;
};

struct PF_FixedSliderDef {
  // All values here are 16.16 fixed point: a slider running from 0 to 100 stores valid_max as
  // 6553600.
  PF_Fixed value;
  A_char value_str[32];
  A_char value_desc[32];
  PF_Fixed valid_min, valid_max;
  PF_Fixed slider_min, slider_max;
  PF_Fixed dephault;
  A_short precision;
  A_short display_flags;
};

struct PF_FloatSliderDef {
  A_FpLong value;
  A_FpLong phase;
  A_char value_desc[32];
  A_FpShort valid_min, valid_max;
  A_FpShort slider_min, slider_max;
  A_FpShort dephault;
  A_short precision;
  A_short display_flags;
  A_u_long fs_flags;
  A_FpShort curve_tolerance;
};

struct PF_AngleDef {
  // Fixed point like the sliders: an angle of 90 is stored as 90 << 16 = 5898240.
  PF_Fixed value;
  PF_Fixed dephault;
  PF_Fixed valid_min, valid_max;
};

struct PF_CheckBoxDef {
  // value is a full PF_ParamValue while dephault is a one-byte PF_Boolean; reserved and reserved1
  // fill the space after it.
  PF_ParamValue value;
  PF_Boolean dephault;
  char reserved;
  short reserved1;
  const A_char* name;  // the text beside the box
};

struct PF_ColorDef {
  PF_Pixel value;
  PF_Pixel dephault;
};

struct PF_PointDef {
  PF_Fixed x_value;
  PF_Fixed y_value;
  // The three reserved bytes and the one-byte restrict_bounds together fill four bytes between
  // y_value and x_dephault.
  char reserved[3];
  PF_Boolean restrict_bounds;
  PF_Fixed x_dephault;
  PF_Fixed y_dephault;
};

struct PF_PopupDef {
  PF_ParamValue value;
  // num_choices counts the '|'-separated entries of names: "Red|Green|Blue" has 3.
  A_short num_choices;
  A_short dephault;
  const A_char* names;  // choices separated by '|'
};

struct PF_ButtonDef {
  PF_ParamValue value;
  const A_char* names;
};

struct PF_PathDef {
  A_u_long path_id;
  A_long reserved0;
  A_long dephault;
};

// One vertex of an outline with its two tangents. A mask outline's value gives the tangents as offsets from the
// vertex; a path taken out through the effect's path suites gives them as positions in the layer.
struct PF_PathVertex {
  A_FpLong x, y;
  A_FpLong tan_in_x, tan_in_y;
  A_FpLong tan_out_x, tan_out_y;
};

// Which member holds the value follows from the enclosing PF_ParamDef's param_type; the members
// overlap, so writing one overwrites the others.
union PF_ParamDefUnion {
  PF_LayerDef ld;
  PF_SliderDef sd;
  PF_FixedSliderDef fd;
  PF_AngleDef ad;
  PF_CheckBoxDef bd;
  PF_ColorDef cd;
  PF_PointDef td;
  PF_PopupDef pd;
  PF_FloatSliderDef fs_d;
  PF_ButtonDef button_d;
  PF_PathDef path_d;
};

struct PF_ParamDef {
  // id and change_flags overlap, so writing change_flags replaces the id held in the same storage.
  union {
    A_long id;
    A_long change_flags;
  } uu;
  A_long ui_flags;
  A_short ui_width;
  A_short ui_height;
  // Decides which member of u is meaningful.
  PF_ParamType param_type;
  A_char name[32];
  A_long flags;
  A_long unused;
  PF_ParamDefUnion u;
};
// The entry point's params argument has the same pointer-to-pointer shape: params[i] points to the
// definition of parameter i.
typedef PF_ParamDef** PF_ParamList;

// Callbacks through which the plug-in talks back to the host during a call.
struct PF_InteractCallbacks {
  // what_time and time_step count in units of time_scale, so what_time 60 with time_scale 30 asks
  // for the value two seconds in; the definition is handed back with checkin_param.
  PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                           A_u_long time_scale, PF_ParamDef* param);
  PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
  PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def);
  PF_Err (*abort)(PF_ProgPtr effect_ref);
  // current out of total, so 50 of 200 reports a quarter done.
  PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
  PF_Err (*register_ui)(PF_ProgPtr effect_ref, void* cust_info);
  PF_Err (*checkout_layer_audio)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long start_time, A_long duration,
                                 A_u_long time_scale, void* audio);
  PF_Err (*checkin_layer_audio)(PF_ProgPtr effect_ref, void* audio);
  PF_Err (*get_audio_data)(PF_ProgPtr effect_ref, void* audio, void** data, A_long* num_samples, void* rate,
                           A_long* bytes_per_sample, A_long* num_channels, A_long* fmt_signed);
};

struct PF_UtilCallbacks {
  PF_Err (*begin_sampling)(PF_ProgPtr effect_ref, int quality, int mode, void* params);
  PF_Err (*subpixel_sample)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const void* params, PF_Pixel* dst);
  PF_Err (*area_sample)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const void* params, PF_Pixel* dst);
  // Kept as a plain pointer so the callbacks after it stay at the same offsets in the table.
  void* get_batch_func_is_deprecated;
  PF_Err (*end_sampling)(PF_ProgPtr effect_ref, int quality, int mode, void* params);
  PF_Err (*composite_rect)(PF_ProgPtr effect_ref, PF_Rect* src_rect, A_long src_opacity, PF_EffectWorld* source,
                           A_long dest_x, A_long dest_y, int field_rdr, int xfer_mode, PF_EffectWorld* dest);
  // ratio is 16.16 fixed point, so one half is 0x8000 (32768).
  PF_Err (*blend)(PF_ProgPtr effect_ref, const PF_EffectWorld* src1, const PF_EffectWorld* src2, PF_Fixed ratio,
                  PF_EffectWorld* dst);
  PF_Err (*convolve)(PF_ProgPtr effect_ref, PF_EffectWorld* src, const PF_Rect* area, A_long flags,
                     A_long kernel_size, void* a_kernel, void* r_kernel, void* g_kernel, void* b_kernel,
                     PF_EffectWorld* dst);
  PF_Err (*copy)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r, PF_Rect* dst_r);
  PF_Err (*fill)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect, PF_EffectWorld* world);
  PF_Err (*gaussian_kernel)(PF_ProgPtr effect_ref, A_FpLong k_radius, A_long flags, A_FpLong multiplier,
                            A_long* diameter, void* kernel);
  // refcon is handed to each pix_fn call, which is how per-call state reaches the pixel function.
  PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                    const PF_Rect* area, void* refcon,
                    PF_Err (*pix_fn)(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out),
                    PF_EffectWorld* dst);
  PF_Err (*premultiply)(PF_ProgPtr effect_ref, A_long forward, PF_EffectWorld* dst);
  PF_Err (*premultiply_color)(PF_ProgPtr effect_ref, PF_EffectWorld* src, const PF_Pixel* color, A_long forward,
                              PF_EffectWorld* dst);
  // flags take PF_NewWorldFlag values; each world made here is freed with dispose_world.
  PF_Err (*new_world)(PF_ProgPtr effect_ref, A_long width, A_long height, A_long flags, PF_EffectWorld* world);
  PF_Err (*dispose_world)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
  PF_Err (*iterate_origin)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                           const PF_Rect* area, const PF_Point* origin, void* refcon,
                           PF_Err (*pix_fn)(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out),
                           PF_EffectWorld* dst);
  PF_Err (*iterate_lut)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                        const PF_Rect* area, A_u_char* a_lut0, A_u_char* r_lut0, A_u_char* g_lut1,
                        A_u_char* b_lut1, PF_EffectWorld* dst);
  PF_Err (*transfer_rect)(PF_ProgPtr effect_ref, int quality, int m_flags, int field, const PF_Rect* src_rec,
                          const PF_EffectWorld* src_world, const void* comp_mode, const void* mask_world0,
                          A_long dest_x, A_long dest_y, PF_EffectWorld* dst_world);
  PF_Err (*transform_world)(PF_ProgPtr effect_ref, int quality, int m_flags, int field,
                            const PF_EffectWorld* src_world, const void* comp_mode, const void* mask_world0,
                            const void* matrices, A_long num_matrices, PF_Boolean src2dst_matrix,
                            const PF_Rect* dest_rect, PF_EffectWorld* dst_world);
  PF_Handle (*host_new_handle)(A_u_long size);
  void* (*host_lock_handle)(PF_Handle pf_handle);
  void (*host_unlock_handle)(PF_Handle pf_handle);
  void (*host_dispose_handle)(PF_Handle pf_handle);
  PF_Err (*get_callback_addr)(PF_ProgPtr effect_ref, int quality, int mode, int which_callback, void** fn_ptr);
  // Variadic, so the compiler checks neither the count nor the types of its extra arguments.
  PF_Err (*app)(PF_ProgPtr, A_long, ...);
  void* ansi;
  void* colorCB;
  PF_Err (*get_platform_data)(PF_ProgPtr effect_ref, A_long which, void* data);
  A_u_long (*host_get_handle_size)(PF_Handle pf_handle);
  PF_Err (*iterate_origin_non_clip_src)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                        PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin,
                                        void* refcon,
                                        PF_Err (*pix_fn)(void* refcon, A_long x, A_long y, PF_Pixel* in,
                                                         PF_Pixel* out),
                                        PF_EffectWorld* dst);
  // fn_func receives refconPV, a thread index and an iteration index i for each of iterationsL
  // iterations.
  PF_Err (*iterate_generic)(A_long iterationsL, void* refconPV,
                            PF_Err (*fn_func)(void* refconPV, A_long thread_indexL, A_long i, A_long iterationsL));
  // The handle goes in by address, so after a resize the caller uses the value left in *handlePH.
  PF_Err (*host_resize_handle)(A_u_long new_sizeL, PF_Handle* handlePH);
  // From here the callbacks are 16-bit counterparts of the sampling, fill and iterate callbacks
  // above, with PF_Pixel16 in place of PF_Pixel.
  PF_Err (*subpixel_sample16)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const void* params, PF_Pixel16* dst);
  PF_Err (*area_sample16)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const void* params, PF_Pixel16* dst);
  PF_Err (*fill16)(PF_ProgPtr effect_ref, const PF_Pixel16* color, const PF_Rect* dst_rect, PF_EffectWorld* world);
  PF_Err (*premultiply_color16)(PF_ProgPtr effect_ref, PF_EffectWorld* src, const PF_Pixel16* color,
                                A_long forward, PF_EffectWorld* dst);
  PF_Err (*iterate16)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                      const PF_Rect* area, void* refcon,
                      PF_Err (*pix_fn)(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out),
                      PF_EffectWorld* dst);
  PF_Err (*iterate_origin16)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                             const PF_Rect* area, const PF_Point* origin, void* refcon,
                             PF_Err (*pix_fn)(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out),
                             PF_EffectWorld* dst);
  PF_Err (*iterate_origin_non_clip_src16)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                          PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin,
                                          void* refcon,
                                          PF_Err (*pix_fn)(void* refcon, A_long x, A_long y, PF_Pixel16* in,
                                                           PF_Pixel16* out),
                                          PF_EffectWorld* dst);
  // Typed accessors for a world's pixels; with data typed as PF_Pixel8, the 16-bit form is the
  // typed way to reach a deep world.
  PF_Err (*get_pixel_data8)(PF_EffectWorld* worldP, PF_PixelPtr pixelsP0, PF_Pixel8** pixPP);
  PF_Err (*get_pixel_data16)(PF_EffectWorld* worldP, PF_PixelPtr pixelsP0, PF_Pixel16** pixPP);
  A_long reserved[1];
};

// The host's input data for one call.
struct PF_InData {
  // inter is held by value and utils through a pointer, so code reaches them as in_data->inter.x
  // and in_data->utils->x, as the macros below do.
  PF_InteractCallbacks inter;
  PF_UtilCallbacks* utils;
  // Passed as the first argument of the interaction callbacks and of most utility callbacks; the
  // param macros pass it for the caller.
  PF_ProgPtr effect_ref;
  A_long quality;
  A_long version_major_minor;  // the host's effect interface version
  A_long serial_num;
  A_long appl_id;
  A_long num_params;
  A_long reserved;
  A_long what_cpu;
  A_long what_fpu;
  // The time fields count in units of time_scale: with time_scale 30, current_time 45 is 1.5
  // seconds.
  A_long current_time;
  A_long time_step;
  A_long total_time;
  A_long local_time_step;
  A_u_long time_scale;
  A_long field;
  PF_Fixed shutter_angle;
  A_long width;
  A_long height;
  PF_Rect extent_hint;
  A_long output_origin_x;
  A_long output_origin_y;
  // {1, 1} is full size; {1, 2} halves that axis.
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  PF_RationalScale pixel_aspect_ratio;
  A_long in_flags;
  // The host keeps these handles between calls; PF_OutData has fields of the same names for the
  // plug-in's answer.
  PF_Handle global_data;
  PF_Handle sequence_data;
  PF_Handle frame_data;
  A_long start_sampL;
  A_long dur_sampL;
  A_long total_sampL;
  void* src_snd;
  // The basic suite that AEGP_SuiteHandler is built on; its constructor throws when this is null
  // or lacks AcquireSuite or ReleaseSuite.
  SPBasicSuite* pica_basicP;
  A_long pre_effect_source_origin_x;
  A_long pre_effect_source_origin_y;
  PF_Fixed shutter_phase;
};

// The plug-in's answers for one call.
struct PF_OutData {
  A_u_long my_version;
  A_char name[32];
  PF_Handle global_data;
  A_long num_params;
  PF_Handle sequence_data;
  A_long flat_sdata_size;
  PF_Handle frame_data;
  A_long width;
  A_long height;
  PF_Point origin;
  A_long out_flags;
  A_char return_msg[256];
  A_long start_sampL;
  A_long dur_sampL;
  A_long dest_snd_fmt;
  // Takes the PF_OutFlag2 bits, kept apart from out_flags.
  A_long out_flags2;
};

extern "C" {
// Every command arrives through one function of this shape: cmd selects the work, in_data carries
// the call's input and out_data the plug-in's answer.
typedef PF_Err (*PF_EntryPointFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                    PF_LayerDef* output, void* extra);
}

// Convenience forms of the handle callbacks, as effect code spells them.
#define PF_NEW_HANDLE(SIZE) (*in_data->utils->host_new_handle)((SIZE))
// These expand to in_data->utils, so they compile only where a variable named in_data is in scope,
// unlike PF_ADD_PARAM and the param macros, which take IN_DATA as an argument.
#define PF_LOCK_HANDLE(H) (*in_data->utils->host_lock_handle)((PF_Handle)(H))
#define PF_UNLOCK_HANDLE(H) (*in_data->utils->host_unlock_handle)((PF_Handle)(H))
#define PF_DISPOSE_HANDLE(H) (*in_data->utils->host_dispose_handle)((PF_Handle)(H))
#define PF_GET_HANDLE_SIZE(H) (*in_data->utils->host_get_handle_size)((PF_Handle)(H))
// HP is the address of the handle, matching host_resize_handle, which receives the handle by
// address.
#define PF_RESIZE_HANDLE(SIZE, HP) (*in_data->utils->host_resize_handle)((SIZE), (PF_Handle*)(HP))
#define PF_ADD_PARAM(IN_DATA, INDEX, DEF) ((IN_DATA)->inter.add_param((IN_DATA)->effect_ref, (INDEX), (DEF)))
// A parameter checked out with this is handed back with PF_CHECKIN_PARAM on the same PARAM.
#define PF_CHECKOUT_PARAM(IN_DATA, INDEX, TIME, STEP, SCALE, PARAM) \
  ((IN_DATA)->inter.checkout_param((IN_DATA)->effect_ref, (INDEX), (TIME), (STEP), (SCALE), (PARAM)))
#define PF_CHECKIN_PARAM(IN_DATA, PARAM) ((IN_DATA)->inter.checkin_param((IN_DATA)->effect_ref, (PARAM)))
