/*
 * Drives the plug-in one command at a time. run builds the call data from the host's defaults, the
 * current frame and the instance, calls the entry point, and then checks the host afterwards: the
 * OpenGL context, suite balance and handle misuse. Each problem is added to faults_. The global
 * handle comes from a successful global setup, and each instance's sequence handle comes from the
 * sequence commands. smartRender chains pre-render and render, and may record a notice read from
 * the environment.
 */
#include "PluginDriver.h"

#include <cstdlib>
#include <cstring>

namespace tsyhost {

PluginDriver::PluginDriver(SimHost& host, const std::string& pluginPath) : host_(host), library_(pluginPath) {
  // Read once, so that a frame pays nothing for it.
  if (const char* planted = std::getenv("TSY_FRAME_NOTICE")) {
    char* text = nullptr;
    const long frame = std::strtol(planted, &text, 10);
    // Accepted only when strtol read at least one digit and a colon follows it: "12:text" gives
    // frame 12 and "text", while "x:text" or "12 text" plant nothing.
    if (text != planted && *text == ':') plantedNotice_ = {frame, text + 1};
  }
}

std::string PluginDriver::faultReport() const {
  std::string r;
  for (const std::string& f : faults_) r += f + "\n";
  const std::string ledger = host_.ledgerReport();
  // The host's ledger is read at report time, so the report shows what is still outstanding now,
  // not after each call.
  if (!ledger.empty()) r += "host ledger out of balance:\n" + ledger + "\n";
  return r;
}

PF_Err PluginDriver::run(PF_Cmd cmd, Instance* instance, PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
  if (!library_.loaded()) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  // The hook runs after every field is filled in, so it can override any of them, including the
  // handles.
  PF_InData in = host_.makeInData();
  in.global_data = global_;
  if (instance) {
    in.effect_ref = instance->effectRef;
    in.sequence_data = instance->sequence;
  }
  in.width = frame_.width;
  in.height = frame_.height;
  in.extent_hint = PF_Rect{0, 0, frame_.width, frame_.height};
  in.downsample_x = frame_.downsampleX;
  in.downsample_y = frame_.downsampleY;
  in.pixel_aspect_ratio = frame_.pixelAspect;
  in.current_time = frame_.time;
  if (inDataHook_) inDataHook_(in);

  // The host hands the current handles in the output record too; what the plug-in leaves there is kept.
  std::memset(&out_, 0, sizeof out_);
  out_.global_data = in.global_data;
  out_.sequence_data = in.sequence_data;

  // Taken before the call so that only misuse during this call is reported. Only the last misuse
  // message is shown, so several misuses in one call appear as one line.
  const size_t misuseBefore = host_.handles().misuseCount();
  // The driver's context is made current before every call; if it is valid and no longer current
  // afterwards, the plug-in switched contexts.
  gl_.makeCurrent();
  const PF_Err err = library_.entry()(cmd, &in, &out_, params, output, extra);

  const std::string name = "command " + std::to_string(static_cast<int>(cmd));
  if (gl_.valid() && !gl_.isCurrent()) faults_.push_back(name + ": the host's OpenGL context is no longer current");
  const std::string suites = host_.suites().imbalanceReport();
  if (!suites.empty()) faults_.push_back(name + ": suites not released: " + suites);
  if (host_.handles().misuseCount() != misuseBefore)
    faults_.push_back(name + ": handle misuse: " + host_.handles().lastMisuse());

  // The global handle is kept only from a successful global setup, but it is dropped after global
  // setdown whatever that returned.
  if (cmd == PF_Cmd_GLOBAL_SETUP && err == PF_Err_NONE) global_ = out_.global_data;
  if (cmd == PF_Cmd_GLOBAL_SETDOWN) global_ = nullptr;
  if (instance) {
    switch (cmd) {
      case PF_Cmd_SEQUENCE_SETUP:
      case PF_Cmd_SEQUENCE_RESETUP:
      case PF_Cmd_SEQUENCE_FLATTEN:
        // Taken from the output record whatever the command returned.
        instance->sequence = out_.sequence_data;
        break;
      case PF_Cmd_SEQUENCE_SETDOWN:
        instance->sequence = nullptr;
        break;
      default:
        break;
    }
  }
  return err;
}

PF_Err PluginDriver::smartRender(Instance& i, SmartRenderCall& call) {
  const PF_LRect whole{0, 0, frame_.width, frame_.height};
  // A pre-render error is returned at once and render is not called.
  if (PF_Err err = run(PF_Cmd_SMART_PRE_RENDER, &i, nullptr, nullptr, call.preRender(whole))) return err;
  const PF_Err err = run(PF_Cmd_SMART_RENDER, &i, nullptr, nullptr, call.render());
  // Compared with frame_.time as it stands. The notice is recorded after render and does not
  // change the returned error.
  if (plantedNotice_ && plantedNotice_->first == frame_.time)
    host_.infoPanel().record(InfoPanel::Draw{"PF_InfoDrawText3", {plantedNotice_->second, std::nullopt, std::nullopt}});
  return err;
}

}  // namespace tsyhost
