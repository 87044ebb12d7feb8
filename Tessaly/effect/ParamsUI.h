// The steps of the parameters-UI update, each usable on its own: the slot mapping on the host's parameter array,
// the hiding of unused slots, the kernel defaults written into the parameter streams, and a reset of the slots'
// current values to their definitions' defaults.
#pragma once
#include "AE_Effect.h"

class pbGraph;

PF_Err ConnectGraphParameters(PF_InData* in_data, PF_ParamDef** params, pbGraph const* graph);
PF_Err HideUnusedParams(PF_InData* in_data, pbGraph const* graph);
PF_Err SetDefaultParamsAsStream(PF_InData* in_data, pbGraph const* graph);
PF_Err SetDefaultParams(PF_InData* in_data, PF_ParamDef** params, pbGraph const* graph);
