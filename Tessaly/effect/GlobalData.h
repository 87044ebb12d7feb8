// The plug-in's one object per load: created at global set-up in host memory, handed to the host as a handle and
// found again from that handle in every later command.
#pragma once
#include "AE_Effect.h"
#include "FileManager.h"
#include "aeLibInit.h"
#include "aeString.h"
#include "aeVector.h"
#if defined(_WIN32)
#include "WindowDevice.h"
#endif

class pbGraph;
struct _CGLContextObject;

class GlobalData : public aeBase {
 public:
  explicit GlobalData(PF_InData* in_data);
  ~GlobalData() override;
  GlobalData(const GlobalData&) = delete;
  GlobalData& operator=(const GlobalData&) = delete;

  // The object held in a handle from global set-up, or null for a null handle.
  static GlobalData* fromHandle(PF_Handle h);
  // The global data of the command being handled, or null.
  static GlobalData* current();

  // The one persistent setting: the folder under which moved files are looked for.
  static constexpr char const* kSettingsSection = "Settings_nv_TSY_Portico";
  static constexpr char const* kRootFolderKey = "rootFolder";

  FileManager<pbGraph> cache;
  int32_t pluginID = 0;
#if defined(_WIN32)
  WindowDevice glContext;
#else
  _CGLContextObject* glContext = nullptr;
#endif
  const unsigned char* glVendor = nullptr;
  const unsigned char* glVersion = nullptr;
  const unsigned char* glslVersion = nullptr;
  aeString errorLog;
  aeVector<char**> sequenceHandles;
};
