#include "EntryPoint.h"

#include "aeLibInit.h"

extern "C" TSY_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData*, PF_ParamDef*[],
                                            PF_LayerDef*, void*) {
  try {
    aeLibInit context(cmd, 0, in_data);
    return PF_Err_NONE;
  } catch (int err) {
    return err;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}
