/*
 * Drives the simulated project through the stream, marker and effect-parameter suites the plug-in
 * uses. The tests check four things: that the ledger names every reference left undisposed and
 * every misuse, that an injected failure lands on exactly the chosen call, that marker strings are
 * copied by length, and how double-valued stream values fit into a parameter's integer fields.
 * Each test builds its own comp and layers on the fixture's project and takes suites by name and
 * version through suite<T>. It ends by asking ledgerReport for what is still outstanding, which is
 * empty when everything was given back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "AEGP_MarkerSuite.h"
#include "AEGP_StreamSuite.h"
#include "ProjectFixture.h"
#include "SuiteUserFixture.h"

namespace {

// The project's suites as the plug-in reaches them.
using ProjectSuites = SuiteUserFixture;

// The marker added to the layer is counted among the things not disposed, beside the stream and
// the value read from it. Disposing the value and the stream clears the marker count too. A second
// dispose of the same stream returns A_Err_PARAMETER and leaves a misuse line as the whole report.
TEST_F(ProjectSuites, LedgerNamesWhatWasNotGivenBackAndWhatWasMisused) {
  tsyhost::Comp& comp = project.addComp("Comp", 100, 100);
  tsyhost::Layer& layer = project.addLayer(comp, nullptr, "L");
  project.addMarker(layer, 0, u"note");
  auto* streams = suite<AEGP_StreamSuite4>(kAEGPStreamSuite, 9);
  AEGP_StreamRefH s = nullptr;
  ASSERT_EQ(streams->AEGP_GetNewLayerStream(1, reinterpret_cast<AEGP_LayerH>(&layer), AEGP_LayerStream_MARKER, &s),
            0);
  AEGP_StreamValue2 v;
  const A_Time t{0, 30};
  ASSERT_EQ(streams->AEGP_GetNewStreamValue(1, s, 0, &t, false, &v), 0);
  // The report lists streams, then values, then markers, each entry ending in "; ".
  EXPECT_EQ(project.ledgerReport(), "1 stream reference(s) not disposed; 1 stream value(s) not disposed; 1 marker(s) not disposed; ");
  EXPECT_EQ(streams->AEGP_DisposeStreamValue(&v), 0);
  EXPECT_EQ(streams->AEGP_DisposeStream(s), 0);
  EXPECT_EQ(project.ledgerReport(), "");
  EXPECT_EQ(streams->AEGP_DisposeStream(s), A_Err_PARAMETER);
  EXPECT_EQ(project.ledgerReport(), "misuse: stream reference used after disposal; ");
}

// failCall("AEGP_GetNewLayerStream", 42, 2) makes only the second call return 42, so the first and
// third calls succeed.
TEST_F(ProjectSuites, InjectedFailuresHitTheNthCallOnly) {
  auto* streams = suite<AEGP_StreamSuite4>(kAEGPStreamSuite, 9);
  tsyhost::Comp& comp = project.addComp("Comp", 100, 100);
  tsyhost::Layer& layer = project.addLayer(comp, nullptr, "L");
  project.failCall("AEGP_GetNewLayerStream", 42, 2);
  AEGP_StreamRefH s = nullptr;
  EXPECT_EQ(streams->AEGP_GetNewLayerStream(1, reinterpret_cast<AEGP_LayerH>(&layer), 4, &s), 0);
  EXPECT_EQ(streams->AEGP_DisposeStream(s), 0);
  s = nullptr;
  // s was reset to nullptr so that this check can tell the failed call wrote nothing into it.
  EXPECT_EQ(streams->AEGP_GetNewLayerStream(1, reinterpret_cast<AEGP_LayerH>(&layer), 4, &s), 42);
  EXPECT_EQ(s, nullptr) << "a failed call writes nothing";
  EXPECT_EQ(streams->AEGP_GetNewLayerStream(1, reinterpret_cast<AEGP_LayerH>(&layer), 4, &s), 0);
  EXPECT_EQ(streams->AEGP_DisposeStream(s), 0);
  // The count includes the failed call: 1 success + 1 injected failure + 1 success = 3.
  EXPECT_EQ(project.calls("AEGP_GetNewLayerStream"), 3);
}

// A plain layer refuses the camera, light and text streams. It also refuses the out-of-range kinds
// NUMTYPES and -1, each with A_Err_PARAMETER. A refusal hands out nothing, so the ledger stays
// empty.
TEST_F(ProjectSuites, LayersHaveOnlyTheStreamsOfTheirKind) {
  auto* streams = suite<AEGP_StreamSuite4>(kAEGPStreamSuite, 9);
  tsyhost::Comp& comp = project.addComp("Comp", 100, 100);
  tsyhost::Layer& av = project.addLayer(comp, nullptr, "AV");
  const AEGP_LayerStream refused[] = {AEGP_LayerStream_ZOOM, AEGP_LayerStream_INTENSITY, AEGP_LayerStream_SOURCE_TEXT,
                                      AEGP_LayerStream_NUMTYPES, -1};
  for (AEGP_LayerStream which : refused) {
    AEGP_StreamRefH s = nullptr;
    EXPECT_EQ(streams->AEGP_GetNewLayerStream(1, reinterpret_cast<AEGP_LayerH>(&av), which, &s), A_Err_PARAMETER)
        << which;
  }
  EXPECT_EQ(project.ledgerReport(), "");
}

TEST_F(ProjectSuites, MarkerTextsAreCopiedByLengthAndReturnedTerminated) {
  auto* markers = suite<AEGP_MarkerSuite2>(kAEGPMarkerSuite, 2);
  AEGP_MarkerValP m = nullptr;
  ASSERT_EQ(markers->AEGP_NewMarker(&m), 0);
  const A_u_short text[] = {'a', 'b', 'c', 'd'};
  // The length 3 is what is copied, so the fourth unit 'd' is dropped.
  EXPECT_EQ(markers->AEGP_SetMarkerString(m, AEGP_MarkerString_CHAPTER, text, 3), 0);
  AEGP_MemHandle h = nullptr;
  EXPECT_EQ(markers->AEGP_GetMarkerString(1, m, AEGP_MarkerString_CHAPTER, &h), 0);
  PF_Handle ph = reinterpret_cast<PF_Handle>(h);
  // 8 bytes is four 16-bit units: "abc" plus a terminator. u"abc" is also 8 bytes with its null,
  // so memcmp checks the terminator as well.
  ASSERT_EQ(host.memHandles().size(ph), 8u);
  EXPECT_EQ(std::memcmp(*ph, u"abc", 8), 0);
  // The handle returned by AEGP_GetMarkerString is the caller's to dispose. Disposing it here
  // keeps the ledger empty at the end.
  host.memHandles().dispose(ph);
  // NUMTYPES names no string kind, so the getter refuses it.
  EXPECT_EQ(markers->AEGP_GetMarkerString(1, m, AEGP_MarkerString_NUMTYPES, &h), A_Err_PARAMETER);
  EXPECT_EQ(markers->AEGP_DisposeMarker(m), 0);
  EXPECT_EQ(project.ledgerReport(), "");
}

TEST_F(ProjectSuites, CheckInsMustMatchCheckouts) {
  tsyhost::Comp& comp = project.addComp("Comp", 100, 100);
  tsyhost::Layer& layer = project.addLayer(comp, nullptr, "L");
  // The effect is installed with an empty parameter list, so only index 0, its input layer, can be
  // checked out.
  tsyhost::Effect& e = project.applyEffect(layer, project.installEffect("Fx", "Fx", {}));
  PF_InData in = host.makeInData();
  in.effect_ref = tsyhost::Project::effectRef(e);
  PF_ParamDef def;
  EXPECT_EQ(in.inter.checkout_param(in.effect_ref, 1, 0, 1, 30, &def), PF_Err_BAD_CALLBACK_PARAM)
      << "the effect has only its input layer";
  ASSERT_EQ(in.inter.checkout_param(in.effect_ref, 0, 0, 1, 30, &def), PF_Err_NONE);
  // A checked-out layer parameter carries the chosen layer's address in reserved0.
  EXPECT_EQ(def.u.ld.reserved0, &layer);
  EXPECT_EQ(project.ledgerReport(), "1 parameter(s) checked out and not checked in; ");
  EXPECT_EQ(in.inter.checkin_param(in.effect_ref, &def), PF_Err_NONE);
  // Checking the same def in twice is refused, and the second check-in is recorded as a misuse.
  EXPECT_EQ(in.inter.checkin_param(in.effect_ref, &def), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(project.ledgerReport(), "misuse: check-in of a parameter that is not checked out; ");
}

// Stream values are doubles; a parameter's value fields are ints, 16.16 fixed point for fixed sliders, angles and
// points. A value past what a field holds reaches the plug-in as the nearest end of its range, never wrapped round
// or converted out of range; one that names no layer chooses none.
using ParamValueConversion = ProjectFixture;

// Worked values: 0.5 on parameter 1 is 0.5 × 65536 = 32768. 32768.0 would be 2^31, one past
// INT32_MAX, so it clamps to kMax, and NaN gives 0. -90 on parameter 2 gives -90 × 65536. 4 on
// parameter 5 stays 4. Parameter 7 turns -2.5 into -3, and 2147483647.6 clamps to kMax.
TEST_F(ParamValueConversion, ValuesPastAnIntFieldAreClampedAndStrayLayerIdsChooseNoLayer) {
  constexpr A_long kMax = INT32_MAX, kMin = INT32_MIN;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Reads the value field that matches the checked-out def's type; any other type reads as 0.
  auto field = [](const PF_ParamDef& d) -> A_long {
    switch (d.param_type) {
      case PF_Param_FIX_SLIDER: return d.u.fd.value;
      case PF_Param_ANGLE: return d.u.ad.value;
      case PF_Param_POINT: return d.u.td.x_value;
      case PF_Param_POPUP: return d.u.pd.value;
      case PF_Param_SLIDER: return d.u.sd.value;
      default: return 0;
    }
  };
  const struct {
    int index;
    double value;
    A_long expected;
  } cases[] = {
      {1, 0.5, 32768},  {1, 1e9, kMax},  {1, -1e9, kMin}, {1, 32768.0, kMax}, {1, nan, 0},
      {2, 1e12, kMax},  {2, -90, -90 * 65536},
      {3, 1e9, kMax},   {3, -1e300, kMin},
      {5, 1e12, kMax},  {5, -1e12, kMin}, {5, 4, 4},
      {7, 3e9, kMax},   {7, -2.5, -3},   {7, 2147483647.6, kMax}, {7, -INFINITY, kMin},
  };
  for (const auto& c : cases) {
    // The stream value is written straight into the effect's parameter storage, so the checkout
    // that follows has to convert it.
    effect->params[c.index]->value.num[0] = c.value;
    PF_ParamDef def;
    ASSERT_EQ(in_data.inter.checkout_param(in_data.effect_ref, c.index, 0, 1, 30, &def), PF_Err_NONE);
    EXPECT_EQ(field(def), c.expected) << "parameter " << c.index << " at " << c.value;
    EXPECT_EQ(in_data.inter.checkin_param(in_data.effect_ref, &def), PF_Err_NONE);
  }

  // The second layer supplies a real id to choose. Any value that is not exactly an existing
  // layer's id chooses no layer: a huge value, a negative one, a fractional one, NaN or 0.
  tsyhost::Layer& other = project().addLayer(*comp, footage, "Layer 2");
  const struct {
    double value;
    const tsyhost::Layer* chosen;
  } layers[] = {
      {static_cast<double>(other.id), &other}, {1e12, nullptr}, {-1e12, nullptr}, {other.id + 0.5, nullptr},
      {nan, nullptr}, {0, nullptr},
  };
  for (const auto& c : layers) {
    effect->params[8]->value.num[0] = c.value;
    PF_ParamDef def;
    ASSERT_EQ(in_data.inter.checkout_param(in_data.effect_ref, 8, 0, 1, 30, &def), PF_Err_NONE);
    EXPECT_EQ(def.u.ld.reserved0, c.chosen) << "layer parameter at " << c.value;
    EXPECT_EQ(in_data.inter.checkin_param(in_data.effect_ref, &def), PF_Err_NONE);
    tsyhost::Value v;
    v.num[0] = c.value;
    AEGP_StreamVal2 out;
    // The same value goes through the stream path too, where choosing no layer shows as layer_id 0
    // rather than a null address.
    tsyhost::Project::numbersOut(AEGP_StreamType_LAYER_ID, v, &out);
    EXPECT_EQ(out.layer_id, c.chosen ? other.id : 0) << "layer stream at " << c.value;
  }
}

}  // namespace
