// One application of the effect as a user makes it: a composition with the layer the effect sits on (and the
// layers its layer parameters may name), the effect applied after parameter set-up, its file chosen by a layer
// marker or in the options dialog, the parameters-UI update, parameter values set by the kernel's names, and
// frames rendered at a depth through smart pre-render and smart render.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ImageFile.h"
#include "PluginDriver.h"
#include "Project.h"
#include "SimHost.h"
#include "Worlds.h"

namespace tsyhost {

class EffectSession {
 public:
  enum class Choose { ByMarker, ByDialog };

  // One kernel or graph parameter and the bank slots it shows in.
  struct SlotRun {
    std::string name;      // the kernel's name of the parameter
    std::string typeWord;  // "float2", ...
    int first = -1;        // first bank index; -1 when the parameter got no slot
    int count = 0;
  };

  EffectSession(SimHost& host, PluginDriver& driver, Depth depth);
  ~EffectSession();
  EffectSession(const EffectSession&) = delete;
  EffectSession& operator=(const EffectSession&) = delete;

  // Global set-up, parameter set-up, the layer from `input`, the effect applied, its file chosen, and the first
  // parameters-UI update. False with a message when any step failed.
  bool start(const std::string& file, Choose choose, const Image& input, std::string& error);
  // An image for layer parameter n (1 to 3): a new layer in the composition chosen in that parameter.
  bool setLayer(int n, const Image& image, std::string& error);
  // Sets the parameter called `name` (the kernel's name) from text: numbers, vectors as "1,2,3", booleans as
  // true or false, popups by the kernel's value (counting from 0).
  bool setParameter(const std::string& name, const std::string& value, std::string& error);
  // Renders frame `frame` (30 per second) into the session's output world and copies it out; false with a message
  // when the plug-in refused. The world is made at the first frame and reused, as a host reuses its buffers (the
  // plug-in writes every pixel of a frame it renders), so a long render holds one output buffer however many
  // frames it draws.
  bool render(int frame, Image& out, std::string& error);
  // The same into a world the caller made (of the input's size and the session's depth), so repeated frames
  // need no new buffers.
  bool renderInto(int frame, PF_EffectWorld& output, std::string& error);
  // Sequence set-down, global set-down.
  void finish();

  // The file's parameters in order with their slots (from the effect's own naming of the slots).
  std::vector<SlotRun> slotRuns() const;
  // The effect's visible name as the plug-in set it.
  std::string effectName() const;
  const PF_ParamDef& slot(int index) const;
  PluginDriver::Instance& instance() { return instance_; }
  Effect* effect() { return effect_; }
  PF_EffectWorld* worldOf(const Item* item) const;
  // The layer the effect sits on, and its pixels.
  Layer* layer() const { return layer_; }
  PF_EffectWorld* inputWorld() const { return worldOf(layer_ ? layer_->source : nullptr); }
  // The world `render` draws into; null before its first frame.
  PF_EffectWorld* outputWorld() const { return output_; }

 private:
  PF_Err updateParamsUI();

  SimHost& host_;
  PluginDriver& driver_;
  Depth depth_;
  Comp* comp_ = nullptr;
  Layer* layer_ = nullptr;
  Effect* effect_ = nullptr;
  PluginDriver::Instance instance_;
  std::map<const Item*, PF_EffectWorld*> worlds_;
  PF_EffectWorld* output_ = nullptr;
  std::string file_;
  bool started_ = false;
};

}  // namespace tsyhost
