// The plug-in's one object per load: created at global set-up in host memory, handed to the host as a handle and
// found again from that handle in every later command.
#pragma once
#include "AE_Effect.h"
#include "FileManager.h"
#include "ShaderProbe.h"
#include "aeLibInit.h"
#include "aeString.h"
#include "aeVector.h"
#if defined(_WIN32)
#include "SetWGLContext.h"
#include "WindowDevice.h"
#else
#include "AEGL_CGL.h"
#endif

class pbGraph;
struct _CGLContextObject;

// Maps a newly built graph onto the parameter bank: layer slots for its image nodes, first slots for its
// parameters.
void ConnectGraphParametersCore(pbGraph* graph);

class GlobalData : public aeBase {
 public:
  explicit GlobalData(PF_InData* in_data);
  ~GlobalData() override;
  GlobalData(const GlobalData&) = delete;
  GlobalData& operator=(const GlobalData&) = delete;

  // Makes sure a valid graph for path is in the cache: reads, parses and builds it with the plug-in's context
  // current unless it is cached already, and assigns its bank slots. showInfo puts what happened in the Info panel.
  bool prepareGraph(PF_InData* in_data, char const* path, bool showInfo);

  // The object held in a handle from global set-up, or null for a null handle.
  static GlobalData* fromHandle(PF_Handle h);
  // The global data of the command being handled, or null.
  static GlobalData* current();

  // The one persistent setting: the folder under which moved files are looked for.
  static constexpr char const* kSettingsSection = "Settings_nv_TSY_Portico";
  static constexpr char const* kRootFolderKey = "rootFolder";

  // The plug-in's context exists and may be drawn with.
#if defined(_WIN32)
  bool hasGL() const { return glContext.context && glContext.glReady; }
#else
  bool hasGL() const { return glContext != nullptr; }
#endif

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
  // The user has been told, since the plug-in was loaded, of a project saved by a later version.
  bool toldOfLaterRecord = false;
  // The process that compiles every new shader pair before the plug-in's context does; started with the context.
  probe::ShaderProbe shaderProbe;

  // Adds text to the error log; without host memory the log goes without it and nothing else changes.
  void appendToErrorLog(char const* text) noexcept;

 private:
  void deleteCachedGraphs();
};

// The scope in which the plug-in's context is current for one piece of OpenGL work.
#if defined(_WIN32)
typedef SetWGLContext PluginGLScope;
#else
typedef SetCGLContext PluginGLScope;
#endif
