// "AEGP Camera Suite" version 2 and "AEGP Light Suite" version 2: the kind of a camera or light layer.
#pragma once
#include "AE_GeneralPlug.h"

#define kAEGPCameraSuite "AEGP Camera Suite"
#define kAEGPCameraSuiteVersion2 2
#define kAEGPLightSuite "AEGP Light Suite"
#define kAEGPLightSuiteVersion2 2

typedef A_long AEGP_CameraType;
enum { AEGP_CameraType_NONE = -1, AEGP_CameraType_PERSPECTIVE = 0, AEGP_CameraType_ORTHOGRAPHIC = 1 };

typedef A_long AEGP_LightType;
enum {
  AEGP_LightType_NONE = -1,
  AEGP_LightType_PARALLEL = 0,
  AEGP_LightType_SPOT = 1,
  AEGP_LightType_POINT = 2,
  AEGP_LightType_AMBIENT = 3
};

struct AEGP_CameraSuite2 {
  A_Err (*AEGP_GetCameraType)(AEGP_LayerH aegp_layerH, AEGP_CameraType* camera_typeP);
  A_Err (*AEGP_GetDefaultCameraDistanceToImagePlane)(AEGP_CompH compH, A_FpLong* dist_to_planePF);
};

struct AEGP_LightSuite2 {
  A_Err (*AEGP_GetLightType)(AEGP_LayerH aegp_layerH, AEGP_LightType* light_typeP);
  A_Err (*AEGP_SetLightType)(AEGP_LayerH aegp_layerH, AEGP_LightType light_type);
};
