/*
 * Exercises the scene readers against the simulated host's project. Fixtures build compositions,
 * layers, streams and item renders, and derived fixtures add a camera keyed at composition time 3
 * or a 6 by 2 footage item. Each test then injects a failing named host call (error, and
 * optionally which numbered call), a refused handle or a withheld suite. It checks the returned
 * error, which record fields were written and how often each host call ran. Records that must stay
 * unwritten are first filled with 0x5A bytes and compared whole with memcmp. Every test, or every
 * case where cases share one fixture, finishes with expectGivenBack.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AEGP_LayerSuite.h"
#include "AEGP_PFInterfaceSuite.h"
#include "AEGP_RenderSuites.h"
#include "SceneFixture.h"
#include "PF_IterateSuites.h"
#include "SceneReaders.h"

namespace {

using tsyhost::Pixel;

using SceneReaders = SceneFixture;

// ---- composition and camera

TEST_F(SceneReaders, CompositionOfTheEffectsLayer) {
  // The fixture's composition is 1921 by 1081; pixel aspect and camera distance are set to values
  // a default would not give, so each field is seen to come from the host.
  comp->item->pixelAspect = A_Ratio{2, 1};
  comp->cameraDistance = 1234.5;
  Composition c{};
  EXPECT_EQ(GetComp(&in_data, &c), 0);
  EXPECT_EQ(c.width, 1921);
  EXPECT_EQ(c.height, 1081);
  EXPECT_EQ(c.pixelAspect.num, 2);
  EXPECT_EQ(c.pixelAspect.den, 1u);
  EXPECT_EQ(c.cameraDistance, 1234.5);
  expectGivenBack();
}

TEST_F(SceneReaders, CompositionStopsAtTheFirstFailureWithoutLoadingLaterSuites) {
  // The item lookup is the first call to fail, so every field keeps its -5 and neither the item
  // suite nor the camera suite may have been acquired, which shows suites are loaded only as each
  // step needs them.
  project().failCall("AEGP_GetItemFromComp", 7);
  Composition c{-5, -5, -5, A_Ratio{-5, 5}};
  EXPECT_EQ(GetComp(&in_data, &c), 7);
  EXPECT_EQ(c.width, -5);
  EXPECT_EQ(c.pixelAspect.num, -5);
  EXPECT_EQ(c.cameraDistance, -5);
  EXPECT_EQ(project().calls("AEGP_GetItemPixelAspectRatio") + project().calls("AEGP_GetItemDimensions"), 0);
  EXPECT_EQ(host.suites().acquired(kAEGPItemSuite, 10) + host.suites().acquired(kAEGPCameraSuite, 2), 0);
  expectGivenBack();
}

// Places a camera whose transform and zoom differ at composition time 3, so only a reader that
// converts the effect's time to composition time sees translation (100, 6, -700) and zoom 700.
class CameraScene : public SceneReaders {
 protected:
  void SetUp() override {
    SceneReaders::SetUp();
    effectAtCompositionTime3();
    camera = &project().addLayer(*comp, nullptr, "Camera 1", AEGP_ObjectType_CAMERA);
    for (int i = 0; i < 4; ++i) camera->toWorld.mat[i][i] = 1;
    A_Matrix4 later = camera->toWorld;
    later.mat[3][0] = 100;
    later.mat[3][1] = 6;
    later.mat[3][2] = -700;
    // Identity at other times, with a translation only in the transform keyed at time 3.
    camera->toWorldFrom[3] = later;
    changeAtThree(*camera, AEGP_LayerStream_ZOOM, 100, 700);
    setStream(*camera, AEGP_LayerStream_DEPTH_OF_FIELD, 1);
    setStream(*camera, AEGP_LayerStream_FOCUS_DISTANCE, 250);
    setStream(*camera, AEGP_LayerStream_APERTURE, 12.5);
    setStream(*camera, AEGP_LayerStream_BLUR_LEVEL, 80);
    camera->filmSizeUnits = AEGP_FilmSizeUnits_VERTICAL;
    camera->filmSize = 24;
  }
  // Every byte 0x5A, so a memcmp against a copy shows whether the reader wrote any field at all.
  static Camera untouched() {
    Camera c;
    std::memset(&c, 0x5A, sizeof c);
    return c;
  }
  tsyhost::Layer* camera = nullptr;
};

TEST_F(CameraScene, ActiveCameraAtTheEffectsCompositionTime) {
  Camera c = untouched();
  EXPECT_EQ(GetCam(&in_data, &c), 0);
  EXPECT_EQ(c.layer.matrix.mat[3][0], 100);
  EXPECT_EQ(c.layer.matrix.mat[3][2], -700);
  EXPECT_EQ(c.layer.matrix.mat[0][0], 1);
  EXPECT_EQ(c.zoom, 700);
  EXPECT_TRUE(c.depthOfField);
  EXPECT_EQ(c.focusDistance, 250);
  EXPECT_EQ(c.aperture, 12.5);
  EXPECT_EQ(c.blurLevel, 80);
  EXPECT_EQ(c.filmSizeUnits, AEGP_FilmSizeUnits_VERTICAL);
  EXPECT_EQ(c.filmSize, 24);
  expectGivenBack();
}

// Three ways to get no camera: the only camera hidden, the time conversion failing, or the camera
// lookup failing; each must give -1 rather than the host's error, and leave the record as it was.
TEST_F(CameraScene, NoCameraOrNoAnswerIsMinusOneWithTheRecordUntouched) {
  const Camera before = untouched();
  const struct {
    const char* fail;
    bool hide;
  } cases[] = {{nullptr, true}, {"AEGP_ConvertEffectToCompTime", false}, {"AEGP_GetEffectCamera", false}};
  for (auto k : cases) {
    if (k.hide) camera->flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE;
    if (k.fail) project().failCall(k.fail, 9);
    Camera c = before;
    EXPECT_EQ(GetCam(&in_data, &c), -1) << (k.fail ? k.fail : "no camera");
    EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0);
    // Restored each round so the next case starts from a visible camera.
    camera->flags |= AEGP_LayerFlag_VIDEO_ACTIVE;
  }
  // Counted over all three cases: the hidden camera and the failed lookup both reach the lookup,
  // the failed time conversion does not, so the total is 2; that count also needs the conversion's
  // failure not to carry over into the third case.
  EXPECT_EQ(project().calls("AEGP_GetEffectCamera"), 2) << "not asked once the time could not be had";
  EXPECT_EQ(project().calls("AEGP_GetLayerToWorldXform"), 0);
  expectGivenBack();
}

TEST_F(CameraScene, AFailingStreamEndsTheCameraWithTheFieldsReadBeforeIt) {
  // The third stream read fails; zoom and depth of field come first, so they are written while
  // focus distance and everything after it keep their 0x5A bytes, and the film size is never asked
  // for.
  project().failCall("AEGP_GetLayerStreamValue", 9, 3);
  Camera c = untouched();
  const Camera before = c;
  EXPECT_EQ(GetCam(&in_data, &c), 9);
  EXPECT_EQ(c.zoom, 700);
  EXPECT_TRUE(c.depthOfField);
  EXPECT_EQ(std::memcmp(&c.focusDistance, &before.focusDistance, sizeof c.focusDistance), 0);
  EXPECT_EQ(std::memcmp(&c.filmSize, &before.filmSize, sizeof c.filmSize), 0);
  EXPECT_EQ(project().calls("AEGP_GetLayerStreamValue"), 3);
  EXPECT_EQ(project().calls("AEGP_GetCameraFilmSize"), 0);
  expectGivenBack();
}

// Here the composition is read too, with the camera stretched about the horizontal centre: x 100
// becomes 960.5 + 2 * (100 - 960.5) = -760.5, and the x scale becomes 2. The second stream read
// failing still returns 0, with zoom read before it.
TEST_F(CameraScene, CameraCorrectedForPixelAspectAndItsOwnErrorsDropped) {
  comp->item->pixelAspect = A_Ratio{2, 1};
  project().failCall("AEGP_GetLayerStreamValue", 9, 2);
  Composition comp{};
  Camera c = untouched();
  EXPECT_EQ(GetCompCamW(&in_data, &comp, &c), 0);
  EXPECT_EQ(c.layer.matrix.mat[3][0], 1921 * 0.5 + 2 * (100 - 1921 * 0.5));
  EXPECT_EQ(c.layer.matrix.mat[0][0], 2);
  EXPECT_EQ(c.zoom, 700);
  project().failCall("AEGP_GetItemDimensions", 8);
  // A composition failure is not dropped the way a camera stream failure is: its error comes back.
  EXPECT_EQ(GetCompCamW(&in_data, &comp, &c), 8);
  expectGivenBack();
}

// Fails each composition step in turn, with and without an active camera; the camera record must
// stay byte for byte as it was, and the error must be the composition's.
TEST_F(CameraScene, AFailedCompositionLeavesEitherCameraUntouched) {
  const struct {
    const char* fail;
    bool activeCamera;  // else the host's default camera would be made
  } cases[] = {{"AEGP_GetEffectLayer", true},
               {"AEGP_GetItemPixelAspectRatio", true},
               {"AEGP_GetDefaultCameraDistanceToImagePlane", true},
               {"AEGP_GetItemDimensions", false},
               {"AEGP_GetDefaultCameraDistanceToImagePlane", false}};
  for (auto k : cases) {
    SCOPED_TRACE(std::string(k.fail) + (k.activeCamera ? "" : ", no active camera"));
    if (!k.activeCamera) camera->flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE;
    project().failCall(k.fail, 8);
    Composition unset{};
    const Camera before = untouched();
    Camera c = before;
    EXPECT_EQ(GetCompCamW(&in_data, &unset, &c), 8);
    EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0);
    camera->flags |= AEGP_LayerFlag_VIDEO_ACTIVE;
  }
  // Zero over every case: the composition is read in full before any camera is looked up.
  EXPECT_EQ(project().calls("AEGP_GetEffectCamera"), 0) << "no camera asked for";
  expectGivenBack();
}

// With no camera layer the reader builds one: identity axes, placed at the composition's centre
// and pulled back by the host's camera distance, with zoom equal to that distance.
TEST_F(SceneReaders, WithoutACameraTheDefaultCameraLooksAtTheCentre) {
  Composition c{};
  Camera cam;
  std::memset(&cam, 0x5A, sizeof cam);
  EXPECT_EQ(GetCompCamW(&in_data, &c, &cam), 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(cam.layer.matrix.mat[i][j], i == j ? 1 : 0) << i << "," << j;
  // Integer halves here (1921 / 2 = 960, 1081 / 2 = 540), unlike the 960.5 centre used for the
  // pixel-aspect stretch.
  EXPECT_EQ(cam.layer.matrix.mat[3][0], 960) << "half of 1921, truncated";
  EXPECT_EQ(cam.layer.matrix.mat[3][1], 540);
  EXPECT_EQ(cam.layer.matrix.mat[3][2], -comp->cameraDistance);
  EXPECT_EQ(cam.layer.matrix.mat[3][3], 1);
  EXPECT_EQ(cam.zoom, comp->cameraDistance);
  expectGivenBack();
}

// ---- lights

using LightScene = LightSceneFixture;

// The light fixture's composition is stretched 2:1, as the x scale of 2 shows.
TEST_F(LightScene, VisibleLightsInLayerOrderCorrectedForPixelAspect) {
  char** h = nullptr;
  int n = -1;
  ASSERT_EQ(GetLightsH(&in_data, &h, &n), 0);
  ASSERT_EQ(n, 2);
  ASSERT_NE(h, nullptr);
  // One handle holds both records back to back, sized exactly for the count returned.
  EXPECT_EQ(in_data.utils->host_get_handle_size(h), 2 * sizeof(Light));
  const Light* lights = reinterpret_cast<const Light*>(*h);
  EXPECT_EQ(lights[0].lightType, AEGP_LightType_SPOT);
  EXPECT_EQ(lights[0].intensity, 80) << "at composition time 3";
  EXPECT_EQ(lights[0].color[0], 1.0f);
  EXPECT_EQ(lights[0].color[1], 0.1f);
  EXPECT_EQ(lights[0].color[3], 0.3f);
  EXPECT_EQ(lights[0].coneAngle, 60);
  EXPECT_EQ(lights[0].coneFeather, 25);
  EXPECT_EQ(lights[0].shadowDarkness, 40);
  EXPECT_EQ(lights[0].shadowDiffusion, 3);
  // 960.5 + 2 * (100 - 960.5) = -760.5; a light already at x 960.5 is left where it is.
  EXPECT_EQ(lights[0].layer.matrix.mat[3][0], 960.5 + 2 * (100 - 960.5));
  EXPECT_EQ(lights[0].layer.matrix.mat[0][0], 2);
  EXPECT_EQ(lights[1].lightType, AEGP_LightType_POINT);
  EXPECT_EQ(lights[1].layer.matrix.mat[3][0], 960.5) << "the centre stays";
  dispose(h);
  expectGivenBack();
}

// With both lights hidden the handle comes back null and the count 0.
TEST_F(LightScene, NoVisibleLightGivesANullHandle) {
  key->flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE;
  fill->flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE;
  // Starts pointing at itself, so a reader that left it alone would not pass as null.
  char** h = reinterpret_cast<char**>(&h);
  int n = -1;
  EXPECT_EQ(GetLightsH(&in_data, &h, &n), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(n, 0);
  expectGivenBack();
}

// A composition of so many layers, every one a light whose video is on, that their records pass the 32 bits in
// which a handle is measured.
const A_long kTooManyLights = static_cast<A_long>(UINT32_MAX / sizeof(Light) + 1);
// The single address handed out for every layer index by the stubs below.
char aLightLayer;
// Replacement layer-suite entries: the composition reports kTooManyLights layers, every index
// gives the same layer, and that layer is a light with video on. If a record were 100 bytes,
// UINT32_MAX / 100 + 1 = 42949673 records would need 4294967300 bytes, one past what 32 bits hold.
A_Err tooManyLayers(AEGP_CompH, A_long* n) {
  *n = kTooManyLights;
  return A_Err_NONE;
}
A_Err theLightLayer(AEGP_CompH, A_long, AEGP_LayerH* layer) {
  *layer = reinterpret_cast<AEGP_LayerH>(&aLightLayer);
  return A_Err_NONE;
}
A_Err aLight(AEGP_LayerH, AEGP_ObjectType* type) {
  *type = AEGP_ObjectType_LIGHT;
  return A_Err_NONE;
}
A_Err videoOn(AEGP_LayerH, AEGP_LayerFlags* flags) {
  *flags = AEGP_LayerFlag_VIDEO_ACTIVE;
  return A_Err_NONE;
}

// Lights are counted in a first pass over the layers and read in a second pass; a failure before
// the second pass hands out nothing, while one during it keeps the handle and the count.
TEST_F(LightScene, FailuresHandOutNothingExceptTheLightsReadBeforeASecondPassFailure) {
  // New handles start filled with 0xCD, so an unread record showing 0 proves the reader cleared
  // it.
  host.handles().fillNew(0xCD);
  const void* layers = host.suites().table(kAEGPLayerSuite, kAEGPLayerSuiteVersion11);
  ASSERT_NE(layers, nullptr);
  // A copy of the host's layer suite with the stubs above put in; each case installs either it or
  // the untouched table.
  AEGP_LayerSuite11 crowded = host.suites().copyOf<AEGP_LayerSuite11>(kAEGPLayerSuite, kAEGPLayerSuiteVersion11);
  crowded.AEGP_GetCompNumLayers = tooManyLayers;
  crowded.AEGP_GetCompLayerByIndex = theLightLayer;
  crowded.AEGP_GetLayerObjectType = aLight;
  crowded.AEGP_GetLayerFlags = videoOn;
  const struct {
    const char* fail;
    int nth;
    bool allocation;
    A_Err expect;
    int count;
    bool crowded;  // the host reports kTooManyLights visible lights
  } cases[] = {
      {"AEGP_GetItemDimensions", 1, false, 5, 0, false},
      {"AEGP_GetCompNumLayers", 1, false, 5, 0, false},
      {"AEGP_GetLayerFlags", 2, false, 5, 0, false},  // the first pass
      {nullptr, 0, true, PF_Err_OUT_OF_MEMORY, 0, false},
      {nullptr, 0, false, PF_Err_OUT_OF_MEMORY, 0, true},
      {"AEGP_GetLightType", 2, false, 5, 2, false},  // the second light of the second pass
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.fail ? c.fail : c.crowded ? "too many lights" : "allocation");
    if (c.fail) project().failCall(c.fail, 5, c.nth);
    // Refuses the first new handle the reader asks for.
    if (c.allocation) host.handles().failNthNew(1);
    host.suites().add(kAEGPLayerSuite, kAEGPLayerSuiteVersion11, c.crowded ? &crowded : layers);
    const size_t made = host.handles().newCount();
    char** h = reinterpret_cast<char**>(&h);
    int n = -1;
    // The crowded case must fail before any handle is asked for, as the unchanged count of new
    // handles shows.
    EXPECT_EQ(GetLightsH(&in_data, &h, &n), c.expect);
    EXPECT_EQ(n, c.count);
    if (c.count) {
      ASSERT_NE(h, nullptr);
      const Light* lights = reinterpret_cast<const Light*>(*h);
      EXPECT_EQ(lights[0].intensity, 80);
      // The second pass failed on the second light's type, so only the first light was filled in.
      EXPECT_EQ(lights[1].intensity, 0) << "not read, and zero rather than leftover bytes";
      dispose(h);
    } else {
      EXPECT_EQ(h, nullptr);
      EXPECT_EQ(host.handles().newCount(), made) << "no handle made for nothing";
    }
    host.handles().failNthNew(0);
    expectGivenBack();
  }
}

TEST_F(LightScene, OneLightLayerRead) {
  Light l{};
  const A_Time t{3, 1};
  // Reads one layer at a given time; unlike the list reader, it applies no pixel-aspect stretch.
  EXPECT_EQ(ContainLightParamFromLayer(&in_data, H(*key), t, &l), 0);
  EXPECT_EQ(l.intensity, 80);
  EXPECT_EQ(l.layer.matrix.mat[3][0], 100) << "no pixel-aspect correction here";
  EXPECT_EQ(ContainLightParamFromLayer(&in_data, H(*effectLayer), t, &l), A_Err_PARAMETER) << "not a light";
  // Only the key light's transform was fetched: the layer that is not a light is turned away
  // before its transform is read.
  EXPECT_EQ(project().calls("AEGP_GetLayerToWorldXform"), 1);
  expectGivenBack();
}

// Effect frames at 30 per second; 30 through 90 are seconds 1 through 3 of the effect, and both
// ends count as lit.
TEST_F(LightScene, ActiveLightsAtTheEffectsTimeBothEndsIncluded) {
  // Lit from composition second 2 to 4: effect seconds 1 to 3, the effect's layer starting at second 1.
  key->inPoint = A_Time{2, 1};
  key->duration = A_Time{2, 1};
  const struct {
    A_long frame;
    bool active;
  } times[] = {{29, false}, {30, true}, {60, true}, {90, true}, {91, false}};
  for (auto t : times) {
    in_data.current_time = t.frame;
    EXPECT_EQ(IsLayerLightAndActive(&in_data, H(*key)), t.active) << "frame " << t.frame;
  }
  in_data.current_time = 60;
  EXPECT_FALSE(IsLayerLightAndActive(&in_data, H(*effectLayer))) << "not a light";
  key->flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE;
  EXPECT_FALSE(IsLayerLightAndActive(&in_data, H(*key))) << "video off";
  EXPECT_TRUE(IsLayerLightAndActive(&in_data, H(*fill)));
  // Each failure turns the answer to false instead of passing an error on.
  for (const char* fail : {"AEGP_GetLayerDuration", "AEGP_ConvertEffectToCompTime"}) {
    project().failCall(fail, 3);
    EXPECT_FALSE(IsLayerLightAndActive(&in_data, H(*fill))) << "no answer from " << fail;
  }
  expectGivenBack();
}

// The effect's frame is first moved into composition time by the effect layer's start, then
// compared with the light's span. For example, start 1 and frame 15 give effect second 0.5 and
// composition second 1.5, inside 1 to 2.
TEST_F(LightScene, TheEffectsTimeIsComparedInCompositionTime) {
  // "Key" is lit from composition second 1 to 2; the effect's own time alone would miss or wrongly hit it.
  key->inPoint = A_Time{1, 1};
  key->duration = A_Time{1, 1};
  const struct {
    double layerStart;  // composition second of the effect layer's time 0
    A_long frame;       // the effect's time, 30 per second
    bool active;
  } cases[] = {
      {0, 45, true},   // the same in both
      {1, 45, false},  // composition second 2.5, though effect second 1.5 falls in the span
      {1, 15, true},   // composition second 1.5, though effect second 0.5 is before it
      {1.5, 15, true},  // composition second 2, the span's end
      {-1, 60, true},  // a layer that started before the composition: second 1, the span's start
  };
  for (auto c : cases) {
    // Moves where the effect layer's time 0 falls in the composition, which changes how each frame
    // converts.
    effectLayer->start = c.layerStart;
    in_data.current_time = c.frame;
    EXPECT_EQ(IsLayerLightAndActive(&in_data, H(*key)), c.active) << "start " << c.layerStart << ", frame " << c.frame;
  }
  expectGivenBack();
}

// Compares bytes as they are: case differs, a prefix longer than the name fails, and an empty
// prefix matches any name.
TEST_F(SceneReaders, LayerNamePrefixMatchesByteForByte) {
  const struct {
    const char* name;
    const char* prefix;
    bool match;
  } cases[] = {{"Light 1", "Light", true},  {"light 1", "Light", false}, {"Lig", "Light", false},
               {"Light", "Light", true},    {"Lig", "", true},           {"Light 1", "Light 1 ", false},
               {"Lights", "Light", true}};
  for (auto c : cases) {
    tsyhost::Layer& l = project().addLayer(*comp, nullptr, c.name);
    EXPECT_EQ(LayerMatchNameBegin(&in_data, H(l), c.prefix), c.match) << c.name << " / " << c.prefix;
  }
  project().failCall("AEGP_GetLayerName v11", 4);
  // When the name cannot be read it is taken as empty, so only the empty prefix still matches.
  EXPECT_FALSE(LayerMatchNameBegin(&in_data, H(*effectLayer), "E")) << "no name compares as the empty name";
  project().failCall("AEGP_GetLayerName v11", 4);
  EXPECT_TRUE(LayerMatchNameBegin(&in_data, H(*effectLayer), ""));
  expectGivenBack();
}

// ---- an item rendered into a new 8-bit world

class ItemWorld : public SceneReaders {
 protected:
  void SetUp() override {
    SceneReaders::SetUp();
    item = &project().addFootage("clip", 6, 2);
  }
  // Red channel values along x in row 0, alpha full; row 1 green 1.
  void give(AEGP_WorldType depth, std::vector<float> reds) {
    // Pixel fields are given as alpha, red, green, blue.
    host.renders().setPixels(
        *item, [reds](A_long x, A_long y, double) { return Pixel{1, y ? 0 : reds[x], y ? 1.0f : 0, 0}; }, depth);
  }
  // Rows are rowbytes apart, which may be more than width times pixel size, so a row is found by
  // bytes before indexing by pixel.
  static const PF_Pixel& at(const PF_LayerDef& w, A_long x, A_long y) {
    return reinterpret_cast<const PF_Pixel*>(reinterpret_cast<const char*>(w.data) + y * w.rowbytes)[x];
  }
  AEGP_ItemH itemH() { return reinterpret_cast<AEGP_ItemH>(item); }
  void disposeWorld(PF_LayerDef& w) { EXPECT_EQ(in_data.utils->dispose_world(in_data.effect_ref, &w), 0); }
  tsyhost::Item* item = nullptr;
};

// The render is asked for in 8 bits but the host hands back its own depth, so the reader must
// convert. For example, 16-bit 16384 gives 16384 / 32768 * 255 = 127.5, truncated to 127, and
// float 0.999 gives 254.7, truncated to 254.
TEST_F(ItemWorld, DeepRendersAreConvertedAsThePixelConversionSays) {
  const struct {
    AEGP_WorldType depth;
    std::vector<float> reds;
    std::vector<int> expect;
  } cases[] = {
      {AEGP_WorldType_8, {0, 1 / 255.f, 10 / 255.f, 127 / 255.f, 254 / 255.f, 1}, {0, 1, 10, 127, 254, 255}},
      // 16 bits: v / 32768 times 255, truncated.
      {AEGP_WorldType_16,
       {0, 128 / 32768.f, 129 / 32768.f, 16384 / 32768.f, 32767 / 32768.f, 1},
       {0, 0, 1, 127, 254, 255}},
      // Float: clipped to 0..1, times 255, truncated.
      {AEGP_WorldType_32, {-0.2f, 0, 0.5f, 0.999f, 1, 1.5f}, {0, 0, 127, 254, 255, 255}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.depth);
    give(c.depth, c.reds);
    PF_LayerDef out{};
    ASSERT_EQ(NewWorld8FromItem(&in_data, 5, itemH(), nullptr, &out), 0);
    ASSERT_EQ(out.width, 6);
    ASSERT_EQ(out.height, 2);
    PF_PixelFormat f;
    ASSERT_EQ(host.worlds().suiteFormat(&out, &f), 0);
    EXPECT_EQ(f, PF_PixelFormat_ARGB32);
    for (A_long x = 0; x < 6; ++x) {
      EXPECT_EQ(at(out, x, 0).red, c.expect[x]) << "x " << x;
      EXPECT_EQ(at(out, x, 0).alpha, 255);
      EXPECT_EQ(at(out, x, 1).green, 255);
    }
    const tsyhost::ItemRenders::Options& asked = host.renders().options().back();
    // The request was 8-bit while the receipt holds the depth actually rendered.
    EXPECT_EQ(asked.type, AEGP_WorldType_8);
    EXPECT_EQ(host.renders().receipts().back().rendered.type, c.depth);
    disposeWorld(out);
    expectGivenBack();
  }
}

// No time given renders at 0/1. Halving x makes the host render every second column, so a 6-wide
// item becomes 3 wide, and output column 2 holds source column 4, whose 16-bit 0.5 converts to
// 127.
TEST_F(ItemWorld, RendersAtTheTimeGivenOrZeroAndAtTheEffectsDownsampling) {
  give(AEGP_WorldType_16, {0, 0, 0, 0, 0.5f, 0});
  PF_LayerDef out{};
  ASSERT_EQ(NewWorld8FromItem(&in_data, 5, itemH(), nullptr, &out), 0);
  EXPECT_EQ(host.renders().receipts().back().rendered.time.value, 0);
  EXPECT_EQ(host.renders().receipts().back().rendered.time.scale, 1u);
  disposeWorld(out);
  in_data.downsample_x = PF_RationalScale{1, 2};
  A_Time t{15, 30};
  ASSERT_EQ(NewWorld8FromItem(&in_data, 5, itemH(), &t, &out), 0);
  const tsyhost::ItemRenders::Receipt& r = host.renders().receipts().back();
  EXPECT_EQ(r.rendered.time.value, 15);
  EXPECT_EQ(r.rendered.time.scale, 30u);
  EXPECT_EQ(r.rendered.downsampleX, 2);
  EXPECT_EQ(r.rendered.downsampleY, 1);
  EXPECT_EQ(out.width, 3);
  EXPECT_EQ(at(out, 2, 0).red, 127) << "every second column";
  disposeWorld(out);
  expectGivenBack();
}

// Steps run in the order listed, ending in the copy or the iterate suited to the depth; a failing
// step returns its own error, leaves no world and stops the step after it from running.
TEST_F(ItemWorld, AFailingStepEndsItWithEverythingGivenBackAndNoWorld) {
  const struct {
    const char* fail;
    AEGP_WorldType depth;
    const char* notCalled;
  } cases[] = {
      {"AEGP_NewFromItem", AEGP_WorldType_8, "AEGP_SetTime"},
      {"AEGP_SetTime", AEGP_WorldType_8, "AEGP_RenderAndCheckoutFrame"},
      {"AEGP_RenderAndCheckoutFrame", AEGP_WorldType_8, "AEGP_GetReceiptWorld"},
      {"AEGP_GetSize", AEGP_WorldType_8, "new_world"},
      {"new_world", AEGP_WorldType_8, "AEGP_FillOutPFEffectWorld"},
      {"AEGP_FillOutPFEffectWorld", AEGP_WorldType_8, "copy"},
      {"copy", AEGP_WorldType_8, nullptr},
      {"iterate16", AEGP_WorldType_16, nullptr},
      {"iterateFloat", AEGP_WorldType_32, nullptr},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.fail);
    give(c.depth, {0, 0, 0, 0, 0, 0});
    project().failCall(c.fail, 11);
    // Counted before, since calls from earlier cases remain in the totals.
    const int before = c.notCalled ? project().calls(c.notCalled) : 0;
    PF_LayerDef out{};
    EXPECT_EQ(NewWorld8FromItem(&in_data, 5, itemH(), nullptr, &out), 11);
    EXPECT_EQ(out.data, nullptr);
    if (c.notCalled) {
      EXPECT_EQ(project().calls(c.notCalled), before) << c.notCalled;
    }
    expectGivenBack();
  }
}

// ---- a suite the host lacks

TEST_F(LightScene, AMissingSuiteThrows516AfterEverythingIsGivenBack) {
  // A 16-bit clip so that the world reader needs the 16-bit iterate suite.
  tsyhost::Item& clip = project().addFootage("clip", 2, 2);
  host.renders().setPixels(clip, [](A_long, A_long, double) { return Pixel{1, 1, 1, 1}; }, AEGP_WorldType_16);
  // A camera layer for the camera reader to find.
  project().addLayer(*comp, nullptr, "Camera 2", AEGP_ObjectType_CAMERA);
  char** h = nullptr;
  int n = 0;
  Composition c{};
  Camera cam{};
  PF_LayerDef out{};
  const struct {
    const char* name;
    int version;
    std::function<void()> run;
  } cases[] = {
      {kAEGPCameraSuite, 2, [&] { GetComp(&in_data, &c); }},
      {kAEGPStreamSuite, 7, [&] { GetCam(&in_data, &cam); }},
      {kAEGPLightSuite, 2, [&] { GetLightsH(&in_data, &h, &n); }},
      {kAEGPLayerSuite, 11, [&] { IsLayerLightAndActive(&in_data, H(*key)); }},
      {kAEGPPFInterfaceSuite, 1, [&] { IsLayerLightAndActive(&in_data, H(*key)); }},
      {kAEGPLayerSuite, 11, [&] { LayerMatchNameBegin(&in_data, H(*key), "K"); }},
      {kPFIterate16Suite, 1,
       [&] { NewWorld8FromItem(&in_data, 5, reinterpret_cast<AEGP_ItemH>(&clip), nullptr, &out); }},
  };
  // A withheld suite makes the reader throw the int PF_Err_BAD_CALLBACK_PARAM rather than return
  // it; expectGivenBack runs after each throw.
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    host.suites().withhold(k.name, k.version);
    int thrown = 0;
    try {
      k.run();
    } catch (int e) {
      thrown = e;
    }
    EXPECT_EQ(thrown, PF_Err_BAD_CALLBACK_PARAM);
    // Handed back to the host so the next case finds it again.
    host.suites().withhold(k.name, k.version, false);
    expectGivenBack();
  }
  EXPECT_EQ(out.data, nullptr);
}

}  // namespace
