// A simulated host with a small project: a 640x480 footage item with pixels 10:11, a 1920x1080 composition with
// one layer of that footage, and the effect "Tessaly" applied to it; the call data names that effect.
// Parameters: 0 input layer, 1 fixed slider (0.5), 2 angle (90), 3 point (100, 50), 4 colour (opaque red),
// 5 popup (3), 6 checkbox (on), 7 slider (7), 8 layer (none).
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "HostFixture.h"

class ProjectFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    tsyhost::Project& p = project();
    footage = &p.addFootage("clip", 640, 480, A_Ratio{10, 11});
    comp = &p.addComp("Comp 1", 1920, 1080);
    layer = &p.addLayer(*comp, footage, "Layer 1");
    installed = &p.installEffect("Tessaly", "NORVANE_Tessaly", params());
    effect = &p.applyEffect(*layer, *installed);
    in_data.effect_ref = tsyhost::Project::effectRef(*effect);
  }

  tsyhost::Project& project() { return host.project(); }
  SPBasicSuite& basic() { return *in_data.pica_basicP; }
  AEGP_LayerH layerH(tsyhost::Layer* l = nullptr) { return reinterpret_cast<AEGP_LayerH>(l ? l : layer); }
  AEGP_ItemH itemH(tsyhost::Item* i = nullptr) { return reinterpret_cast<AEGP_ItemH>(i ? i : footage); }

  static PF_ParamDef def(PF_ParamType type, const char* name) {
    PF_ParamDef d;
    std::memset(&d, 0, sizeof d);
    d.param_type = type;
    std::strncpy(d.name, name, sizeof d.name - 1);
    return d;
  }

  static std::vector<PF_ParamDef> params() {
    std::vector<PF_ParamDef> v;
    v.push_back(def(PF_Param_LAYER, ""));
    PF_ParamDef d = def(PF_Param_FIX_SLIDER, "amount");
    d.u.fd.dephault = 32768;
    v.push_back(d);
    d = def(PF_Param_ANGLE, "angle");
    d.u.ad.dephault = 90 << 16;
    v.push_back(d);
    d = def(PF_Param_POINT, "centre");
    d.u.td.x_dephault = 100 << 16;
    d.u.td.y_dephault = 50 << 16;
    v.push_back(d);
    d = def(PF_Param_COLOR, "colour");
    d.u.cd.dephault = PF_Pixel{255, 255, 0, 0};
    v.push_back(d);
    d = def(PF_Param_POPUP, "choice");
    d.u.pd.dephault = 3;
    v.push_back(d);
    d = def(PF_Param_CHECKBOX, "enable");
    d.u.bd.dephault = 1;
    v.push_back(d);
    d = def(PF_Param_SLIDER, "count");
    d.u.sd.dephault = 7;
    v.push_back(d);
    v.push_back(def(PF_Param_LAYER, "other layer"));
    return v;
  }

  tsyhost::Item* footage = nullptr;
  tsyhost::Comp* comp = nullptr;
  tsyhost::Layer* layer = nullptr;
  tsyhost::InstalledEffect* installed = nullptr;
  tsyhost::Effect* effect = nullptr;
};
