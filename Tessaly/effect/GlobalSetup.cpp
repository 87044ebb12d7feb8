// Start and stop of the plug-in.
#include "GLHeaders.h"
#if defined(_WIN32)
#include "SetWGLContext.h"
#include "WGLContext.h"
#else
#include "AEGL_CGL.h"
#endif
#include "CommandHandlers.h"
#include "GlobalData.h"
#include "Registration.h"

namespace {
// The driver's own texts, valid while the context lives; null when there is no context to ask.
void readGLStrings(GlobalData* global) {
  global->glVendor = glGetString(GL_VENDOR);
  global->glVersion = glGetString(GL_VERSION);
  global->glslVersion = glGetString(GL_SHADING_LANGUAGE_VERSION);
}
}  // namespace

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
  out_data->my_version = TSY_VERSION_WORD;
  out_data->out_flags = TSY_OUT_FLAGS;
  out_data->out_flags2 = TSY_OUT_FLAGS2;
  SetPluginNameForRenderingContext(TSY_PLUGIN_NAME);

  GlobalData* global = new GlobalData(in_data);
  if (!global) return PF_Err_OUT_OF_MEMORY;
  out_data->global_data = getHandle(global);

#if defined(_WIN32)
  SetWGLContext use(global->glContext);
  if (use.ready()) readGLStrings(global);
#else
  if (global->glContext) {
    SetCGLContext use(global->glContext);
    readGLStrings(global);
  }
#endif
  return PF_Err_NONE;
}

PF_Err GlobalSetdown(PF_InData* in_data) {
  delete GlobalData::fromHandle(in_data->global_data);
  return PF_Err_NONE;
}
