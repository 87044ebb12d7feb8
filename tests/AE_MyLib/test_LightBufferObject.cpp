#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LightBufferObject.h"
#include "SceneFixture.h"

namespace {

// The layers a filter was asked about, in order.
std::vector<AEGP_LayerH> asked;

tsyhost::Layer& L(AEGP_LayerH h) { return *reinterpret_cast<tsyhost::Layer*>(h); }

// Point lights, whether their video is on or off: the filter alone decides.
bool pointLights(PF_InData*, AEGP_LayerH layer) {
  asked.push_back(layer);
  return L(layer).objectType == AEGP_ObjectType_LIGHT && L(layer).lightType == AEGP_LightType_POINT;
}

// The selection of the visible-lights reader, as a filter.
bool visibleLights(PF_InData*, AEGP_LayerH layer) {
  return L(layer).objectType == AEGP_ObjectType_LIGHT && (L(layer).flags & AEGP_LayerFlag_VIDEO_ACTIVE);
}

class LightBuffers : public LightSceneFixture {
 protected:
  void SetUp() override {
    LightSceneFixture::SetUp();
    asked.clear();
  }
  Composition composition{};
};

TEST_F(LightBuffers, VisibleLightsInOneHandle) {
  {
    LightBufferObject lights(&in_data);
    ASSERT_EQ(lights.GetNumLights(), 2);
    ASSERT_NE(lights.GetHandle(), nullptr);
    EXPECT_EQ(in_data.utils->host_get_handle_size(lights.GetHandle()), 2 * sizeof(Light));
    EXPECT_EQ(lights.GetLightP(0), reinterpret_cast<Light*>(*lights.GetHandle()));
    EXPECT_EQ(lights.GetLightP(0)->lightType, AEGP_LightType_SPOT);
    EXPECT_EQ(lights.GetLightP(0)->intensity, 80) << "at composition time 3";
    EXPECT_EQ(lights.GetLightP(0)->layer.matrix.mat[3][0], 960.5 + 2 * (100 - 960.5)) << "pixel aspect 2/1";
    EXPECT_EQ(lights.GetLightP(1)->layer.matrix.mat[3][0], 960.5);
    EXPECT_EQ(lights.GetLightP(2), nullptr);
    EXPECT_EQ(lights.GetLightP(-1), nullptr);
  }
  expectGivenBack();
}

TEST_F(LightBuffers, NoVisibleLightIsAnEmptyBuffer) {
  key->flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE;
  fill->flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE;
  const size_t made = host.handles().newCount();
  {
    LightBufferObject lights(&in_data);
    EXPECT_EQ(lights.GetNumLights(), 0);
    EXPECT_EQ(lights.GetHandle(), nullptr);
    EXPECT_EQ(lights.GetLightP(0), nullptr);
    LightBufferObject2 filtered(&in_data, &composition, visibleLights);
    EXPECT_EQ(filtered.GetCount(), 0);
    EXPECT_EQ(filtered.GetHandle(), nullptr);
    EXPECT_EQ(filtered.GetP(0), nullptr);
  }
  EXPECT_EQ(host.handles().newCount(), made);
  expectGivenBack();
}

TEST_F(LightBuffers, AFilterSelectsAloneAndIsNeverGivenANullLayer) {
  {
    LightBufferObject2 lights(&in_data, &composition, pointLights);
    ASSERT_EQ(lights.GetCount(), 2);
    EXPECT_EQ(lights.GetP(0)->layer.matrix.mat[3][0], 960.5 + 2 * (200 - 960.5)) << "\"Off\": its video is off";
    EXPECT_EQ(lights.GetP(1)->layer.matrix.mat[3][0], 960.5) << "\"Fill\"";
  }
  // Two passes over the composition's five layers, the effect's own layer first.
  ASSERT_EQ(asked.size(), 10u);
  for (AEGP_LayerH layer : asked) EXPECT_NE(layer, nullptr);
  EXPECT_EQ(asked[0], H(*effectLayer));
  EXPECT_EQ(asked[1], H(*key));
  expectGivenBack();
}

TEST_F(LightBuffers, WithTheVisibleLightsFilterTheRecordsAreTheVisibleLightsReaders) {
  {
    LightBufferObject visible(&in_data);
    LightBufferObject2 filtered(&in_data, &composition, visibleLights);
    ASSERT_EQ(filtered.GetCount(), visible.GetNumLights());
    EXPECT_EQ(std::memcmp(filtered.GetP(0), visible.GetLightP(0), 2 * sizeof(Light)), 0);
  }
  expectGivenBack();
}

TEST_F(LightBuffers, TheDefaultFilterTakesTheLightsOnAtTheEffectsTime) {
  // The effect's time is 2 s (60 at 30 per second) on a layer starting at 1 s: composition time 3 s, against which
  // the lights' spans are read. "Key" spans 2 to 3 s, "Fill" 1 to 2.5 s (which the layer's own 2 s would hit).
  key->inPoint = A_Time{2, 1};
  key->duration = A_Time{1, 1};
  fill->inPoint = A_Time{1, 1};
  fill->duration = A_Time{3, 2};
  tsyhost::Layer& late = addLight("Later", AEGP_LightType_PARALLEL, 300);
  late.inPoint = A_Time{3, 1};
  late.duration = A_Time{0, 1};
  {
    LightBufferObject2 lights(&in_data, &composition);
    ASSERT_EQ(lights.GetCount(), 2);
    EXPECT_EQ(lights.GetP(0)->lightType, AEGP_LightType_SPOT);
    EXPECT_EQ(lights.GetP(1)->lightType, AEGP_LightType_PARALLEL) << "on for an instant, at exactly 3 s";
  }
  expectGivenBack();
}

// ---- failures: the error is dropped, the buffer holds what the collection left, everything else is given back

TEST_F(LightBuffers, ARefusedHandleLeavesBothBuffersEmpty) {
  host.handles().failNthNew(1);
  {
    LightBufferObject lights(&in_data);
    EXPECT_EQ(lights.GetNumLights(), 0);
    EXPECT_EQ(lights.GetHandle(), nullptr);
  }
  host.handles().failNthNew(1);
  {
    LightBufferObject2 lights(&in_data, &composition, visibleLights);
    EXPECT_EQ(lights.GetCount(), 0);
    EXPECT_EQ(lights.GetHandle(), nullptr);
    EXPECT_EQ(project().calls("AEGP_GetLightType"), 0) << "no light read without room for it";
  }
  host.handles().failNthNew(0);
  expectGivenBack();
}

TEST_F(LightBuffers, AHostCallFailingMidwayKeepsTheLightsReadBeforeIt) {
  host.handles().fillNew(0xCD);
  const struct {
    const char* fail;
    int nth;
    int count;  // records in the buffer
    double intensity1;  // of the second record: 0 when it was never read
  } cases[] = {
      {"AEGP_GetItemDimensions", 1, 0, 0},
      {"AEGP_GetCompLayerByIndex", 3, 0, 0},  // the first pass
      {"AEGP_GetCompLayerByIndex", 8, 2, 0},  // the second pass, before "Fill"
      {"AEGP_GetLightType", 2, 2, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.fail << " " << c.nth);
    project().failCall(c.fail, 5, c.nth);
    {
      LightBufferObject2 lights(&in_data, &composition, visibleLights);
      ASSERT_EQ(lights.GetCount(), c.count);
      if (c.count) {
        EXPECT_EQ(lights.GetP(0)->intensity, 80);
        EXPECT_EQ(lights.GetP(1)->intensity, c.intensity1) << "zero rather than leftover bytes";
      }
    }
    expectGivenBack();
  }
}

TEST_F(LightBuffers, AMissingSuiteThrows516WithTheHandleGivenBack) {
  for (bool visible : {true, false}) {
    SCOPED_TRACE(visible ? "LightBufferObject" : "LightBufferObject2");
    host.suites().withhold(kAEGPLightSuite, 2);
    int thrown = 0;
    try {
      if (visible) {
        LightBufferObject lights(&in_data);
      } else {
        LightBufferObject2 lights(&in_data, &composition, visibleLights);
      }
    } catch (int e) {
      thrown = e;
    }
    EXPECT_EQ(thrown, PF_Err_BAD_CALLBACK_PARAM);
    host.suites().withhold(kAEGPLightSuite, 2, false);
    expectGivenBack();
  }
}

}  // namespace
