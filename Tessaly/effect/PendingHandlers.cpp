// Commands whose handlers are not built yet answer success, as the host expects of a command an effect ignores.
#include "CommandHandlers.h"

PF_Err DoDialog(PF_InData*, PF_OutData*, PF_ParamDef*[]) { return PF_Err_NONE; }
