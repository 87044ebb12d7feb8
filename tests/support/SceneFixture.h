// The 3-D scene around the calling effect in the simulated host: a composition with the effect's layer, and a
// variant with lights, for tests of the scene readers and of what is built on them.
#pragma once
#include <cstring>

#include "HostFixture.h"
#include "SceneRecords.h"

// A 1921x1081 composition with one footage layer carrying the effect; the call data names that effect.
class SceneFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    comp = &project().addComp("Scene", 1921, 1081);
    effectLayer = &project().addLayer(*comp, nullptr, "Effect layer");
    tsyhost::InstalledEffect& fx = project().installEffect("Tessaly", "NORVANE_Tessaly", {});
    in_data.effect_ref = tsyhost::Project::effectRef(project().applyEffect(*effectLayer, fx));
    handlesBefore = host.handles().liveCount();
  }

  tsyhost::Project& project() { return host.project(); }
  static AEGP_LayerH H(tsyhost::Layer& l) { return reinterpret_cast<AEGP_LayerH>(&l); }
  void setStream(tsyhost::Layer& l, AEGP_LayerStream which, double v0, double v1 = 0, double v2 = 0, double v3 = 0) {
    tsyhost::Value& v = project().layerStream(l, which)->value;
    v.num[0] = v0;
    v.num[1] = v1;
    v.num[2] = v2;
    v.num[3] = v3;
  }
  // Effect time 2 on a layer that starts at composition second 1: composition time 3.
  void effectAtCompositionTime3() {
    effectLayer->start = 1;
    in_data.current_time = 60;
    in_data.time_scale = 30;
  }
  // A layer stream (of a layer starting at 0) holding `before` until composition second 3 and `after` from then on.
  void changeAtThree(tsyhost::Layer& l, AEGP_LayerStream which, double before, double after) {
    tsyhost::StreamNode& n = *project().layerStream(l, which);
    tsyhost::Value v;
    v.num[0] = before;
    tsyhost::Project::insertKey(n, 0, v);
    v.num[0] = after;
    tsyhost::Project::insertKey(n, 3, v);
  }
  // Everything the readers take from the host is back (the call context keeps its own handle until teardown).
  void expectGivenBack() {
    EXPECT_EQ(host.suites().imbalanceReport(), "");
    EXPECT_EQ(project().ledgerReport(), "");
    EXPECT_EQ(host.worlds().ledgerReport(), "");
    EXPECT_EQ(host.renders().ledgerReport(), "");
    EXPECT_EQ(host.handles().liveCount(), handlesBefore);
  }

  tsyhost::Layer& addLight(const char* name, AEGP_LightType type, double x) {
    tsyhost::Layer& l = project().addLayer(*comp, nullptr, name, AEGP_ObjectType_LIGHT);
    l.lightType = type;
    for (int i = 0; i < 4; ++i) l.toWorld.mat[i][i] = 1;
    l.toWorld.mat[3][0] = x;
    return l;
  }

  tsyhost::Comp* comp = nullptr;
  tsyhost::Layer* effectLayer = nullptr;
  size_t handlesBefore = 0;
};

// Lights in a composition of pixel aspect 2/1 seen at composition time 3: "Key", a spot light at x 100 whose
// intensity is 80 from second 3 on; "Off", a point light whose video is off; a camera; "Fill", a point light on the
// composition's centre.
class LightSceneFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    comp->item->pixelAspect = A_Ratio{2, 1};
    effectAtCompositionTime3();
    key = &addLight("Key", AEGP_LightType_SPOT, 100);
    changeAtThree(*key, AEGP_LayerStream_INTENSITY, 10, 80);
    setStream(*key, AEGP_LayerStream_COLOR, 1, 0.1, 0.2, 0.3);
    setStream(*key, AEGP_LayerStream_CONE_ANGLE, 60);
    setStream(*key, AEGP_LayerStream_CONE_FEATHER, 25);
    setStream(*key, AEGP_LayerStream_SHADOW_DARKNESS, 40);
    setStream(*key, AEGP_LayerStream_SHADOW_DIFFUSION, 3);
    tsyhost::Layer& off = addLight("Off", AEGP_LightType_POINT, 200);
    off.flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE;
    project().addLayer(*comp, nullptr, "Camera", AEGP_ObjectType_CAMERA);
    fill = &addLight("Fill", AEGP_LightType_POINT, 960.5);
  }
  void dispose(char** h) {
    if (h) in_data.utils->host_dispose_handle(h);
  }
  tsyhost::Layer* key = nullptr;
  tsyhost::Layer* fill = nullptr;
};
