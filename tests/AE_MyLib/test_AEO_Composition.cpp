/*
 * Checks AEO::Composition against a simulated project: its answers match the project's composition
 * data, and a pending err yields neutral results (0, nullptr, A_Time {0, 1}, 0.0) with no host
 * call and no suite acquisition. The comp and layer suites are held as members, each acquired at
 * most once on first use and released at destruction, layer suite first. The camera suite is
 * acquired and released around each call. A missing suite is recorded in err rather than thrown,
 * and only the methods that need that suite are affected.
 */
#include <gtest/gtest.h>

#include "AEO_Composition.h"
#include "ProjectFixture.h"

namespace {

// The simulated host's handles are the addresses of its objects, so compH and the helpers convert
// by reinterpretation.
class CompositionWrapper : public ProjectFixture {
 protected:
  AEGP_CompH compH() { return reinterpret_cast<AEGP_CompH>(comp); }
  int acquired(const char* name, int version) { return host.suites().acquired(name, version); }
  int released(const char* name, int version) { return host.suites().released(name, version); }
};

// Adding a light gives the composition two layers; the work area stored as {15, 30} and {90, 30}
// comes back with the same value and scale.
TEST_F(CompositionWrapper, AnswersFromTheComposition) {
  tsyhost::Layer& second = project().addLayer(*comp, nullptr, "Light 1", AEGP_ObjectType_LIGHT);
  comp->workAreaStart = A_Time{15, 30};
  comp->workAreaDuration = A_Time{90, 30};
  AEO::Composition c(basic(), compH());
  EXPECT_EQ(c.GetNumLayers(), 2);
  EXPECT_EQ(c.GetLayerByIndex(1), layerH(&second));
  EXPECT_EQ(c.GetLayerFromLayerID(second.id), layerH(&second));
  EXPECT_EQ(c.GetLayerFromLayerID(9999), nullptr) << "an id the composition does not have";
  EXPECT_EQ(c.GetItem(), reinterpret_cast<AEGP_ItemH>(comp->item));
  const A_Time start = c.GetWorkAreaStart(), duration = c.GetWorkAreaDuration();
  EXPECT_EQ(start.value, 15);
  EXPECT_EQ(start.scale, 30u);
  EXPECT_EQ(duration.value, 90);
  EXPECT_DOUBLE_EQ(c.GetDefaultCameraDistanceToImagePlane(), comp->cameraDistance);
  EXPECT_EQ(c.err, 0);
}

// Given a time of {2, 1}, the null lasts 2; given nullptr, it takes the composition's duration.
TEST_F(CompositionWrapper, CreatesANullLayerForTheGivenTimeOrTheComposition) {
  AEO::Composition c(basic(), compH());
  const A_Time two{2, 1};
  AEGP_LayerH n = c.CreateNull("Null 1", &two);
  ASSERT_NE(n, nullptr);
  AEGP_LayerH whole = c.CreateNull("Null 2", nullptr);
  ASSERT_EQ(c.GetNumLayers(), 3);
  EXPECT_EQ(c.GetLayerByIndex(1), n);
  tsyhost::Layer* made = comp->layers[1];
  EXPECT_EQ(made->name, u"Null 1");
  EXPECT_TRUE(made->flags & AEGP_LayerFlag_NULL_LAYER);
  EXPECT_EQ(made->duration.value, 2);
  EXPECT_EQ(reinterpret_cast<tsyhost::Layer*>(whole)->duration.value, comp->duration.value);
  EXPECT_EQ(c.err, 0);
}

// Every getter returns its neutral value, err keeps 7, the project counts zero calls, and the
// composition still has its single layer.
TEST_F(CompositionWrapper, PendingErrorGivesNeutralResultsWithoutSuitesOrCalls) {
  AEO::Composition c(basic(), compH());
  c.err = 7;
  EXPECT_EQ(c.GetNumLayers(), 0);
  EXPECT_EQ(c.GetLayerByIndex(0), nullptr);
  EXPECT_EQ(c.GetLayerFromLayerID(comp->layers[0]->id), nullptr);
  EXPECT_EQ(c.GetItem(), nullptr);
  EXPECT_EQ(c.CreateNull("Null", nullptr), nullptr);
  for (A_Time t : {c.GetWorkAreaStart(), c.GetWorkAreaDuration()}) {
    EXPECT_EQ(t.value, 0);
    EXPECT_EQ(t.scale, 1u);
  }
  EXPECT_EQ(c.GetDefaultCameraDistanceToImagePlane(), 0.0);
  EXPECT_EQ(c.err, 7);
  EXPECT_EQ(project().totalCalls(), 0);
  EXPECT_EQ(acquired(kAEGPCompSuite, 11) + acquired(kAEGPLayerSuite, 12) + acquired(kAEGPCameraSuite, 2), 0);
  EXPECT_EQ(comp->layers.size(), 1u);
}

// Layer id 0 returns nullptr without touching the layer suite or the host, and err stays clear.
TEST_F(CompositionWrapper, LayerIdZeroIsNullWithoutTheHostAndKeepsAClearError) {
  AEO::Composition c(basic(), compH());
  EXPECT_EQ(c.GetLayerFromLayerID(0), nullptr);
  EXPECT_EQ(c.err, 0);
  EXPECT_EQ(project().calls("AEGP_GetLayerFromLayerID"), 0);
  EXPECT_EQ(acquired(kAEGPLayerSuite, 12), 0);
}

// Constructing and destroying an unused wrapper acquires nothing; after use, each member suite is
// acquired once, while the camera suite adds one acquisition and one release per call.
TEST_F(CompositionWrapper, MemberSuitesOnceCameraSuitePerCallNoneWhenUnused) {
  { AEO::Composition unused(basic(), compH()); }
  EXPECT_EQ(acquired(kAEGPCompSuite, 11) + acquired(kAEGPLayerSuite, 12), 0);
  {
    AEO::Composition c(basic(), compH());
    c.GetItem();
    c.GetWorkAreaStart();
    c.GetNumLayers();
    c.GetLayerByIndex(0);
    c.GetDefaultCameraDistanceToImagePlane();
    EXPECT_EQ(released(kAEGPCameraSuite, 2), 1) << "given back right after its call";
    c.GetDefaultCameraDistanceToImagePlane();
    EXPECT_EQ(acquired(kAEGPCameraSuite, 2), 2);
    EXPECT_EQ(released(kAEGPCameraSuite, 2), 2);
    EXPECT_EQ(released(kAEGPCompSuite, 11) + released(kAEGPLayerSuite, 12), 0) << "kept until destruction";
  }
  EXPECT_EQ(acquired(kAEGPCompSuite, 11), 1);
  EXPECT_EQ(acquired(kAEGPLayerSuite, 12), 1);
  const std::vector<std::string> log = host.suites().releaseLog();
  ASSERT_GE(log.size(), 2u);
  // The release log ends with the layer suite followed by the comp suite.
  EXPECT_EQ(log[log.size() - 2], "AEGP Layer Suite v12") << "the layer suite goes first";
  EXPECT_EQ(log.back(), "AEGP Comp Suite v11");
}

// After the item lookup fails, neither later method reaches the host, even the one that would take
// the camera suite, until err is cleared.
TEST_F(CompositionWrapper, FirstFailureSticksUntilCleared) {
  project().failCall("AEGP_GetItemFromComp", A_Err_GENERIC);
  AEO::Composition c(basic(), compH());
  EXPECT_EQ(c.GetItem(), nullptr);
  EXPECT_EQ(c.err, A_Err_GENERIC);
  const int before = project().totalCalls();
  EXPECT_EQ(c.GetNumLayers(), 0);
  EXPECT_EQ(c.GetDefaultCameraDistanceToImagePlane(), 0.0);
  EXPECT_EQ(project().totalCalls(), before);
  EXPECT_EQ(acquired(kAEGPCameraSuite, 2), 0);
  c.err = 0;
  EXPECT_EQ(c.GetItem(), reinterpret_cast<AEGP_ItemH>(comp->item));
}

// Each missing suite sets err to kSPSuiteNotFoundError for the method that needs it, while
// GetItem, which uses the comp suite, still works.
TEST_F(CompositionWrapper, MissingSuitesAreRecordedNotThrown) {
  host.suites().withhold(kAEGPCameraSuite, 2);
  host.suites().withhold(kAEGPLayerSuite, 12);
  AEO::Composition c(basic(), compH());
  EXPECT_EQ(c.GetDefaultCameraDistanceToImagePlane(), 0.0);
  EXPECT_EQ(c.err, kSPSuiteNotFoundError);
  c.err = 0;
  EXPECT_EQ(c.GetNumLayers(), 0);
  EXPECT_EQ(c.err, kSPSuiteNotFoundError);
  c.err = 0;
  EXPECT_EQ(c.GetItem(), reinterpret_cast<AEGP_ItemH>(comp->item)) << "the comp suite is still there";
  EXPECT_EQ(project().calls("AEGP_GetDefaultCameraDistanceToImagePlane") + project().calls("AEGP_GetCompNumLayers"),
            0);
}

}  // namespace
