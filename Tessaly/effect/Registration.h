// What the host learns about the plug-in before loading it (the registration resource) and again at global
// set-up. The host compares the two, so both read these values. Plain macros, so that a resource compiler can
// include this file as well as C++.
#pragma once

#define TSY_PLUGIN_NAME "Tessaly"
#define TSY_PLUGIN_CATEGORY "NORVANE"
#define TSY_PLUGIN_MATCH_NAME "NORVANE_Tessaly"
#define TSY_PLUGIN_ENTRY_POINT "EntryPointFunc"

// Version 1.0.0, development stage, build 1, packed as the host's version word.
#define TSY_VERSION_MAJOR 1
#define TSY_VERSION_MINOR 0
#define TSY_VERSION_BUG 0
#define TSY_VERSION_STAGE 0
#define TSY_VERSION_BUILD 1
#define TSY_VERSION_WORD                                                                                   \
  ((TSY_VERSION_MAJOR << 19) | (TSY_VERSION_MINOR << 15) | (TSY_VERSION_BUG << 11) | (TSY_VERSION_STAGE << 9) | \
   TSY_VERSION_BUILD)

// KEEP_RESOURCE_OPEN | SEQUENCE_DATA_NEEDS_FLATTENING | I_DO_DIALOG | DEEP_COLOR_AWARE | SEND_UPDATE_PARAMS_UI
#define TSY_OUT_FLAGS 0x06000031
// SUPPORTS_SMART_RENDER | FLOAT_COLOR_AWARE
#define TSY_OUT_FLAGS2 0x00001400

// Effect interface version the registration claims: 13.0 for 64-bit Windows, 12.14 for 32-bit Windows.
#define TSY_SPEC_VERSION_MAJOR_64 13
#define TSY_SPEC_VERSION_MINOR_64 0
#define TSY_SPEC_VERSION_MAJOR_32 12
#define TSY_SPEC_VERSION_MINOR_32 14
