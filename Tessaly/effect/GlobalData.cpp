#include "GlobalData.h"

#include "AEGP_SuiteHandler.h"
#include "AEGP_UtilitySuite.h"
#include "AEO_PersistentData.h"
#include "Registration.h"
#include "pbGraph.h"
#if !defined(_WIN32)
#include "AEGL_CGL.h"
#endif

namespace {

void registerWithHost(PF_InData* in_data, int32_t& pluginID) {
  // Opening the settings once at start-up lets the host create the section; the folder itself is read where it
  // is used, so a change made while the plug-in is loaded is seen.
  AEO::PersistentData(*in_data->pica_basicP).getString(GlobalData::kSettingsSection, GlobalData::kRootFolderKey);

  // A failing registration is not fatal: the calls that need the id report their own errors.
  AEGP_SuiteHandler suites(in_data->pica_basicP);
  suites.get<AEGP_UtilitySuite11>(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion11)
      ->AEGP_RegisterWithAEGP(nullptr, TSY_PLUGIN_NAME, &pluginID);
}

}  // namespace

#if defined(_WIN32)
// The window device deletes its context with itself, also when registering throws. A context that failed, or
// that lacks what GLEW must find, is left unready, and the plug-in then does no OpenGL work.
GlobalData::GlobalData(PF_InData* in_data) {
  glContext.create();
  registerWithHost(in_data, pluginID);
  if (glContext.initGLEW()) shaderProbe.startEarly();
}

GlobalData::~GlobalData() { deleteCachedGraphs(); }
#else
GlobalData::GlobalData(PF_InData* in_data) {
  CreateCGL(&glContext);
  try {
    registerWithHost(in_data, pluginID);
    // Switching once proves the context usable before any graph is built in it.
    if (glContext) {
      SetCGLContext use(glContext);
      shaderProbe.startEarly();
    }
  } catch (...) {
    // The host gets the block back when the constructor fails; the context must not outlive it.
    DeleteCGL(glContext);
    throw;
  }
}

GlobalData::~GlobalData() {
  deleteCachedGraphs();
  DeleteCGL(glContext);
}
#endif

void GlobalData::deleteCachedGraphs() {
  // Graphs own OpenGL objects of the plug-in's context; without a usable context none were built.
  if (!hasGL()) return;
  for (const auto& entry : cache.entries()) {
    PluginGLScope use(glContext);
    delete entry.object;
  }
}

void GlobalData::appendToErrorLog(char const* text) noexcept {
  if (!text) return;
  try {
    errorLog += text;
  } catch (...) {
    // The log loses this text; whatever it reports on goes on.
  }
}

GlobalData* GlobalData::fromHandle(PF_Handle h) {
  if (!h || !*h) return nullptr;
  return reinterpret_cast<GlobalData*>(*h + sizeof(void*));
}

GlobalData* GlobalData::current() {
  const aeLibInit* ctx = aeLibInit::_current;
  const PF_InData* in = ctx ? ctx->getInData() : nullptr;
  return in ? fromHandle(in->global_data) : nullptr;
}
