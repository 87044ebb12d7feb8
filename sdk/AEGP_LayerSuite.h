// "AEGP Layer Suite": the layers of compositions. Version 12 (structure AEGP_LayerSuite6) hands names out as
// UTF-16 memory handles; version 11 (structure AEGP_LayerSuite11) copies them as bytes into the caller's buffers,
// gives the active layer and answers the scene questions (layers of a composition, kind, switches, time span and
// transform of a layer) the same way version 12 does.
#pragma once
#include "AE_GeneralPlug.h"

#define kAEGPLayerSuite "AEGP Layer Suite"
#define kAEGPLayerSuiteVersion12 12
#define kAEGPLayerSuiteVersion11 11

// Room for a layer name and its terminating NUL in the version-11 name calls.
#define AEGP_MAX_LAYER_NAME_SIZE 32

typedef A_short AEGP_LTimeMode;
enum { AEGP_LTimeMode_LayerTime = 0, AEGP_LTimeMode_CompTime = 1 };

typedef A_long AEGP_LayerIDVal;

typedef A_long AEGP_ObjectType;
enum {
  AEGP_ObjectType_NONE = -1,
  AEGP_ObjectType_AV = 0,
  AEGP_ObjectType_LIGHT = 1,
  AEGP_ObjectType_CAMERA = 2,
  AEGP_ObjectType_TEXT = 3,
  AEGP_ObjectType_VECTOR = 4
};

typedef A_long AEGP_LayerFlags;
enum {
  AEGP_LayerFlag_NONE = 0,
  AEGP_LayerFlag_VIDEO_ACTIVE = 1L << 0,
  AEGP_LayerFlag_AUDIO_ACTIVE = 1L << 1,
  AEGP_LayerFlag_EFFECTS_ACTIVE = 1L << 2,
  AEGP_LayerFlag_MOTION_BLUR = 1L << 3,
  AEGP_LayerFlag_FRAME_BLENDING = 1L << 4,
  AEGP_LayerFlag_LOCKED = 1L << 5,
  AEGP_LayerFlag_SHY = 1L << 6,
  AEGP_LayerFlag_COLLAPSE = 1L << 7,
  AEGP_LayerFlag_AUTO_ORIENT_ROTATION = 1L << 8,
  AEGP_LayerFlag_ADJUSTMENT_LAYER = 1L << 9,
  AEGP_LayerFlag_TIME_REMAPPING = 1L << 10,
  AEGP_LayerFlag_LAYER_IS_3D = 1L << 11,
  AEGP_LayerFlag_LOOK_AT_CAMERA = 1L << 12,
  AEGP_LayerFlag_LOOK_AT_POI = 1L << 13,
  AEGP_LayerFlag_SOLO = 1L << 14,
  AEGP_LayerFlag_MARKERS_LOCKED = 1L << 15,
  AEGP_LayerFlag_NULL_LAYER = 1L << 16
};

// The streams every layer has, by number.
typedef A_long AEGP_LayerStream;
enum {
  AEGP_LayerStream_NONE = -1,
  AEGP_LayerStream_ANCHORPOINT = 0,
  AEGP_LayerStream_POSITION = 1,
  AEGP_LayerStream_SCALE = 2,
  AEGP_LayerStream_ROTATION = 3,
  AEGP_LayerStream_OPACITY = 4,
  AEGP_LayerStream_AUDIO = 5,
  AEGP_LayerStream_MARKER = 6,
  AEGP_LayerStream_TIME_REMAP = 7,
  AEGP_LayerStream_ROTATE_X = 8,
  AEGP_LayerStream_ROTATE_Y = 9,
  AEGP_LayerStream_ORIENTATION = 10,
  AEGP_LayerStream_ZOOM = 11,
  AEGP_LayerStream_DEPTH_OF_FIELD = 12,
  AEGP_LayerStream_FOCUS_DISTANCE = 13,
  AEGP_LayerStream_APERTURE = 14,
  AEGP_LayerStream_BLUR_LEVEL = 15,
  AEGP_LayerStream_INTENSITY = 16,
  AEGP_LayerStream_COLOR = 17,
  AEGP_LayerStream_CONE_ANGLE = 18,
  AEGP_LayerStream_CONE_FEATHER = 19,
  AEGP_LayerStream_SHADOW_DARKNESS = 20,
  AEGP_LayerStream_SHADOW_DIFFUSION = 21,
  AEGP_LayerStream_ACCEPTS_SHADOWS = 22,
  AEGP_LayerStream_ACCEPTS_LIGHTS = 23,
  AEGP_LayerStream_AMBIENT_COEFF = 24,
  AEGP_LayerStream_DIFFUSE_COEFF = 25,
  AEGP_LayerStream_SPECULAR_INTENSITY = 26,
  AEGP_LayerStream_SPECULAR_SHININESS = 27,
  AEGP_LayerStream_CASTS_SHADOWS = 28,
  AEGP_LayerStream_LIGHT_TRANSMISSION = 29,
  AEGP_LayerStream_METAL = 30,
  AEGP_LayerStream_SOURCE_TEXT = 31,
  AEGP_LayerStream_NUMTYPES = 32
};

