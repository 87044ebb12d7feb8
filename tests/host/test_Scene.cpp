/*
 * Checks the 3-D scene the plug-in reaches through the PF interface, layer and camera suites. The
 * tests cover which camera an effect sees at a given time, how a layer's to-world matrix follows
 * composition time, and that film size can be read only from cameras. Each test gets a 200x100
 * comp from the fixture. At teardown the host ledger must be empty once the base fixture has
 * released its suites.
 */
#include <gtest/gtest.h>

#include "AEGP_CameraLightSuites.h"
#include "AEGP_LayerSuite.h"
#include "AEGP_PFInterfaceSuite.h"
#include "SuiteUserFixture.h"

namespace {

// The 3-D scene as the plug-in reaches it through the suites; nothing is left behind.
class Scene : public SuiteUserFixture {
 protected:
  void TearDown() override {
    // The base teardown runs first so its suite releases reach the ledger before the check.
    SuiteUserFixture::TearDown();
    EXPECT_EQ(host.ledgerReport(), "");
  }
  // The suites identify a layer by the address of its simulated Layer.
  static AEGP_LayerH H(tsyhost::Layer& l) { return reinterpret_cast<AEGP_LayerH>(&l); }

  tsyhost::Comp& comp = project.addComp("Comp", 200, 100);
};

// Early spans composition seconds 0 to 1. Hidden is skipped because its video flag is cleared.
// Late starts at 0.5 with its in-point at layer time 0.5, so it runs from composition second 1 to
// 3. That gives early at 0 and 29/30, late at 1 and 59/20 (2.95), and no camera at 3, because each
// span excludes its end. got starts as the footage handle so that a null result proves the call
// wrote it.
TEST_F(Scene, EffectCameraIsTheFirstVisibleCameraWhoseSpanHoldsTheTime) {
  tsyhost::Layer& footage = project.addLayer(comp, nullptr, "Footage");
  tsyhost::Layer& early = project.addLayer(comp, nullptr, "Early", AEGP_ObjectType_CAMERA);
  tsyhost::Layer& hidden = project.addLayer(comp, nullptr, "Hidden", AEGP_ObjectType_CAMERA);
  tsyhost::Layer& late = project.addLayer(comp, nullptr, "Late", AEGP_ObjectType_CAMERA);
  early.duration = A_Time{1, 1};  // composition seconds 0 to 1
  hidden.flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE;
  late.start = 0.5;
  late.inPoint = A_Time{1, 2};  // layer time 0.5, composition time 1
  late.duration = A_Time{2, 1};
  tsyhost::InstalledEffect& fx = project.installEffect("fx", "fx", {});
  PF_ProgPtr ref = tsyhost::Project::effectRef(project.applyEffect(footage, fx));
  auto* pf = suite<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, 1);
  struct Case {
    A_Time t;
    tsyhost::Layer* camera;
  } cases[] = {{{0, 1}, &early}, {{29, 30}, &early}, {{1, 1}, &late}, {{59, 20}, &late}, {{3, 1}, nullptr}};
  for (const Case& c : cases) {
    AEGP_LayerH got = H(footage);
    ASSERT_EQ(pf->AEGP_GetEffectCamera(ref, &c.t, &got), 0);
    EXPECT_EQ(got, c.camera ? H(*c.camera) : nullptr) << c.t.value << "/" << c.t.scale;
  }
}

TEST_F(Scene, LayerToWorldTransformFollowsTheCompositionTime) {
  tsyhost::Layer& l = project.addLayer(comp, nullptr, "L");
  l.toWorld.mat[3][0] = 1;
  A_Matrix4 later{};
  later.mat[3][0] = 2;
  // From composition time 1.5 on, the matrix keyed there replaces toWorld. 44/30 (about 1.467)
  // still sees 1, while 45/30 is exactly 1.5 and sees 2.
  l.toWorldFrom[1.5] = later;
  auto* layers = suite<AEGP_LayerSuite11>(kAEGPLayerSuite, 11);
  A_Matrix4 m{};
  const A_Time before{44, 30}, at{45, 30};
  ASSERT_EQ(layers->AEGP_GetLayerToWorldXform(H(l), &before, &m), 0);
  EXPECT_EQ(m.mat[3][0], 1);
  ASSERT_EQ(layers->AEGP_GetLayerToWorldXform(H(l), &at, &m), 0);
  EXPECT_EQ(m.mat[3][0], 2);
}

TEST_F(Scene, CameraFilmSizeBelongsToCameras) {
  tsyhost::Layer& cam = project.addLayer(comp, nullptr, "Camera", AEGP_ObjectType_CAMERA);
  tsyhost::Layer& light = project.addLayer(comp, nullptr, "Light", AEGP_ObjectType_LIGHT);
  cam.filmSizeUnits = AEGP_FilmSizeUnits_VERTICAL;
  cam.filmSize = 24;
  auto* cameras = suite<AEGP_CameraSuite2>(kAEGPCameraSuite, 2);
  AEGP_FilmSizeUnits units = 0;
  A_FpLong size = 0;
  ASSERT_EQ(cameras->AEGP_GetCameraFilmSize(H(cam), &units, &size), 0);
  EXPECT_EQ(units, AEGP_FilmSizeUnits_VERTICAL);
  EXPECT_EQ(size, 24);
  // A light layer has no film size, so the call returns A_Err_PARAMETER.
  EXPECT_EQ(cameras->AEGP_GetCameraFilmSize(H(light), &units, &size), A_Err_PARAMETER);
}

}  // namespace
