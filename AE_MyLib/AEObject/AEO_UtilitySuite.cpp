/*
 * Forwards each utility call to the host through callOnce and returns its code. Every
 * ExecuteScript overload funnels into the handle-returning form, and the text forms convert and
 * free whatever handles came back.
 */
#include "AEO_UtilitySuite.h"

#include "AEO_Memory.h"

namespace AEO {

typedef AEGP_UtilitySuite11 S;

namespace {

// Takes the handle over (it is freed either way) and copies its text into `out` when it came back.
void takeText(SPBasicSuite& basic, AEGP_MemHandle h, aeString& out) {
  // No handle means no text came back, and `out` is left as it was.
  if (!h) return;
  Memory m(basic, h);
  aeString text = m.getText();
  // A failed conversion also leaves `out` untouched rather than overwriting it.
  if (!m.err) out = text;
}

}  // namespace

A_Err UtilitySuite::ExecuteScript(SPBasicSuite& basic, char const* script, unsigned char platformEncoding,
                                  _Up_OpaqueMem*** result, _Up_OpaqueMem*** error) {
  // Both outputs are cleared first so that, when the host returns no handle, the caller reads null
  // instead of an earlier value.
  if (result) *result = nullptr;
  if (error) *error = nullptr;
  return callOnce(basic, &S::AEGP_ExecuteScript, g_PluginID, script, platformEncoding, result, error);
}

A_Err UtilitySuite::ExecuteScript(SPBasicSuite& basic, char const* script, unsigned char platformEncoding) {
  return ExecuteScript(basic, script, platformEncoding, nullptr, nullptr);
}

A_Err UtilitySuite::ExecuteScript(SPBasicSuite& basic, char const* script, unsigned char platformEncoding,
                                  aeString& result) {
  AEGP_MemHandle r = nullptr;
  A_Err e = ExecuteScript(basic, script, platformEncoding, &r, nullptr);
  takeText(basic, r, result);
  return e;
}

A_Err UtilitySuite::ExecuteScript(SPBasicSuite& basic, char const* script, unsigned char platformEncoding,
                                  aeString& result, aeString& error) {
  AEGP_MemHandle r = nullptr, x = nullptr;
  A_Err e = ExecuteScript(basic, script, platformEncoding, &r, &x);
  // Each handle goes through takeText on its own, so both are freed even when only one held text.
  takeText(basic, r, result);
  takeText(basic, x, error);
  return e;
}

A_Err UtilitySuite::StartUndoGroup(SPBasicSuite& basic, char const* undoName) {
  return callOnce(basic, &S::AEGP_StartUndoGroup, undoName);
}

A_Err UtilitySuite::EndUndoGroup(SPBasicSuite& basic) { return callOnce(basic, &S::AEGP_EndUndoGroup); }

A_Err UtilitySuite::ReportInfo(SPBasicSuite& basic, char const* text) {
  return callOnce(basic, &S::AEGP_ReportInfo, g_PluginID, text);
}

}  // namespace AEO
