// Start and stop of the plug-in.
#include "CommandHandlers.h"
#include "GlobalData.h"
#include "Registration.h"

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
  out_data->my_version = TSY_VERSION_WORD;
  out_data->out_flags = TSY_OUT_FLAGS;
  out_data->out_flags2 = TSY_OUT_FLAGS2;

  GlobalData* global = new GlobalData(in_data);
  if (!global) return PF_Err_OUT_OF_MEMORY;
  out_data->global_data = getHandle(global);
  return PF_Err_NONE;
}

PF_Err GlobalSetdown(PF_InData* in_data) {
  delete GlobalData::fromHandle(in_data->global_data);
  return PF_Err_NONE;
}
