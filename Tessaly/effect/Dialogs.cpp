// About, and the export of the error log that shader failures leave in the global data.
#include <cstring>

#include "AEO_AdvApp.h"
#include "CommandHandlers.h"
#include "GlobalData.h"
#include "ScriptUI.h"
#include "_JST_FileSys.h"

#ifndef TSY_SUPPORT_ADDRESS
#define TSY_SUPPORT_ADDRESS "support@tessaly.example"
#endif

namespace {

#if defined(_WIN32)
const char kPlatform[] = "Win";
#elif defined(__APPLE__)
const char kPlatform[] = "Mac";
#else
const char kPlatform[] = "Linux";
#endif
const char* const kWordSize = sizeof(void*) == 8 ? "64bit\n" : "32bit\n";

const char* text(const unsigned char* s) { return s ? reinterpret_cast<const char*>(s) : nullptr; }
const char* orDash(const unsigned char* s) { return s ? text(s) : "-"; }
const char* orEmpty(const unsigned char* s) { return s ? text(s) : ""; }

aeString logFileText(const GlobalData& g) {
  aeString t(kPlatform);
  t += kWordSize;
  t += "vendor : ";
  t += orDash(g.glVendor);
  t += "\nversion : ";
  t += orDash(g.glVersion);
  t += "\nglsl : ";
  t += orDash(g.glslVersion);
  t += "\n";
  t += g.errorLog;
  return t;
}

bool exportLog(const char* folder, const GlobalData& g) {
  _JST::String<aeAllocator> path(folder);
  path += "/Tessaly_error_log.txt";
  _JST::File<aeAllocator> file(path);
  if (!file.open('w')) return false;
  const aeString content = logFileText(g);
  const bool written = file.write(_JST::String<aeAllocator>(content.c_str(), content.size()));
  return file.close() && written;
}

}  // namespace

PF_Err DoErrorDialog(PF_InData* in_data) {
  GlobalData* g = GlobalData::fromHandle(in_data->global_data);
  if (!g) return PF_Err_NONE;
  SPBasicSuite& basic = *in_data->pica_basicP;
  if (g->errorLog.empty()) {
    AEO::AdvApp::InfoDrawText3(basic, orEmpty(g->glVersion), orEmpty(g->glslVersion), "No error log");
    return PF_Err_NONE;
  }
  if (!ScriptUI::confirm(basic, "Tessaly", "Tessaly has error log.\nDo you export this?", true)) return PF_Err_NONE;
  ScriptUI::alert(basic, "Please select where export log", "TSY exports log", false);
  aeString folder;
  if (!ScriptUI::folderSelectDialog2(basic, "Select where export log", folder)) return PF_Err_NONE;
  if (exportLog(folder.c_str(), *g)) {
    ScriptUI::alert(basic,
                    "The log file Tessaly_error_log.txt has been exported.\nPlease send it together with the Pixel "
                    "Bender file to " TSY_SUPPORT_ADDRESS ".",
                    "Log file has exported ", false);
    g->errorLog.clear();
  } else {
    ScriptUI::alert(basic, "Log file has failed to export.\nTry other folder.", "Log file has failed to export",
                    false);
  }
  return PF_Err_NONE;
}

PF_Err About2(PF_InData* in_data) {
  GlobalData* g = GlobalData::fromHandle(in_data->global_data);
  if (!g) return PF_Err_NONE;
  aeString vendor("OpenGL vendor  : "), version("OpenGL version : "), glsl("GLSL   version : ");
  if (g->glVendor) vendor += text(g->glVendor);
  if (g->glVersion) version += text(g->glVersion);
  if (g->glslVersion) glsl += text(g->glslVersion);
  AEO::AdvApp::InfoDrawText3(*in_data->pica_basicP, vendor.c_str(), version.c_str(), glsl.c_str());
  return DoErrorDialog(in_data);
}
