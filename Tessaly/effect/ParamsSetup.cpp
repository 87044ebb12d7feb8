// The parameter bank: the host fixes an effect's parameter list at set-up, long before a file is chosen, so the
// effect declares every slot a kernel could need and later relabels, shows and hides them.
#include <cstring>

#include "ATParameter.h"
#include "CommandHandlers.h"
#include "ParameterBank.h"

namespace {

const char kPopupChoices[] =
    "0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23|24|25|26|27|28|29|30|31";
constexpr PF_Fixed kFixedOne = 65536;

bool in(const ParameterBank::Block& b, int index) { return index >= b.first && index < b.end; }

// The definition of bank slot `index` (1 to 123) as set-up declares it.
PF_ParamDef slotDefinition(int index) {
  using namespace ParameterBank;
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.uu.id = index;
  auto named = [&def](PF_ParamType type, const char* name) {
    def.param_type = type;
    std::strncpy(def.name, name, sizeof def.name - 1);
  };
  if (in(kLayers, index)) {
    named(PF_Param_LAYER, "layer2");
    def.u.ld.dephault = PF_LayerDefault_NONE;
  } else if (in(kCheckboxes, index)) {
    named(PF_Param_CHECKBOX, "checkbox");
    def.u.bd.name = "";
  } else if (in(kPopups, index)) {
    named(PF_Param_POPUP, "popup");
    def.u.pd.num_choices = 32;
    def.u.pd.value = def.u.pd.dephault = 1;
    def.u.pd.names = kPopupChoices;
  } else if (in(kSliders, index)) {
    named(PF_Param_SLIDER, "slider");
    def.u.sd.valid_min = -32767;
    def.u.sd.valid_max = 32767;
    def.u.sd.slider_min = -254;
    def.u.sd.slider_max = 254;
  } else if (in(kFixedSliders, index)) {
    named(PF_Param_FIX_SLIDER, "fixed");
    def.u.fd.valid_min = -32767 * kFixedOne;
    def.u.fd.valid_max = 32767 * kFixedOne;
    def.u.fd.slider_min = -254 * kFixedOne;
    def.u.fd.slider_max = 254 * kFixedOne;
    def.u.fd.precision = 1;
  } else if (in(kPoints, index)) {
    named(PF_Param_POINT, "point");
    def.u.td.x_value = def.u.td.x_dephault = 50 * kFixedOne;
    def.u.td.y_value = def.u.td.y_dephault = 50 * kFixedOne;
  } else if (in(kAngles, index)) {
    named(PF_Param_ANGLE, "angle");
    def.flags = PF_ParamFlag_START_COLLAPSED;
  } else {
    named(PF_Param_COLOR, "color");
    def.u.cd.value = def.u.cd.dephault = PF_Pixel{255, 255, 0, 0};
  }
  return def;
}

}  // namespace

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
  for (int index = 1; index < ParameterBank::kCount; ++index) {
    PF_ParamDef def = slotDefinition(index);
    if (PF_Err err = PF_ADD_PARAM(in_data, -1, &def)) return err;
  }
  out_data->num_params = ParameterBank::kCount;
  MakePopup(in_data, "PB Info");
  return PF_Err_NONE;
}