struct AEGP_LayerSuite6 {
  A_Err (*AEGP_GetCompNumLayers)(AEGP_CompH compH, A_long* num_layersPL);
  A_Err (*AEGP_GetCompLayerByIndex)(AEGP_CompH compH, A_long layer_indexL, AEGP_LayerH* layerPH);
  A_Err (*AEGP_GetLayerSourceItem)(AEGP_LayerH layerH, AEGP_ItemH* source_itemPH);
  A_Err (*AEGP_GetLayerParentComp)(AEGP_LayerH layerH, AEGP_CompH* compPH);
  // The names as UTF-16 in new memory handles that the caller frees; either out-handle may be null.
  A_Err (*AEGP_GetLayerName)(AEGP_PluginID aegp_plugin_id, AEGP_LayerH layerH, AEGP_MemHandle* layer_namePH0,
                             AEGP_MemHandle* source_namePH0);
  A_Err (*AEGP_GetLayerFlags)(AEGP_LayerH layerH, AEGP_LayerFlags* layer_flagsP);
  A_Err (*AEGP_SetLayerFlag)(AEGP_LayerH layerH, AEGP_LayerFlags single_flag, A_Boolean valueB);
  A_Err (*AEGP_IsLayerVideoReallyOn)(AEGP_LayerH layerH, A_Boolean* onPB);
  A_Err (*AEGP_GetLayerCurrentTime)(AEGP_LayerH layerH, AEGP_LTimeMode time_mode, A_Time* curr_timePT);
  A_Err (*AEGP_GetLayerInPoint)(AEGP_LayerH layerH, AEGP_LTimeMode time_mode, A_Time* in_pointPT);
  A_Err (*AEGP_GetLayerDuration)(AEGP_LayerH layerH, AEGP_LTimeMode time_mode, A_Time* durationPT);
  A_Err (*AEGP_GetLayerObjectType)(AEGP_LayerH layerH, AEGP_ObjectType* object_type);
  A_Err (*AEGP_GetLayerID)(AEGP_LayerH layerH, AEGP_LayerIDVal* id);
  A_Err (*AEGP_GetLayerToWorldXform)(AEGP_LayerH aegp_layerH, const A_Time* comp_time, A_Matrix4* transform);
  // Sets the layer's name from zero-terminated UTF-16.
  A_Err (*AEGP_SetLayerName)(AEGP_LayerH aegp_layerH, const A_UTF16Char* new_nameZ);
  A_Err (*AEGP_GetLayerParent)(AEGP_LayerH layerH, AEGP_LayerH* parent_layerPH);
  A_Err (*AEGP_SetLayerParent)(AEGP_LayerH layerH, const AEGP_LayerH parent_layerH0);
  // The composition's layer with that id; null when it has none.
  A_Err (*AEGP_GetLayerFromLayerID)(AEGP_CompH parent_compH, AEGP_LayerIDVal id, AEGP_LayerH* layerPH);
};

struct AEGP_LayerSuite11 {
  A_Err (*AEGP_GetActiveLayer)(AEGP_LayerH* layerPH);
  // Byte names into buffers of AEGP_MAX_LAYER_NAME_SIZE; either buffer may be null.
  A_Err (*AEGP_GetLayerName)(AEGP_LayerH layerH, A_char* layer_nameZ0, A_char* source_nameZ0);
  A_Err (*AEGP_GetCompNumLayers)(AEGP_CompH compH, A_long* num_layersPL);
  A_Err (*AEGP_GetCompLayerByIndex)(AEGP_CompH compH, A_long layer_indexL, AEGP_LayerH* layerPH);
  A_Err (*AEGP_GetLayerParentComp)(AEGP_LayerH layerH, AEGP_CompH* compPH);
  A_Err (*AEGP_GetLayerFlags)(AEGP_LayerH layerH, AEGP_LayerFlags* layer_flagsP);
  A_Err (*AEGP_GetLayerInPoint)(AEGP_LayerH layerH, AEGP_LTimeMode time_mode, A_Time* in_pointPT);
  A_Err (*AEGP_GetLayerDuration)(AEGP_LayerH layerH, AEGP_LTimeMode time_mode, A_Time* durationPT);
  A_Err (*AEGP_GetLayerObjectType)(AEGP_LayerH layerH, AEGP_ObjectType* object_type);
  A_Err (*AEGP_GetLayerToWorldXform)(AEGP_LayerH aegp_layerH, const A_Time* comp_time, A_Matrix4* transform);
};
