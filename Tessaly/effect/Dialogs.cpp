// The Options button (information about the loaded file, or the choice of a file), About, and the export of the
// error log that shader failures leave in the global data.
#include <cstring>

#include "AEO_AdvApp.h"
#include "CommandHandlers.h"
#include "FileAccess.h"
#include "GlobalData.h"
#include "PortableC.h"
#include "ScriptUI.h"
#include "SequenceData.h"
#include "pbGraph.h"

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

// At most `limit` bytes of a UTF-8 text, never ending inside a character.
aeString cutUtf8(const aeString& s, size_t limit) {
  if (s.size() <= limit) return s;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return aeString(s.c_str(), end);
}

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

// The log goes into a new file beside the name that takes the name only once whole, so a file the export did not
// make is never opened for writing: a link there is never followed, nor a FIFO or device waited on. Whatever is at
// the name and is not a regular file stays the user's, and the export fails.
bool exportLog(const char* folder, const GlobalData& g) {
  aeString path(folder);
  path += "/Tessaly_error_log.txt";
  if (!mayReplaceWithNewFile(path.c_str())) return false;
  const aeString content = logFileText(g);
  return saveToFile(path.c_str(), content.data(), content.size());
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

PF_Err DoDialog(PF_InData* in_data, PF_OutData*, PF_ParamDef*[]) {
  GlobalData* g = GlobalData::fromHandle(in_data->global_data);
  SequenceData* seq = g ? SequenceData::live(g, in_data->sequence_data) : nullptr;
  if (!seq) return PF_Err_NONE;
  SPBasicSuite& basic = *in_data->pica_basicP;
  pbGraph* graph = g->cache.getObject(seq->filepath.c_str());
  if (graph && graph->isValid()) {
    ScriptUI::alert(basic, cutUtf8(graph->description, 255).c_str(), "Pixel Bender Information", false);
    return DoErrorDialog(in_data);
  }

  aeString prompt;
  const bool firstChoice = !graph && seq->filepath.empty();
  if (graph) {
    prompt = "Where is ";
    prompt += graph->name;
    prompt += "?";
  } else if (firstChoice) {
    prompt = "Select Pixel Bender file";
  } else {
    prompt = "Where is ";
    prompt += seq->getFilename();
    prompt += "?";
  }
  aeString chosen;
  if (!ScriptUI::fileOpenDialog2(basic, prompt.c_str(), "pbk or pbg:*.pbk;*.pbg;", chosen) || chosen.empty() ||
      !g->prepareGraph(in_data, chosen.c_str(), true))
    return DoErrorDialog(in_data);

  const aeString previous = seq->filepath;
  seq->setFilepath(chosen.c_str());
  if (!previous.empty()) {
    for (PF_Handle h : g->sequenceHandles) {
      SequenceData* other = SequenceData::live(g, h);
      if (other && other->filepath == previous) {
        other->setFilepath(chosen.c_str());
        other->paramUIUpToDate = false;
      }
    }
  }
  seq->paramUIUpToDate = false;
  if (firstChoice) seq->applyDefaults = true;
  return PF_Err_NONE;
}
