/*
 * Implements the five utility suite functions over the active SimHost: each fails when no host is
 * active or a required pointer is null, and otherwise passes the call to the host's info panel,
 * undo log, plug-in list or script engine.
 */
#include "UtilitySuite.h"

#include "AEGP_UtilitySuite.h"
#include "MemorySuite.h"
#include "SimHost.h"

namespace tsyhost {

namespace {

// General plug-in ids the host hands out start here, so a zero id is visibly unregistered.
constexpr AEGP_PluginID kFirstPluginID = 1000;

A_Err reportInfo(AEGP_PluginID, const A_char* text) {
  if (!SimHost::active() || !text) return A_Err_PARAMETER;
  SimHost::active()->infoPanel().report(text);
  return A_Err_NONE;
}

A_Err startUndoGroup(const A_char* name) {
  if (!SimHost::active() || !name) return A_Err_PARAMETER;
  SimHost::active()->undoLog().start(name);
  return A_Err_NONE;
}

A_Err endUndoGroup() {
  if (!SimHost::active()) return A_Err_GENERIC;
  // An end with no open group is counted as stray by the undo log and reported as A_Err_GENERIC.
  return SimHost::active()->undoLog().end() ? A_Err_NONE : A_Err_GENERIC;
}

A_Err registerWithAEGP(AEGP_GlobalRefcon, const A_char* name, AEGP_PluginID* id) {
  if (!SimHost::active() || !name || !id) return A_Err_PARAMETER;
  auto& names = SimHost::active()->registeredPlugins();
  // Ids follow registration order: the first name gets 1000, the second 1001; a name registered
  // twice gets a second id.
  names.push_back(name);
  *id = kFirstPluginID + static_cast<AEGP_PluginID>(names.size()) - 1;
  return A_Err_NONE;
}

A_Err executeScript(AEGP_PluginID, const A_char* script, const A_Boolean, AEGP_MemHandle* result,
                    AEGP_MemHandle* error) {
  // Both handles are cleared before any check, so a failing call leaves them null; only result is
  // filled on success and only error on failure.
  if (result) *result = nullptr;
  if (error) *error = nullptr;
  if (!SimHost::active() || !script) return A_Err_PARAMETER;
  ScriptEngine& engine = SimHost::active()->scripts();
  std::string out, err;
  A_Err e = engine.run(script, out, err);
  if (!e && result) *result = newTextHandle(out, engine.terminateTexts);
  if (e && error) *error = newTextHandle(err, engine.terminateTexts);
  return e;
}

const AEGP_UtilitySuite11 kUtilitySuite11 = {reportInfo, startUndoGroup, endUndoGroup, registerWithAEGP,
                                             executeScript};

}  // namespace

void registerUtilitySuite(SuiteRegistry& registry) {
  registry.add(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion11, &kUtilitySuite11);
}

}  // namespace tsyhost
