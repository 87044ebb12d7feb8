// The parameter bank made to look like the loaded file: the effect's name, each used slot's name, ranges,
// defaults and popup choices, the hiding of unused slots and, for a newly chosen file, the kernel's defaults in the
// parameter streams.
#include <cstring>
#include <memory>
#include <vector>

#include "AEO_Effect.h"
#include "AEO_Interface.h"
#include "AEO_Stream.h"
#include "AEO_UtilitySuite.h"
#include "CommandHandlers.h"
#include "GlobalData.h"
#include "ImageNode.h"
#include "PF_ParamUtilsSuite.h"
#include "ParamsUI.h"
#include "ParamMapping.h"
#include "ParameterBank.h"
#include "SequenceData.h"
#include "UTFConvert.h"
#include "pbGraph.h"

namespace {

using ParamMapping::slotRun;

// Popup choice texts live in host handles until the host has copied them, which it does within the update call.
class PopupTexts {
 public:
  // Frees every handle it copied into once it is destroyed, so it must outlive the update calls
  // that use the texts.
  explicit PopupTexts(PF_InData* in_data) : in_data_(in_data) {}
  ~PopupTexts() {
    for (PF_Handle h : handles_) in_data_->utils->host_dispose_handle(h);
  }
  PopupTexts(const PopupTexts&) = delete;
  PopupTexts& operator=(const PopupTexts&) = delete;

  // Matches the callback setupSlots takes; self is the context passed alongside it.
  static const char* copy(void* self, const aeString& text) { return static_cast<PopupTexts*>(self)->copy(text); }
  const char* copy(const aeString& text) {
    // One byte more than the text for its terminating zero.
    PF_Handle h = in_data_->utils->host_new_handle(static_cast<A_u_long>(text.size() + 1));
    // Returning null makes setupSlots leave the popup's names as they were, and nothing is kept to
    // free.
    if (!h || !*h) return nullptr;
    std::memcpy(*h, text.c_str(), text.size() + 1);
    handles_.push_back(h);
    return *h;
  }

 private:
  PF_InData* in_data_;
  std::vector<PF_Handle> handles_;
};

// Every slot update of one command goes through here: the first refusal is kept, and no further call is made. The
// suite comes from the command's suite handler, which acquires it at most once per command.
class SlotUpdater : public AEO::ObjectBase {
 public:
  explicit SlotUpdater(PF_InData* in_data) : in_data_(in_data) {}

  // hostCall records the host's answer in the inherited err, which callers return once all updates
  // are done.
  void update(int index, const PF_ParamDef& def) {
    hostCall(AEO::fromHandler<PF_ParamUtilsSuite1>(), &PF_ParamUtilsSuite1::PF_UpdateParamUI, in_data_->effect_ref,
             index, &def);
  }

 private:
  PF_InData* in_data_;
};

// The calling effect instance; the host-object wrappers keep the first error, so a failed step makes the rest do
// nothing.
std::unique_ptr<AEO::Effect> effectOf(PF_InData* in_data) {
  // A new effect reference is made from this instance's effect_ref.
  AEO::Interface face(*in_data->pica_basicP, in_data->effect_ref);
  return std::make_unique<AEO::Effect>(*in_data->pica_basicP, face.GetNewEffectForEffect());
}

void renameEffect(PF_InData* in_data, const aeString& name) {
  SPBasicSuite& basic = *in_data->pica_basicP;
  AEO::UndoGroup undo(basic, "");
  // The wrappers give their references back before the group ends.
  std::unique_ptr<AEO::Effect> effect = effectOf(in_data);
  // Stream 1 is the first bank slot after the input layer; its parent is the effect's own group,
  // whose name is shown. A graph named "blur" is shown as "TSY:blur".
  AEO::Stream first(basic, effect->GetNewStreamByIndex(1));
  AEO::Stream group(basic, first.getNewParentStream());
  aeString text("TSY:");
  text += name;
  // SetName takes UTF-16 text.
  aeU16string utf16 = UTFConvert::_8to16<aeString, aeU16string>(text);
  group.SetName(reinterpret_cast<const unsigned short*>(utf16.c_str()));
}

}  // namespace

