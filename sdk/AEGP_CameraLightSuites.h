// "AEGP Camera Suite" version 2 and "AEGP Light Suite" version 2: the kind of a camera or light layer, the film
// of a camera and the host's default camera of a composition.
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

// Which side of the film its size measures.
typedef A_long AEGP_FilmSizeUnits;
enum {
  AEGP_FilmSizeUnits_NONE = 0,
  AEGP_FilmSizeUnits_HORIZONTAL = 1,
  AEGP_FilmSizeUnits_VERTICAL = 2,
  AEGP_FilmSizeUnits_DIAGONAL = 3
};

struct AEGP_CameraSuite2 {
  A_Err (*AEGP_GetCameraType)(AEGP_LayerH aegp_layerH, AEGP_CameraType* camera_typeP);
  A_Err (*AEGP_GetDefaultCameraDistanceToImagePlane)(AEGP_CompH compH, A_FpLong* dist_to_planePF);
  // The film size in millimetres.
  A_Err (*AEGP_GetCameraFilmSize)(AEGP_LayerH aegp_layerH, AEGP_FilmSizeUnits* film_size_unitsP,
                                  A_FpLong* film_sizePF0);
};

struct AEGP_LightSuite2 {
  A_Err (*AEGP_GetLightType)(AEGP_LayerH aegp_layerH, AEGP_LightType* light_typeP);
  A_Err (*AEGP_SetLightType)(AEGP_LayerH aegp_layerH, AEGP_LightType light_type);
};
