/*
 * Keeps the parameter list an effect built at set-up and each effect instance's own copy of it,
 * and gives the plug-in the callbacks that change them. Plug-in calls come in through free
 * functions that forward to the ParamDefs made active by registerSuites or installCallbacks, and
 * return PF_Err_BAD_CALLBACK_PARAM when there is none. add appends to the set-up list. update
 * copies that list into a per-effect view the first time it is called, then replaces one slot. The
 * keyframe calls in the same suite go to the active Project instead.
 */
#include "ParamDefs.h"

#include <cstring>

#include "PF_ParamUtilsSuite.h"
#include "Project.h"

namespace tsyhost {

// Set by registerSuites and installCallbacks, so the last object to call either one wins; the
// destructor clears it only if it still points at that object.
ParamDefs* ParamDefs::active_ = nullptr;

namespace {

// A free function because the call data holds a plain function pointer; it reaches the list only
// through active().
PF_Err addParam(PF_ProgPtr, PF_ParamIndex index, PF_ParamDef* def) {
  return ParamDefs::active() ? ParamDefs::active()->add(index, def) : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err updateParamUI(PF_ProgPtr effect, PF_ParamIndex index, const PF_ParamDef* def) {
  return ParamDefs::active() ? ParamDefs::active()->update(effect, index, def) : PF_Err_BAD_CALLBACK_PARAM;
}

// Keyframes live in the project with the parameters' streams.
PF_Err getKeyframeCount(PF_ProgPtr effect, PF_ParamIndex index, PF_KeyIndex* count) {
  Project* p = Project::active();
  return p ? p->keyframeCount(effect, index, count) : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err checkoutKeyframe(PF_ProgPtr effect, PF_ParamIndex index, PF_KeyIndex key, A_long* time0, A_u_long* scale0,
                        PF_ParamDef* def) {
  Project* p = Project::active();
  return p ? p->checkoutKeyframe(effect, index, key, time0, scale0, def) : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err checkinKeyframe(PF_ProgPtr effect, PF_ParamDef* def) {
  Project* p = Project::active();
  return p ? p->checkinKeyframe(effect, def) : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err keyIndexToTime(PF_ProgPtr effect, PF_ParamIndex index, PF_KeyIndex key, A_long* time, A_u_long* scale) {
  Project* p = Project::active();
  return p ? p->keyIndexToTime(effect, index, key, time, scale) : PF_Err_BAD_CALLBACK_PARAM;
}

// Aggregate initialisation, so the order must match the fields of PF_ParamUtilsSuite1.
const PF_ParamUtilsSuite1 kParamUtils = {updateParamUI, getKeyframeCount, checkoutKeyframe, checkinKeyframe,
                                         keyIndexToTime};

}  // namespace

// Copies the whole definition, then points its popup or checkbox text at the Entry's own string,
// so the stored definition stays valid after the plug-in's text is gone; a null text becomes an
// empty string.
void ParamDefs::Entry::assign(const PF_ParamDef& d) {
  def = d;
  if (d.param_type == PF_Param_POPUP) {
    names = d.u.pd.names ? d.u.pd.names : "";
    def.u.pd.names = names.c_str();
  } else if (d.param_type == PF_Param_CHECKBOX) {
    boxText = d.u.bd.name ? d.u.bd.name : "";
    def.u.bd.name = boxText.c_str();
  }
}

ParamDefs::ParamDefs() { clear(); }

ParamDefs::~ParamDefs() {
  if (active_ == this) active_ = nullptr;
}

void ParamDefs::registerSuites(SuiteRegistry& registry) {
  registry.add(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion1, &kParamUtils);
  active_ = this;
}

void ParamDefs::installCallbacks(PF_InData& in) {
  in.inter.add_param = addParam;
  active_ = this;
}

// Leaves only slot 0, a zeroed input-layer definition, and drops every instance view.
void ParamDefs::clear() {
  added_.clear();
  instances_.clear();
  PF_ParamDef input;
  std::memset(&input, 0, sizeof input);
  input.param_type = PF_Param_LAYER;
  // Entries live in a deque, and appending at its end never moves existing elements, so the text
  // pointers set by assign stay valid.
  added_.emplace_back();
  added_.back().assign(input);
}

PF_Err ParamDefs::add(PF_ParamIndex index, const PF_ParamDef* def) {
  // Countdown: after failNthAdd(3, code) the first two calls go on, the third returns code, and
  // later calls go on because the count is back to 0. A refused call is counted before its
  // arguments are checked.
  if (failAdd_ > 0 && --failAdd_ == 0) return failCode_;
  // -1 appends; any other index must be the next free slot, so with count() == 3 only 3 or -1 is
  // accepted.
  if (!def || (index != -1 && index != count())) return PF_Err_BAD_CALLBACK_PARAM;
  added_.emplace_back();
  added_.back().assign(*def);
  return PF_Err_NONE;
}

// Falls back to the set-up list when the effect has no view or the index lies past it; added()
// uses at(), so an index beyond the set-up list throws std::out_of_range.
const PF_ParamDef& ParamDefs::of(PF_ProgPtr effect, int index) const {
  auto it = instances_.find(effect);
  if (it != instances_.end() && index >= 0 && index < static_cast<int>(it->second.defs.size()))
    return it->second.defs[index].def;
  return added(index);
}

int ParamDefs::updates(PF_ProgPtr effect) const {
  auto it = instances_.find(effect);
  return it == instances_.end() ? 0 : it->second.updates;
}

PF_Err ParamDefs::update(PF_ProgPtr effect, PF_ParamIndex index, const PF_ParamDef* def) {
  if (failUpdate_ > 0 && --failUpdate_ == 0) return failUpdateCode_;
  if (!def || index < 0 || index >= count()) return PF_Err_BAD_CALLBACK_PARAM;
  // The type of a slot is fixed at set-up; an update may change how it looks, never what it is.
  if (def->param_type != added(index).param_type) return PF_Err_BAD_CALLBACK_PARAM;
  // operator[] creates the instance on its first update. The loop then grows its view to the size
  // of the set-up list: slots updated earlier are kept, and slots added later are copied. For
  // example, a view of 2 with 4 added gains copies of slots 2 and 3.
  Instance& inst = instances_[effect];
  while (inst.defs.size() < added_.size()) {
    inst.defs.emplace_back();
    inst.defs.back().assign(added_[inst.defs.size() - 1].def);
  }
  inst.defs[index].assign(*def);
  // Counts only the updates that were accepted.
  ++inst.updates;
  return PF_Err_NONE;
}

}  // namespace tsyhost
