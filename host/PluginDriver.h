// Drives the plug-in through its exported entry point the way the compositing host does: it loads the library,
// builds the call data of each command, carries the global and sequence-data handles from one command to the
// next, keeps an OpenGL context of its own current around every call, and after each call notes every way the
// plug-in left the host worse off (suites not released, handles misused, another OpenGL context left current).
#pragma once
#include <string>
#include <vector>

#include "AE_Effect.h"
#include "HostGLContext.h"
#include "PluginLibrary.h"
#include "SimHost.h"

namespace tsyhost {

class PluginDriver {
 public:
  // One applied effect: its sequence-data handle between commands.
  struct Instance {
    PF_Handle sequence = nullptr;
  };

  explicit PluginDriver(SimHost& host, const std::string& pluginPath = PluginLibrary::defaultPath());
  PluginDriver(const PluginDriver&) = delete;
  PluginDriver& operator=(const PluginDriver&) = delete;

  bool loaded() const { return library_.loaded(); }
  const std::string& loadError() const { return library_.error(); }
  bool hasGLContext() const { return gl_.valid(); }

  // Any command, with the call data the host would build for it; the instance (when given) supplies and receives
  // the sequence-data handle.
  PF_Err run(PF_Cmd cmd, Instance* instance = nullptr, PF_ParamDef* params[] = nullptr,
             PF_LayerDef* output = nullptr, void* extra = nullptr);

  PF_Err globalSetup() { return run(PF_Cmd_GLOBAL_SETUP); }
  PF_Err globalSetdown() { return run(PF_Cmd_GLOBAL_SETDOWN); }
  PF_Err paramsSetup() { return run(PF_Cmd_PARAMS_SETUP); }
  PF_Err sequenceSetup(Instance& i) { return run(PF_Cmd_SEQUENCE_SETUP, &i); }
  PF_Err sequenceResetup(Instance& i) { return run(PF_Cmd_SEQUENCE_RESETUP, &i); }
  PF_Err sequenceFlatten(Instance& i) { return run(PF_Cmd_SEQUENCE_FLATTEN, &i); }
  PF_Err sequenceSetdown(Instance& i) { return run(PF_Cmd_SEQUENCE_SETDOWN, &i); }

  // Lets a test change the call data of the next command (a missing suite table, a foreign handle...).
  void setInDataHook(void (*hook)(PF_InData&)) { inDataHook_ = hook; }

  PF_Handle globalData() const { return global_; }
  const PF_OutData& lastOut() const { return out_; }
  // What went wrong in the host's view, one line per fault, since the driver was made.
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  SimHost& host_;
  PluginLibrary library_;
  HostGLContext gl_;
  PF_Handle global_ = nullptr;
  PF_OutData out_{};
  void (*inDataHook_)(PF_InData&) = nullptr;
  std::vector<std::string> faults_;
};

}  // namespace tsyhost
