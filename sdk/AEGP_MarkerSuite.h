// "AEGP Marker Suite" version 2: the texts of a marker value (comment, chapter, URL, ...).
#pragma once
#include "AE_GeneralPlug.h"

#define kAEGPMarkerSuite "AEGP Marker Suite"
#define kAEGPMarkerSuiteVersion2 2

typedef A_long AEGP_MarkerStringType;
enum {
  AEGP_MarkerString_NONE = 0,
  AEGP_MarkerString_COMMENT = 1,
  AEGP_MarkerString_CHAPTER = 2,
  AEGP_MarkerString_URL = 3,
  AEGP_MarkerString_FRAME_TARGET = 4,
  AEGP_MarkerString_CUE_POINT_NAME = 5,
  AEGP_MarkerString_NUMTYPES = 6
};

struct AEGP_MarkerSuite2 {
  A_Err (*AEGP_NewMarker)(AEGP_MarkerValP* markerPP);
  A_Err (*AEGP_DisposeMarker)(AEGP_MarkerValP markerP);
  A_Err (*AEGP_DuplicateMarker)(AEGP_MarkerValP markerP, AEGP_MarkerValP* new_markerP);
  // One of the marker's texts as UTF-16 in a new memory handle that the caller frees.
  A_Err (*AEGP_GetMarkerString)(AEGP_PluginID aegp_plugin_id, AEGP_MarkerValP markerP,
                                AEGP_MarkerStringType strType, AEGP_MemHandle* unicodePH);
  A_Err (*AEGP_SetMarkerString)(AEGP_MarkerValP markerP, AEGP_MarkerStringType strType, const A_u_short* unicodeP,
                                A_long lengthL);
};