// The layer slots are relabelled by image node first. Then, for each kernel parameter, its run of
// definitions is copied, rewritten by setupSlots and sent slot by slot. The host's params array
// itself is never written.
PF_Err ConnectGraphParameters(PF_InData* in_data, PF_ParamDef** params, pbGraph const* graph) {
  SlotUpdater updater(in_data);
  PopupTexts popups(in_data);
  for (int n = 0; n < graph->numImageNodes(); ++n) {
    const ImageNode* node = graph->getImageNodeByIndex(n);
    // Index 0, the effect's input layer, and anything past the bank are skipped.
    if (!node || node->layerIndex <= 0 || node->layerIndex >= ParameterBank::kCount) continue;
    PF_ParamDef def = *params[node->layerIndex];
    pbCopyName(def.name, node->name);
    updater.update(node->layerIndex, def);
  }
  for (const pbGraph::Parameter* p : graph->parameters) {
    if (!p || p->aeIndex < 0) continue;
    const int n = slotRun(p->description, p->aeIndex);
    if (n <= 0) continue;
    // defs[k] and ptrs[k] both stand for bank slot aeIndex + k.
    std::vector<PF_ParamDef> defs(n);
    std::vector<PF_ParamDef*> ptrs(n);
    for (int k = 0; k < n; ++k) {
      defs[k] = *params[p->aeIndex + k];
      ptrs[k] = &defs[k];
    }
    // Popup texts point into handles owned by popups, which lives until after the last update
    // below.
    ParamMapping::setupSlots(p->description, ptrs.data(), n, in_data->width, in_data->height, PopupTexts::copy,
                             &popups);
    for (int k = 0; k < n; ++k) updater.update(p->aeIndex + k, defs[k]);
  }
  return updater.err;
}

PF_Err HideUnusedParams(PF_InData* in_data, pbGraph const* graph) {
  // Slot 0 is never hidden because the loop below starts at 1. Without a graph, every slot from 1
  // to 123 is hidden.
  bool used[ParameterBank::kCount] = {};
  if (graph) {
    for (int n = 0; n < graph->numImageNodes(); ++n) {
      const ImageNode* node = graph->getImageNodeByIndex(n);
      if (node && node->layerIndex > 0 && node->layerIndex < ParameterBank::kCount) used[node->layerIndex] = true;
    }
    for (const pbGraph::Parameter* p : graph->parameters) {
      if (!p || p->aeIndex < 1) continue;
      const int n = slotRun(p->description, p->aeIndex);
      // slotRun never runs past the bank, so aeIndex + k stays below kCount.
      for (int k = 0; k < n; ++k) used[p->aeIndex + k] = true;
    }
  }
  SPBasicSuite& basic = *in_data->pica_basicP;
  std::unique_ptr<AEO::Effect> effect = effectOf(in_data);
  AEO::UndoGroup undo(basic, "");
  for (int i = 1; i < ParameterBank::kCount; ++i) {
    AEO::Stream stream(basic, effect->GetNewStreamByIndex(i));
    // Used slots are unhidden as well, so a slot hidden for a previous file shows again. Errors
    // from the streams are not returned.
    stream.SetDynamicsStreamFlag(AEGP_DynStreamFlag_HIDDEN, 1, used[i] ? 0 : 1);
  }
  return PF_Err_NONE;
}

// Writes each slot's starting value from streamDefault straight into its parameter stream, which
// sets the value rather than the definition.
PF_Err SetDefaultParamsAsStream(PF_InData* in_data, pbGraph const* graph) {
  SPBasicSuite& basic = *in_data->pica_basicP;
  std::unique_ptr<AEO::Effect> effect = effectOf(in_data);
  for (const pbGraph::Parameter* p : graph->parameters) {
    if (!p || p->aeIndex < 0) continue;
    const int n = slotRun(p->description, p->aeIndex);
    for (int k = 0; k < n; ++k) {
      const ParamMapping::StreamDefault d =
          ParamMapping::streamDefault(p->description, k, in_data->width, in_data->height);
      AEGP_StreamVal2 value;
      // Zeroed first, so fields the chosen kind does not set are 0.
      std::memset(&value, 0, sizeof value);
      switch (d.kind) {
        case ParamMapping::StreamDefault::TwoD:
          value.two_d.x = d.v[0];
          value.two_d.y = d.v[1];
          break;
        case ParamMapping::StreamDefault::Color:
          // The order alpha, red, green, blue follows StreamDefault's v.
          value.color = AEGP_ColorVal{d.v[0], d.v[1], d.v[2], d.v[3]};
          break;
        default:
          value.one_d = d.v[0];
          break;
      }
      AEO::Stream stream(basic, effect->GetNewStreamByIndex(p->aeIndex + k));
      stream.SetValue(value);
    }
  }
  return PF_Err_NONE;
}

