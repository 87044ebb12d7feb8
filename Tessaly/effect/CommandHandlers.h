// The command handlers that the entry point dispatches to, one per host command the effect answers.
#pragma once
#include "AE_Effect.h"

// Declared by the render and parameter commands' own headers; the dispatch only passes them through.
struct PF_UserChangedParamExtra;
struct PF_PreRenderExtra;
struct PF_SmartRenderExtra;

// Start and stop.
PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err GlobalSetdown(PF_InData* in_data);

// Per-instance data.
PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err SequenceResetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err SequenceFlatten(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err SequenceSetdown(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);

// Parameter bank.
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err UpdataParamsUI(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err HandleChangedParam(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                          PF_UserChangedParamExtra* extra);

// Rendering.
PF_Err Render(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err PreRender(PF_InData* in_data, PF_OutData* out_data, PF_PreRenderExtra* extra);
PF_Err SmartRender(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra);

// Dialogs.
PF_Err DoDialog(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);
PF_Err About2(PF_InData* in_data);
// Offers to export the error log, or shows that there is none; also the last step of About and the options dialog.
PF_Err DoErrorDialog(PF_InData* in_data);
