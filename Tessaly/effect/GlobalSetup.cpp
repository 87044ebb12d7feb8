// Start and stop of the plug-in.
#include "GLHeaders.h"
#if defined(_WIN32)
#include "SetWGLContext.h"
#include "WGLContext.h"
#else
#include "AEGL_CGL.h"
#endif
#include "AEO_AdvApp.h"
#include "CommandHandlers.h"
#include "GlobalData.h"
#include "Registration.h"
#include "aeTextOutput.h"
#include "pbPrint.h"

namespace {

// Where the engine's print channels go.
struct Printer {
  // OpenGL checks and debug dumps are not for the user.
  static void c(char const*) {}

  // Notices for the user. The text is an argument, never a format: a kernel or node name may hold a "%".
  static void d(char const* text) {
    const aeLibInit* ctx = aeLibInit::_current;
    PF_InData* in = ctx ? ctx->getInData() : nullptr;
    if (in && in->pica_basicP && text) dprintf(*in->pica_basicP, "%s", text);
  }

  // Shader failures, kept for the exported error log.
  static void e(char const* text) {
    if (GlobalData* global = GlobalData::current()) global->appendToErrorLog(text);
  }
};

}  // namespace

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

  set_pbPrinter(Printer::c, PrintDebug);
  set_pbPrinter(Printer::d, PrintNotice);
  set_pbPrinter(Printer::e, PrintErrorLog);

  if (!global->hasGL()) {
    AEO::AdvApp::InfoDrawText(*in_data->pica_basicP, TSY_PLUGIN_NAME ": OpenGL is not available.",
                              "Kernels and graphs cannot be loaded or rendered.");
  }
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
