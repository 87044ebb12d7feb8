// The keyframes of an effect's parameters as the effect itself reads them ("PF Param Utils Suite"): a keyframe is
// checked out as a parameter definition holding its value and counted until it is checked in.
#include "Project.h"

namespace tsyhost {
namespace {

// Key times go out in the layer's own time scale.
void keyTime(const Effect& e, const Keyframe& k, A_long* time, A_u_long* scale) {
  const A_Time t = Project::toTime(k.time, e.layer->currentTime.scale);
  if (time) *time = t.value;
  if (scale) *scale = t.scale;
}

}  // namespace

// Index 0, the input layer, is a parameter without a stream and so without keyframes.
PF_Err Project::keyframeCount(PF_ProgPtr ref, PF_ParamIndex index, A_long* count) {
  if (A_Err err = enter("PF_GetKeyframeCount")) return err;
  Effect* e = effectOf(ref);
  if (!e || !count || index < 0 || index >= static_cast<PF_ParamIndex>(e->params.size()))
    return PF_Err_BAD_CALLBACK_PARAM;
  *count = index == 0 ? 0 : static_cast<A_long>(e->params[index]->keys.size());
  return PF_Err_NONE;
}

namespace {

const Keyframe* keyOf(const Effect* e, PF_ParamIndex index, A_long key) {
  if (!e || index < 1 || index >= static_cast<PF_ParamIndex>(e->params.size())) return nullptr;
  const std::vector<Keyframe>& keys = e->params[index]->keys;
  return key >= 0 && key < static_cast<A_long>(keys.size()) ? &keys[key] : nullptr;
}

}  // namespace

PF_Err Project::checkoutKeyframe(PF_ProgPtr ref, PF_ParamIndex index, A_long key, A_long* time, A_u_long* scale,
                                 PF_ParamDef* def) {
  if (A_Err err = enter("PF_CheckoutKeyframe")) return err;
  Effect* e = effectOf(ref);
  const Keyframe* k = keyOf(e, index, key);
  if (!k || !def) return PF_Err_BAD_CALLBACK_PARAM;
  paramDef(*e, index, &k->value, def);
  keyTime(*e, *k, time, scale);
  keyCheckouts_.insert({e, index});
  return PF_Err_NONE;
}

PF_Err Project::checkinKeyframe(PF_ProgPtr ref, PF_ParamDef* def) {
  if (A_Err err = enter("PF_CheckinKeyframe")) return err;
  Effect* e = effectOf(ref);
  if (!e || !def) return PF_Err_BAD_CALLBACK_PARAM;
  auto it = keyCheckouts_.find({e, def->uu.id});
  if (it == keyCheckouts_.end()) {
    misuse("check-in of a keyframe that is not checked out");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  keyCheckouts_.erase(it);
  return PF_Err_NONE;
}

PF_Err Project::keyIndexToTime(PF_ProgPtr ref, PF_ParamIndex index, A_long key, A_long* time, A_u_long* scale) {
  if (A_Err err = enter("PF_KeyIndexToTime")) return err;
  Effect* e = effectOf(ref);
  const Keyframe* k = keyOf(e, index, key);
  if (!k || !time || !scale) return PF_Err_BAD_CALLBACK_PARAM;
  keyTime(*e, *k, time, scale);
  return PF_Err_NONE;
}

}  // namespace tsyhost
