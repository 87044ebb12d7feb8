// Drives the plug-in through its exported entry point the way the compositing host does: it loads the library,
// builds the call data of each command, carries the global and sequence-data handles from one command to the
// next, keeps an OpenGL context of its own current around every call, and after each call notes every way the
// plug-in left the host worse off (suites not released, handles misused, another OpenGL context left current).
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AE_Effect.h"
#include "HostGLContext.h"
#include "PluginLibrary.h"
#include "SimHost.h"
#include "SmartRenderCall.h"

namespace tsyhost {

class PluginDriver {
 public:
  // One applied effect: the host's reference to it and its sequence-data handle between commands.
  struct Instance {
    PF_ProgPtr effectRef = nullptr;
    PF_Handle sequence = nullptr;
  };

  // The layer and time the next commands describe: the input layer's size, the downsampling of the frame, the
  // pixel aspect ratio and the current time (in the host's time scale of 30 per second).
  struct Frame {
    A_long width = 1920, height = 1080;
    PF_RationalScale downsampleX{1, 1}, downsampleY{1, 1}, pixelAspect{1, 1};
    A_long time = 0;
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
  PF_Err updateParamsUI(Instance& i) { return run(PF_Cmd_UPDATE_PARAMS_UI, &i); }
  PF_Err doDialog(Instance& i) { return run(PF_Cmd_DO_DIALOG, &i); }
  PF_Err about() { return run(PF_Cmd_ABOUT); }
  // Smart pre-render for the whole layer, then smart render when pre-render succeeded. How a test makes a render
  // go wrong part way, from outside a program that hosts the plug-in: with TSY_FRAME_NOTICE="N:text" in the
  // environment when the driver is made, the host shows text on the Info panel, where the plug-in's notices go,
  // while frame N renders.
  PF_Err smartRender(Instance& i, SmartRenderCall& call);

  void setFrame(const Frame& f) { frame_ = f; }
  const Frame& frame() const { return frame_; }

  // Lets a test change the call data of the next command (a missing suite table, a foreign handle...).
  void setInDataHook(void (*hook)(PF_InData&)) { inDataHook_ = hook; }

  PF_Handle globalData() const { return global_; }
  const PF_OutData& lastOut() const { return out_; }
  // What went wrong in the host's view, one line per fault, since the driver was made.
  const std::vector<std::string>& faults() const { return faults_; }
  // Those faults and whatever of the host's ledgers is out of balance, one line each; empty when none.
  std::string faultReport() const;

 private:
  SimHost& host_;
  PluginLibrary library_;
  HostGLContext gl_;
  PF_Handle global_ = nullptr;
  PF_OutData out_{};
  Frame frame_;
  void (*inDataHook_)(PF_InData&) = nullptr;
  std::vector<std::string> faults_;
  std::optional<std::pair<long, std::string>> plantedNotice_;  // the frame and the text of TSY_FRAME_NOTICE
};

}  // namespace tsyhost
