/*
 * Checks the effect-side wrappers (Effect, Interface, Stream, Item, Memory) against a simulated
 * project. The parameter path runs from the interface's new effect ref to a stream by index, then
 * to its parent group, and renames and hides through those streams. Each wrapper keeps its first
 * error in err, after which it returns neutral results without host calls or acquisitions until
 * err is cleared. Other tests cover disposal of the owned effect ref, the fallback from a member
 * suite to the per-call handler and its thrown code, installed-effect names, CallGeneric codes,
 * interface time conversion, cameras and paths, and Item reading its size at construction.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "AEO_Effect.h"
#include "AEO_Interface.h"
#include "AEO_Item.h"
#include "AEO_Memory.h"
#include "AEO_Stream.h"
#include "ProjectFixture.h"

namespace {

using EffectWrappers = ProjectFixture;

// Runs f and returns the int it throws, or 0 if it throws nothing; any other exception type
// propagates.
A_Err thrownCode(const std::function<void()>& f) {
  try {
    f();
  } catch (int e) {
    return e;
  }
  return 0;
}

// The inner scope ends both stream wrappers before the project's group name and parameter flags
// are read.
TEST_F(EffectWrappers, TheParameterRoadRenamesTheEffectAndHidesAParameter) {
  AEO::Interface iface(basic(), in_data.effect_ref);
  AEO::Effect e(basic(), iface.GetNewEffectForEffect());
  ASSERT_NE(e.GetHandle(), nullptr);
  {
    AEO::Stream param(basic(), e.GetNewStreamByIndex(1));
    AEO::Stream group(basic(), param.getNewParentStream());
    const unsigned short name[] = {'T', 'S', 'Y', ':', 0x00E9, 0};
    group.SetName(name);
    param.SetDynamicsStreamFlag(AEGP_DynStreamFlag_HIDDEN, true, true);
    EXPECT_EQ(param.err, 0);
    EXPECT_EQ(group.err, 0);
  }
  EXPECT_EQ(effect->group->name, u"TSY:\u00e9");
  EXPECT_EQ(effect->params[1]->dynFlags & AEGP_DynStreamFlag_HIDDEN, AEGP_DynStreamFlag_HIDDEN);
  EXPECT_EQ(iface.GetEffectLayer(), layerH());
  EXPECT_EQ(e.GetInstalledKey(), installed->key);
  EXPECT_EQ(e.GetFlags(), AEGP_EffectFlags_ACTIVE);
}

// Each neutral result: nullptr, 0, {0, 1} for times, -1 from NumPaths, buffers left as they were,
// and CallGeneric returning the pending code 77 itself.
TEST_F(EffectWrappers, PendingErrorGivesNeutralResultsWithoutHostCallsOrAcquisitions) {
  AEO::Effect e(basic(), static_cast<AEGP_EffectRefH>(nullptr));
  AEO::Interface iface(basic(), in_data.effect_ref);
  e.err = 77;
  iface.err = 77;
  char buf[AEGP_MAX_EFFECT_NAME_SIZE] = "untouched";
  const A_Time t{5, 30};
  EXPECT_EQ(e.GetNewStreamByIndex(1), nullptr);
  EXPECT_EQ(e.GetInstalledKey(), 0);
  EXPECT_EQ(e.GetFlags(), 0);
  EXPECT_EQ(e.CallGeneric(t, PF_Cmd_COMPLETELY_GENERAL, nullptr), 77);
  e.GetMatchName(buf);
  e.GetName(buf);
  e.getMathName(1, buf);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(e.getNextInstalledEffect(0), 0);
  EXPECT_EQ(e.getNumInstalledEffects(), 0);
  EXPECT_EQ(iface.GetEffectLayer(), nullptr);
  EXPECT_EQ(iface.GetNewEffectForEffect(), nullptr);
  const A_Time c = iface.ConvertEffectToCompTime(t);
  EXPECT_EQ(c.value, 0);
  EXPECT_EQ(c.scale, 1u);
  EXPECT_EQ(iface.GetEffectCamera(&t), nullptr);
  // The neutral -1 differs from the 0 a real query returns for a layer without masks.
  EXPECT_EQ(iface.NumPaths(), -1);
  EXPECT_EQ(iface.PathInfo(0), 0u);
  EXPECT_EQ(e.err, 77);
  EXPECT_EQ(iface.err, 77);
  EXPECT_EQ(project().totalCalls(), 0);
  for (auto s : {std::make_pair(kAEGPEffectSuite, 3), std::make_pair(kAEGPStreamSuite, 9),
                 std::make_pair(kAEGPPFInterfaceSuite, 1), std::make_pair(kPFPathQuerySuite, 1)})
    EXPECT_EQ(host.suites().acquired(s.first, s.second), 0) << s.first;
}

// The failed call is made once; the second call is skipped because err is set, so the host counts
// one call until err is cleared.
TEST_F(EffectWrappers, ClearingTheErrorLetsTheWrapperCallAgain) {
  AEO::Interface iface(basic(), in_data.effect_ref);
  project().failCall("AEGP_GetEffectLayer", A_Err_GENERIC);
  EXPECT_EQ(iface.GetEffectLayer(), nullptr);
  EXPECT_EQ(iface.err, A_Err_GENERIC);
  EXPECT_EQ(iface.GetEffectLayer(), nullptr);
  EXPECT_EQ(project().calls("AEGP_GetEffectLayer"), 1);
  iface.err = 0;
  EXPECT_EQ(iface.GetEffectLayer(), layerH());
}

// Disposal ignores a pending err, and a wrapper constructed without a ref disposes nothing.
TEST_F(EffectWrappers, EffectIsDisposedOnceEvenWithAnErrorPending) {
  AEO::Interface iface(basic(), in_data.effect_ref);
  {
    AEO::Effect e(basic(), iface.GetNewEffectForEffect());
    e.err = 42;
    EXPECT_EQ(project().liveEffectRefs(), 1);
  }
  EXPECT_EQ(project().calls("AEGP_DisposeEffect"), 1);
  EXPECT_EQ(project().liveEffectRefs(), 0);
  { AEO::Effect none(basic()); }
  EXPECT_EQ(project().calls("AEGP_DisposeEffect"), 1) << "an effect wrapper without an effect disposes nothing";
}

// When the first stream-suite acquisition fails, the member gets nothing and the per-call loader
// serves; with the effect suite withheld, the fresh wrapper's fallback throws
// PF_Err_BAD_CALLBACK_PARAM.
TEST_F(EffectWrappers, MemberFallsBackToTheCallsSuiteHandlerAndAMissingSuiteThrows516) {
  AEO::Interface iface(basic(), in_data.effect_ref);
  AEO::Effect e(basic(), iface.GetNewEffectForEffect());
  host.suites().failNthAcquire(kAEGPStreamSuite, 9, 1);
  AEGP_StreamRefH s = e.GetNewStreamByIndex(2);
  EXPECT_NE(s, nullptr) << "the per-call loader serves when the member gets nothing";
  { AEO::Stream owned(basic(), s); }

  AEO::Effect other(basic(), iface.GetNewEffectForEffect());
  host.suites().withhold(kAEGPEffectSuite, 3);
  EXPECT_EQ(thrownCode([&] { other.GetFlags(); }), PF_Err_BAD_CALLBACK_PARAM);
  host.suites().withhold(kAEGPEffectSuite, 3, false);
}

// Without the suite, the destructor neither throws nor disposes, so the ref stays live until the
// cleanup wrapper disposes of it once the suite is back.
TEST_F(EffectWrappers, DestructorWithoutAnySuiteNeitherThrowsNorDisposes) {
  AEO::Interface iface(basic(), in_data.effect_ref);
  AEGP_EffectRefH ref = iface.GetNewEffectForEffect();
  host.suites().withhold(kAEGPEffectSuite, 3);
  EXPECT_NO_THROW({ AEO::Effect e(basic(), ref); });
  host.suites().withhold(kAEGPEffectSuite, 3, false);
  EXPECT_EQ(project().liveEffectRefs(), 1);
  AEO::Effect cleanup(basic(), ref);
}

// With Blur installed there are two keys: 0 starts the walk at 1, 1 leads to 2, and 2 ends it with
// 0. The static forms without basic go through the handler, and those taking basic return the
// host's code.
TEST_F(EffectWrappers, NamesOfTheEffectAndOfInstalledEffects) {
  project().installEffect("Blur", "ADBE Blur", {});
  AEO::Interface iface(basic(), in_data.effect_ref);
  AEO::Effect e(basic(), iface.GetNewEffectForEffect());
  char buf[AEGP_MAX_EFFECT_MATCH_NAME_SIZE] = "";
  e.GetMatchName(buf);
  EXPECT_STREQ(buf, "NORVANE_Tessaly");
  e.GetName(buf);
  EXPECT_STREQ(buf, "Tessaly");
  EXPECT_EQ(e.getNumInstalledEffects(), 2);
  EXPECT_EQ(e.getNextInstalledEffect(0), 1);
  EXPECT_EQ(e.getNextInstalledEffect(1), 2);
  e.getMathName(2, buf);
  EXPECT_STREQ(buf, "ADBE Blur");

  EXPECT_EQ(AEO::Effect::GetNumInstalledEffects(), 2);
  EXPECT_EQ(AEO::Effect::GetNextInstalledEffect(2), 0);
  AEO::Effect::GetMatchName(1, buf);
  EXPECT_STREQ(buf, "NORVANE_Tessaly");
  EXPECT_EQ(AEO::Effect::GetNumInstalledEffects(basic()), 2);
  EXPECT_EQ(AEO::Effect::GetNextInstalledEffect(basic(), 1), 2);
  EXPECT_EQ(AEO::Effect::GetMatchName(basic(), 2, buf), 0);
  EXPECT_EQ(AEO::Effect::GetMatchName(basic(), 99, buf), A_Err_PARAMETER) << "the host's code comes back";
}

// A failed key lookup records its code and stops before the match-name query, leaving the buffer
// untouched.
TEST_F(EffectWrappers, FailingKeyLookupEndsTheNameQuery) {
  AEO::Interface iface(basic(), in_data.effect_ref);
  AEO::Effect e(basic(), iface.GetNewEffectForEffect());
  project().failCall("AEGP_GetInstalledKeyFromLayerEffect", 9);
  char buf[AEGP_MAX_EFFECT_MATCH_NAME_SIZE] = "untouched";
  e.GetMatchName(buf);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(e.err, 9);
  EXPECT_EQ(project().calls("AEGP_GetEffectMatchName"), 0);
}

// A nonzero host result of 8 is returned and also becomes pending, so the third call returns 8
// without reaching the effect.
TEST_F(EffectWrappers, CallGenericReachesTheEffectAndReturnsTheHostsCode) {
  AEO::Interface iface(basic(), in_data.effect_ref);
  AEO::Effect e(basic(), iface.GetNewEffectForEffect());
  int extra = 5;
  EXPECT_EQ(e.CallGeneric(A_Time{3, 30}, PF_Cmd_COMPLETELY_GENERAL, &extra), 0);
  ASSERT_EQ(effect->genericCalls.size(), 1u);
  EXPECT_EQ(effect->genericCalls[0].time.value, 3);
  EXPECT_EQ(effect->genericCalls[0].extra, &extra);
  effect->genericResult = 8;
  EXPECT_EQ(e.CallGeneric(A_Time{3, 30}, PF_Cmd_COMPLETELY_GENERAL, &extra), 8);
  EXPECT_EQ(e.CallGeneric(A_Time{3, 30}, PF_Cmd_COMPLETELY_GENERAL, &extra), 8);
  EXPECT_EQ(effect->genericCalls.size(), 2u) << "the pending error is returned without a call";
}

// With the layer starting at 2.0, effect time 15/30 becomes 2·30 + 15 = 75 at scale 30. The camera
// query gives nullptr until a camera layer exists, and NumPaths counts the layer's masks.
TEST_F(EffectWrappers, InterfaceTimesCameraAndPaths) {
  layer->start = 2.0;
  AEO::Interface iface(basic(), in_data.effect_ref);
  const A_Time c = iface.ConvertEffectToCompTime(15, 30);
  EXPECT_EQ(c.value, 75);
  EXPECT_EQ(c.scale, 30u);
  const A_Time t{0, 30};
  EXPECT_EQ(iface.GetEffectCamera(&t), nullptr);
  tsyhost::Layer& cam = project().addLayer(*comp, nullptr, "Camera 1", AEGP_ObjectType_CAMERA);
  EXPECT_EQ(iface.GetEffectCamera(&t), layerH(&cam));
  EXPECT_EQ(AEO::Interface::GetEffectCamera(in_data.effect_ref, &t), layerH(&cam));
  EXPECT_EQ(iface.NumPaths(), 0);
  tsyhost::Mask& m = project().addMask(*layer);
  EXPECT_EQ(iface.NumPaths(), 1);
  EXPECT_EQ(iface.PathInfo(0), static_cast<PF_PathID>(m.id));
  EXPECT_EQ(iface.err, 0);
}

// Item reads its width and height when constructed; the name comes back as a memory handle that
// Memory reads as UTF-16 text.
TEST_F(EffectWrappers, ItemReadsItsSizeAndNamesItself) {
  AEO::Item item(basic(), itemH());
  EXPECT_EQ(item.err, 0);
  EXPECT_EQ(item.width, 640);
  EXPECT_EQ(item.height, 480);
  const A_Ratio r = item.GetPixelAspectRatio();
  EXPECT_EQ(r.num, 10);
  EXPECT_EQ(r.den, 11u);
  AEO::Memory name(basic(), item.GetName());
  EXPECT_EQ(name.getText16(), aeU16string(reinterpret_cast<const unsigned short*>(u"clip")));
}

// Over a null item, the host's A_Err_PARAMETER is recorded at construction, the sizes stay 0, and
// the ratio is the neutral {0, 1}.
TEST_F(EffectWrappers, ItemOverNullRecordsTheHostsErrorAtConstruction) {
  AEO::Item item(basic(), nullptr);
  EXPECT_EQ(item.err, A_Err_PARAMETER);
  EXPECT_EQ(item.width, 0);
  EXPECT_EQ(item.height, 0);
  const A_Ratio r = item.GetPixelAspectRatio();
  EXPECT_EQ(r.num, 0);
  EXPECT_EQ(r.den, 1u);
  EXPECT_EQ(item.GetName(), nullptr);
}

// With the item suite withheld, construction records a nonzero err and never asks for dimensions.
TEST_F(EffectWrappers, ItemWithoutItsSuiteRecordsTheAcquisitionError) {
  host.suites().withhold(kAEGPItemSuite, 13);
  AEO::Item item(basic(), itemH());
  EXPECT_NE(item.err, 0);
  EXPECT_EQ(project().calls("AEGP_GetItemDimensions"), 0);
  host.suites().withhold(kAEGPItemSuite, 13, false);
}

}  // namespace
