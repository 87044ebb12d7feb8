// The plug-in's one exported function.
#pragma once
#include "AE_Effect.h"

#if defined(_WIN32)
// The entry point must be visible from the shared library: dllexport on Windows, default
// visibility elsewhere, whatever the build's symbol defaults.
#define TSY_EXPORT __declspec(dllexport)
#else
#define TSY_EXPORT __attribute__((visibility("default")))
#endif

extern "C" TSY_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                            PF_ParamDef* params[], PF_LayerDef* output, void* extra);
