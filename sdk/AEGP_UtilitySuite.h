// The host's utility suite: plug-in registration, reports to the user, undo groups and script execution.
#pragma once
#include "AE_GeneralPlug.h"

#define kAEGPUtilitySuite "AEGP Utility Suite"
#define kAEGPUtilitySuiteVersion11 11

struct AEGP_UtilitySuite11 {
  A_Err (*AEGP_ReportInfo)(AEGP_PluginID plugin_id, const A_char* info_stringZ);
  A_Err (*AEGP_StartUndoGroup)(const A_char* undo_nameZ);
  A_Err (*AEGP_EndUndoGroup)(void);
  A_Err (*AEGP_RegisterWithAEGP)(AEGP_GlobalRefcon global_refcon, const A_char* plugin_nameZ,
                                 AEGP_PluginID* plugin_id);
  // Runs script text in the host's scripting engine. The result and error texts come back NUL-terminated in new
  // memory handles that the caller frees; either out-pointer may be null.
  A_Err (*AEGP_ExecuteScript)(AEGP_PluginID plugin_id, const A_char* scriptZ, const A_Boolean platform_encodingB,
                              AEGP_MemHandle* resultPH0, AEGP_MemHandle* error_stringPH0);
};
