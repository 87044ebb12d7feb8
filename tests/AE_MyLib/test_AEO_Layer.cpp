/*
 * Tests the AEO layer wrappers (Layer, CameraLayer, LightLayer, TextLayer) against the simulated
 * project from ProjectFixture. Each test builds a wrapper over a fixture layer handle, calls its
 * getters and setters, and checks both the results and the host's bookkeeping: call counts, and
 * suite acquisitions and releases. The wrapper's err field is shared state across calls. Once it
 * is nonzero, later calls must return neutral values, must not reach the host, and must leave the
 * code as it was. Some tests change the fixture layer or its streams before or between calls to
 * show what the wrapper reads from the host.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AEO_Effect.h"
#include "AEO_Layer.h"
#include "AEO_Memory.h"
#include "AEO_Stream.h"
#include "ProjectFixture.h"

namespace {

using LayerWrappers = ProjectFixture;

// Reinterprets a char16_t literal as unsigned short units, so expected UTF-16 names can be written
// as u"" literals.
aeU16string u16(const char16_t* s) { return aeU16string(reinterpret_cast<const unsigned short*>(s)); }

// A nonzero err set before any call stands for an earlier failure. Every getter must then answer
// null, 0, -1, false or a zero time, and the setters must do nothing.
TEST_F(LayerWrappers, PendingErrorGivesNeutralResultsWithoutHostCalls) {
  AEO::CameraLayer l(basic(), layerH());
  l.err = 5;
  const A_Time t{0, 30};
  AEGP_MemHandle name = nullptr;
  l.GetName(&name, nullptr);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(l.GetSourceItem(), nullptr);
  EXPECT_EQ(l.GetParentComp(), nullptr);
  EXPECT_EQ(l.GetFlags(), 0);
  EXPECT_FALSE(l.IsVideoReallyOn());
  // The neutral time is 0 over a scale of 1, not an all-zero struct.
  for (A_Time x : {l.GetCurrentTime(0), l.GetInPoint(0), l.GetDuration(1)}) {
    EXPECT_EQ(x.value, 0);
    EXPECT_EQ(x.scale, 1u);
  }
  EXPECT_EQ(l.GetObjectType(), -1);
  EXPECT_EQ(l.GetID(), 0);
  EXPECT_EQ(l.GetLayerID(), -1);
  // Compared byte by byte against a value-initialised matrix, so every entry must be zero.
  const A_Matrix4 m = l.GetToWorldXform(&t);
  const A_Matrix4 zero{};
  EXPECT_EQ(std::memcmp(&m, &zero, sizeof m), 0);
  EXPECT_EQ(l.GetParent(), nullptr);
  EXPECT_EQ(l.GetNumEffects(), 0);
  EXPECT_EQ(l.GetEffectByIndex(0), nullptr);
  EXPECT_EQ(l.ApplyEffect(1), nullptr);
  EXPECT_EQ(l.GetNewLayerStream(AEGP_LayerStream_MARKER), nullptr);
  EXPECT_EQ(l.GetStreamValue(AEGP_LayerStream_OPACITY, 0, &t, false, nullptr).one_d, 0.0);
  EXPECT_FALSE(l.GetCastsShadows(t, 0, false));
  EXPECT_EQ(l.GetNumMasks(), -1);
  EXPECT_EQ(l.GetMaskByIndex(0), nullptr);
  EXPECT_EQ(l.CreateNewMask(nullptr), nullptr);
  EXPECT_EQ(l.GetNewStreamRefForLayer(), nullptr);
  EXPECT_EQ(l.getLayerNameLocalized(), "");
  EXPECT_EQ(l.getSourceNameLocalized(), "");
  EXPECT_TRUE(l.getLayerName().empty());
  EXPECT_TRUE(l.getSourceName().empty());
  EXPECT_EQ(l.GetCameraType(), -1);
  EXPECT_EQ(l.GetZoom(t, 0, false), 0.0);
  EXPECT_EQ(l.GetDepthOfField(t, 0, false), 0);
  l.SetFlag(AEGP_LayerFlag_SHY, true);
  l.UnsetParent();
  // Neither the getters nor the two setters overwrite the pending code.
  EXPECT_EQ(l.err, 5);
  EXPECT_EQ(project().totalCalls(), 0);
  EXPECT_EQ(host.suites().acquired(kAEGPLayerSuite, 11), 0) << "the localized names acquire nothing";
  // The dynamic stream suite is released within the test while the wrapper is still alive. So it
  // is acquired and released once here, not held for the wrapper's lifetime.
  EXPECT_EQ(host.suites().acquired(kAEGPDynamicStreamSuite, 5), 1) << "acquired and released even so";
  EXPECT_EQ(host.suites().released(kAEGPDynamicStreamSuite, 5), 1);
}

// Over a null handle, GetNumEffects and GetID answer 0 locally and leave err alone. GetLayerID
// instead answers -1 and records A_Err_PARAMETER.
TEST_F(LayerWrappers, NullLayerAnswersEffectCountAndIdWithoutTheHost) {
  AEO::Layer l(basic(), nullptr);
  EXPECT_EQ(l.GetNumEffects(), 0);
  EXPECT_EQ(l.GetID(), 0);
  EXPECT_EQ(l.err, 0);
  EXPECT_EQ(project().totalCalls(), 0);
  EXPECT_EQ(l.GetLayerID(), -1);
  EXPECT_EQ(l.err, A_Err_PARAMETER);
}

TEST_F(LayerWrappers, QuestionsAboutTheLayer) {
  layer->start = 1.0;
  layer->currentTime = A_Time{45, 30};
  AEO::Layer l(basic(), layerH());
  EXPECT_EQ(l.GetSourceItem(), itemH());
  EXPECT_EQ(l.GetParentComp(), reinterpret_cast<AEGP_CompH>(comp));
  EXPECT_EQ(l.GetObjectType(), AEGP_ObjectType_AV);
  EXPECT_EQ(l.GetID(), layer->id);
  EXPECT_EQ(l.GetLayerID(), layer->id);
  EXPECT_EQ(l.GetCurrentTime(AEGP_LTimeMode_LayerTime).value, 45);
  // Comp time 75 is layer time 45 plus the layer start of 1.0 second, which is 30 units at scale
  // 30.
  EXPECT_EQ(l.GetCurrentTime(AEGP_LTimeMode_CompTime).value, 75);
  EXPECT_TRUE(l.IsVideoReallyOn());
  l.SetFlag(AEGP_LayerFlag_SHY, true);
  // VIDEO_ACTIVE comes from the fixture and SHY from the call above, so SetFlag adds to the
  // existing flags rather than replacing them.
  EXPECT_EQ(l.GetFlags(), AEGP_LayerFlag_VIDEO_ACTIVE | AEGP_LayerFlag_SHY);
  // The matrix is changed after the wrapper was built, and the next call still sees 12.5, so the
  // transform is fetched from the host on each call.
  layer->toWorld.mat[3][0] = 12.5;
  const A_Time t{0, 30};
  EXPECT_EQ(l.GetToWorldXform(&t).mat[3][0], 12.5);
  EXPECT_EQ(l.err, 0);
}

TEST_F(LayerWrappers, ParentsComeFromTheSameComposition) {
  tsyhost::Layer& other = project().addLayer(*comp, nullptr, "Null 1");
  AEO::Layer child(basic(), layerH());
  AEO::Layer parent(basic(), layerH(&other));
  // SetParent is given a wrapper here and a raw handle below.
  child.SetParent(parent);
  EXPECT_EQ(child.GetParent(), layerH(&other));
  // Making the child the parent of its own parent would form a cycle. The refusal lands on
  // parent.err only; child.err stays 0.
  parent.SetParent(child.GetHandle());
  EXPECT_EQ(parent.err, A_Err_PARAMETER) << "a cycle is refused";
  child.UnsetParent();
  EXPECT_EQ(child.GetParent(), nullptr);
  EXPECT_EQ(child.err, 0);
}

TEST_F(LayerWrappers, NamesAsUtf16AndAsLocalizedBytes) {
  // é takes two UTF-8 bytes, and the emoji is a UTF-16 surrogate pair that becomes four UTF-8
  // bytes. The localized getters return UTF-8.
  layer->name = u"Caf\u00e9 \U0001F600";
  AEO::Layer l(basic(), layerH());
  EXPECT_EQ(l.getLayerName(), u16(u"Caf\u00e9 \U0001F600"));
  EXPECT_EQ(l.getSourceName(), u16(u"clip"));
  EXPECT_EQ(l.getLayerNameLocalized(), "Caf\xc3\xa9 \xf0\x9f\x98\x80");
  EXPECT_EQ(l.getSourceNameLocalized(), "clip");
  // SetName takes a zero-terminated array of UTF-16 units.
  const unsigned short renamed[] = {'B', 'g', 0};
  l.SetName(renamed);
  EXPECT_EQ(layer->name, u"Bg");
  EXPECT_EQ(l.err, 0);
  // Equal counts show that every name read releases the layer suite it acquired.
  EXPECT_EQ(host.suites().acquired(kAEGPLayerSuite, 11), host.suites().released(kAEGPLayerSuite, 11));
}

TEST_F(LayerWrappers, LongLocalizedNameIsCutOnACharacterBoundaryAndTerminated) {
  layer->name = std::u16string(29, u'a') + u"\u00e9\u00e9";  // 29 + 4 bytes of UTF-8
  AEO::Layer l(basic(), layerH());
  const aeString n = l.getLayerNameLocalized();
  // The 33 bytes are cut to 31, and the second é is dropped whole rather than split between its
  // two bytes. The result stays below AEGP_MAX_LAYER_NAME_SIZE, leaving room for the terminator.
  EXPECT_EQ(n, aeString((std::string(29, 'a') + "\xc3\xa9").c_str()));
  EXPECT_LT(n.size(), static_cast<size_t>(AEGP_MAX_LAYER_NAME_SIZE));
}

TEST_F(LayerWrappers, NameWithoutTerminatorIsReadWithinItsHandle) {
  // A host that hands the text back without its terminating zero: the reader stops at the handle's end.
  project().newMemHandle = [this](const void* bytes, size_t size) {
    // Drops the last two bytes, one UTF-16 terminator unit. "Layer 1" comes back as 14 bytes with
    // no zero, and a size below 2 gives an empty handle.
    const size_t n = size >= 2 ? size - 2 : 0;
    PF_Handle h = host.memHandles().newHandle(n);
    // The copy is skipped when the allocation failed or nothing is left to copy.
    if (h && n) std::memcpy(*h, bytes, n);
    return reinterpret_cast<AEGP_MemHandle>(h);
  };
  AEO::Layer l(basic(), layerH());
  EXPECT_EQ(l.getLayerName(), u16(u"Layer 1"));
  EXPECT_EQ(l.getSourceName(), u16(u"clip"));
}

TEST_F(LayerWrappers, EffectsMasksAndStreamsOfTheLayer) {
  AEO::Layer l(basic(), layerH());
  // The fixture layer starts with one effect, the installed one; ApplyEffect below adds the
  // second.
  EXPECT_EQ(l.GetNumEffects(), 1);
  { AEO::Effect e(basic(), l.GetEffectByIndex(0)); EXPECT_EQ(e.GetInstalledKey(), installed->key); }
  { AEO::Effect applied(basic(), l.ApplyEffect(installed->key)); }
  EXPECT_EQ(l.GetNumEffects(), 2);
  EXPECT_EQ(l.GetNumMasks(), 0);
  int index = -1;
  // CreateNewMask writes the new mask's index through the pointer: 0 for the layer's first mask.
  AEGP_MaskRefH m = l.CreateNewMask(&index);
  EXPECT_NE(m, nullptr);
  EXPECT_EQ(index, 0);
  AEGP_MaskRefH again = l.GetMaskByIndex(0);
  EXPECT_NE(again, nullptr);
  // Both refs go back through one-shot suite calls; l.err keeps the result of the last disposal.
  for (AEGP_MaskRefH r : {m, again}) l.err = AEO::callOnce(basic(), &AEGP_MaskSuite4::AEGP_DisposeMask, r);
  EXPECT_EQ(l.err, 0);
  { AEO::Stream root(basic(), l.GetNewStreamRefForLayer()); EXPECT_EQ(root.GetNumStreamsInGroup(), 2); }
  const A_Time t{0, 30};
  // Opacity is 100 by default in the fixture.
  EXPECT_EQ(l.GetStreamValue(AEGP_LayerStream_OPACITY, 0, &t, false, nullptr).one_d, 100.0);
  int type = 0;
  // A non-null type pointer receives the stream's type; scale is three-dimensional.
  l.GetStreamValue(AEGP_LayerStream_SCALE, 0, &t, false, &type);
  EXPECT_EQ(type, AEGP_StreamType_ThreeD);
  // A stored 0.25 still reads as casting shadows.
  project().layerStream(*layer, AEGP_LayerStream_CASTS_SHADOWS)->value.num[0] = 0.25;
  EXPECT_TRUE(l.GetCastsShadows(t, 0, false));
  EXPECT_EQ(l.err, 0);
}

TEST_F(LayerWrappers, CameraProperties) {
  tsyhost::Layer& cam = project().addLayer(*comp, nullptr, "Camera", AEGP_ObjectType_CAMERA);
  project().layerStream(cam, AEGP_LayerStream_ZOOM)->value.num[0] = 1200;
  project().layerStream(cam, AEGP_LayerStream_FOCUS_DISTANCE)->value.num[0] = 900;
  project().layerStream(cam, AEGP_LayerStream_APERTURE)->value.num[0] = 12;
  project().layerStream(cam, AEGP_LayerStream_BLUR_LEVEL)->value.num[0] = 80;
  AEO::CameraLayer c(basic(), layerH(&cam));
  const A_Time t{0, 30};
  EXPECT_EQ(c.GetCameraType(), AEGP_CameraType_PERSPECTIVE);
  EXPECT_EQ(c.GetZoom(t, 0, false), 1200.0);
  EXPECT_EQ(c.GetFocusDistance(t, 0, false), 900.0);
  EXPECT_EQ(c.GetAperture(t, 0, false), 12.0);
  EXPECT_EQ(c.GetBlurLevel(t, 0, false), 80.0);
  // Stored depth-of-field values and the flags expected for them. 0 and -0.5 read as 0, while 1.0
  // and 1.9 read as 1.
  const struct {
    double stored;
    A_Boolean flag;
  } dof[] = {{0.0, 0}, {1.0, 1}, {1.9, 1}, {-0.5, 0}};
  for (auto& d : dof) {
    project().layerStream(cam, AEGP_LayerStream_DEPTH_OF_FIELD)->value.num[0] = d.stored;
    EXPECT_EQ(c.GetDepthOfField(t, 0, false), d.flag) << d.stored;
  }
  EXPECT_EQ(c.err, 0);
}

// A camera wrapper over an AV layer that only asks the object type never acquires camera suite 2.
// So construction does not take it, and layer suite 12 is acquired just once.
TEST_F(LayerWrappers, UnusedCameraSuiteIsNeverAcquired) {
  {
    AEO::CameraLayer c(basic(), layerH());
    EXPECT_EQ(c.GetObjectType(), AEGP_ObjectType_AV);
  }
  EXPECT_EQ(host.suites().acquired(kAEGPCameraSuite, 2), 0);
  EXPECT_EQ(host.suites().acquired(kAEGPLayerSuite, 12), 1);
}

TEST_F(LayerWrappers, LightProperties) {
  tsyhost::Layer& light = project().addLayer(*comp, nullptr, "Light", AEGP_ObjectType_LIGHT);
  light.lightType = AEGP_LightType_SPOT;
  // The four numbers come back as alpha, red, green and blue, in that order.
  project().layerStream(light, AEGP_LayerStream_COLOR)->value = tsyhost::Value{{1, 0.5, 0.25, 0}, {}, {}, {}};
  project().layerStream(light, AEGP_LayerStream_CONE_ANGLE)->value.num[0] = 45;
  AEO::LightLayer l(basic(), layerH(&light));
  const A_Time t{0, 30};
  EXPECT_EQ(l.err, 0);
  EXPECT_EQ(l.GetLightType(), AEGP_LightType_SPOT);
  // Intensity 100, feather 50, shadow darkness 100 and diffusion 0 are fixture defaults; none is
  // seeded here.
  EXPECT_EQ(l.GetIntensity(t, 0, false), 100.0);
  const AEGP_ColorVal c = l.GetColor(t, 0, false);
  EXPECT_EQ(c.alphaF, 1.0);
  EXPECT_EQ(c.redF, 0.5);
  EXPECT_EQ(c.greenF, 0.25);
  EXPECT_EQ(c.blueF, 0.0);
  EXPECT_EQ(l.GetConeAngle(t, 0, false), 45.0);
  EXPECT_EQ(l.GetConeFeather(t, 0, false), 50.0);
  EXPECT_EQ(l.GetShadowDarkenss(t, 0, false), 100.0);
  EXPECT_EQ(l.GetShadowDiffusion(t, 0, false), 0.0);
  EXPECT_EQ(l.err, 0);

  AEO::LightLayer notALight(basic(), layerH());
  EXPECT_EQ(notALight.err, 0) << "the constructor asks the type but does not judge it";
  // Only the type query itself fails on a non-light: it answers -1 and sets A_Err_PARAMETER.
  EXPECT_EQ(notALight.GetLightType(), -1);
  EXPECT_EQ(notALight.err, A_Err_PARAMETER);
}

TEST_F(LayerWrappers, TextOutlines) {
  tsyhost::Layer& text = project().addLayer(*comp, nullptr, "Title", AEGP_ObjectType_TEXT);
  project().layerStream(text, AEGP_LayerStream_SOURCE_TEXT)->value.text = u"Hi there";
  AEO::TextLayer l(basic(), layerH(&text));
  AEGP_TextOutlinesH o = l.GetNewTextOutlines(A_Time{0, 30});
  ASSERT_NE(o, nullptr);
  A_long n = 0;
  // The outlines handle comes back raw, so the test counts and disposes it through one-shot suite
  // calls. The expected 7 equals the non-space characters of "Hi there".
  EXPECT_EQ(AEO::callOnce(basic(), &AEGP_TextLayerSuite1::AEGP_GetNumTextOutlines, o, &n), 0);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(AEO::callOnce(basic(), &AEGP_TextLayerSuite1::AEGP_DisposeTextOutlines, o), 0);
}

// GetActiveLayer works from a given basic suite or, with no argument, from the current call's
// context. After context.reset() there is no current call, so it answers null.
TEST_F(LayerWrappers, ActiveLayerFromAGivenOrTheCurrentCallsBasicSuite) {
  EXPECT_EQ(AEO::Layer::GetActiveLayer(basic()), nullptr);
  project().setActiveLayer(layer);
  EXPECT_EQ(AEO::Layer::GetActiveLayer(basic()), layerH());
  EXPECT_EQ(AEO::Layer::GetActiveLayer(), layerH());
  context.reset();
  EXPECT_EQ(AEO::Layer::GetActiveLayer(), nullptr) << "no call, no answer";
}

}  // namespace