// Puts each used slot's current value back to its definition's default. An angle slot has no case,
// so its value is sent unchanged but is still flagged as changed.
PF_Err SetDefaultParams(PF_InData* in_data, PF_ParamDef** params, pbGraph const* graph) {
  bool used[ParameterBank::kCount] = {};
  for (const pbGraph::Parameter* p : graph->parameters) {
    if (!p || p->aeIndex < 1) continue;
    const int n = slotRun(p->description, p->aeIndex);
    for (int k = 0; k < n; ++k) used[p->aeIndex + k] = true;
  }
  SlotUpdater updater(in_data);
  for (int i = 1; i < ParameterBank::kCount; ++i) {
    if (!used[i]) continue;
    PF_ParamDef def = *params[i];
    switch (def.param_type) {
      case PF_Param_SLIDER: def.u.sd.value = def.u.sd.dephault; break;
      case PF_Param_FIX_SLIDER: def.u.fd.value = def.u.fd.dephault; break;
      case PF_Param_CHECKBOX: def.u.bd.value = def.u.bd.dephault; break;
      case PF_Param_COLOR: def.u.cd.value = def.u.cd.dephault; break;
      case PF_Param_POINT:
        def.u.td.x_value = def.u.td.x_dephault;
        def.u.td.y_value = def.u.td.y_dephault;
        break;
      case PF_Param_POPUP: def.u.pd.value = def.u.pd.dephault; break;
      default: break;
    }
    // Tells the host that the value in this definition is new.
    def.uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
    updater.update(i, def);
  }
  return updater.err;
}

// The slots are relabelled and hidden once per instance, until paramUIUpToDate is cleared.
// Defaults are written into the streams once, when applyDefaults is set.
PF_Err UpdataParamsUI(PF_InData* in_data, PF_OutData*, PF_ParamDef* params[], PF_LayerDef*) {
  GlobalData* global = GlobalData::fromHandle(in_data->global_data);
  if (!global) return PF_Err_NONE;
  SequenceData* seq = SequenceData::live(global, in_data->sequence_data);
  if (!seq) {
    // Still the flat record of a saved project: nothing to show yet.
    if (in_data->sequence_data) PF_LOCK_HANDLE(in_data->sequence_data);
    return PF_Err_NONE;
  }
  // Null when the instance's file is not in the cache, which is shown as an invalid file.
  pbGraph* graph = global->cache.getObject(seq->filepath.c_str());
  PF_Err err = PF_Err_NONE;
  if (!seq->paramUIUpToDate) {
    if (graph) {
      renameEffect(in_data, graph->name);
      // Without a params array nothing is relabelled, but the flag below is still set.
      err = params ? ConnectGraphParameters(in_data, params, graph) : PF_Err_BAD_CALLBACK_PARAM;
      // Hiding follows only a successful connect, and its own result is ignored.
      if (!err) HideUnusedParams(in_data, graph);
    } else {
      renameEffect(in_data, aeString("(Invalid PB)"));
      HideUnusedParams(in_data, nullptr);
    }
    seq->paramUIUpToDate = true;
  }
  // Without a graph the request stays pending for a later update.
  if (seq->applyDefaults && graph) {
    SetDefaultParamsAsStream(in_data, graph);
    seq->applyDefaults = false;
  }
  return err;
}

// Changed parameters need no handling, so success is returned.
PF_Err HandleChangedParam(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, PF_UserChangedParamExtra*) {
  return PF_Err_NONE;
}
