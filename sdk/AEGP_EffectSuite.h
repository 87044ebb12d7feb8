// "AEGP Effect Suite" version 3: the effects applied to layers and the effects installed in the host.
#pragma once
#include "AE_GeneralPlug.h"

#define kAEGPEffectSuite "AEGP Effect Suite"
#define kAEGPEffectSuiteVersion3 3

typedef A_long AEGP_EffectIndex;
typedef A_long AEGP_EffectFlags;
// Flags are single bits combined with OR, e.g. ACTIVE | AUDIO_TOO is 5.
enum {
  AEGP_EffectFlags_NONE = 0,
  AEGP_EffectFlags_ACTIVE = 1L << 0,
  AEGP_EffectFlags_AUDIO_ONLY = 1L << 1,
  AEGP_EffectFlags_AUDIO_TOO = 1L << 2,
  AEGP_EffectFlags_MISSING = 1L << 3
};

// Name buffers the host fills: room for the text and its terminating NUL.
#define AEGP_MAX_EFFECT_NAME_SIZE 48
#define AEGP_MAX_EFFECT_MATCH_NAME_SIZE 48

// Function table the host returns for this suite name and version; callers reach each call through
// it, so the member order must match the host's table.
struct AEGP_EffectSuite3 {
  A_Err (*AEGP_GetLayerNumEffects)(AEGP_LayerH layerH, A_long* num_effectsPL);
  A_Err (*AEGP_GetLayerEffectByIndex)(AEGP_PluginID aegp_plugin_id, AEGP_LayerH layerH,
                                      AEGP_EffectIndex layer_effect_index, AEGP_EffectRefH* effectPH);
  // The installed key links an applied effect to the installed-effect calls below, such as the
  // name lookups.
  A_Err (*AEGP_GetInstalledKeyFromLayerEffect)(AEGP_EffectRefH effectH, AEGP_InstalledEffectKey* installed_keyP);
  A_Err (*AEGP_GetEffectFlags)(AEGP_EffectRefH effectH, AEGP_EffectFlags* effect_flagsP);
  A_Err (*AEGP_SetEffectFlags)(AEGP_EffectRefH effectH, AEGP_EffectFlags mask, AEGP_EffectFlags effect_flags);
  A_Err (*AEGP_EffectCallGeneric)(AEGP_PluginID aegp_plugin_id, AEGP_EffectRefH effectH, const A_Time* timePT,
                                  PF_Cmd effect_cmd, void* effect_extraPV);
  A_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effectH);
  // References from here and from AEGP_GetLayerEffectByIndex are released with AEGP_DisposeEffect.
  A_Err (*AEGP_ApplyEffect)(AEGP_PluginID aegp_plugin_id, AEGP_LayerH layerH, AEGP_InstalledEffectKey installed_key,
                            AEGP_EffectRefH* effectPH);
  A_Err (*AEGP_GetNumInstalledEffects)(A_long* num_installed_effectsPL);
  A_Err (*AEGP_GetNextInstalledEffect)(AEGP_InstalledEffectKey key, AEGP_InstalledEffectKey* next_keyPH);
  // Both name calls write into a buffer of 48 bytes from the sizes above, so a name has at most 47
  // characters.
  A_Err (*AEGP_GetEffectName)(AEGP_InstalledEffectKey installed_key, A_char* nameZ);
  A_Err (*AEGP_GetEffectMatchName)(AEGP_InstalledEffectKey installed_key, A_char* match_nameZ);
};
