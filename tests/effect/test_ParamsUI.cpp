// The bank made to look like the loaded file, through the real plug-in in the simulated host's project. Every slot
// number and value below is worked out from the bank's layout by hand, never read back from the plug-in's own
// assignment.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "AEGP_PFInterfaceSuite.h"
#include "PF_ParamUtilsSuite.h"
#include "ParamsUI.h"
#include "ProjectFixture.h"
#include "SessionFixture.h"

namespace {

using tsyhost::EffectSession;

using ParamsUI = SessionFixture;

bool hidden(EffectSession& s, int i) { return (s.effect()->params[i]->dynFlags & AEGP_DynStreamFlag_HIDDEN) != 0; }

// Slots 1 to 123 are shown exactly where `shown` says; the input layer at 0 is never touched.
void expectShownOnly(EffectSession& s, const std::set<int>& shown) {
  for (int i = 1; i < 124; ++i) EXPECT_EQ(hidden(s, i), shown.count(i) == 0) << "slot " << i;
  EXPECT_EQ(s.effect()->params[0]->dynFlags, 0) << "the input layer";
}

// The parameters-UI update once more, with the host's current definitions.
PF_Err updateAgain(tsyhost::SimHost& host, tsyhost::PluginDriver& driver, EffectSession& s) {
  std::vector<PF_ParamDef> defs;
  std::vector<PF_ParamDef*> ptrs;
  for (int i = 0; i < host.params().count(); ++i) defs.push_back(s.slot(i));
  for (PF_ParamDef& d : defs) ptrs.push_back(&d);
  return driver.run(PF_Cmd_UPDATE_PARAMS_UI, &s.instance(), ptrs.data());
}

TEST_F(ParamsUI, AFileThatDoesNotLoadNamesTheEffectInvalidAndHidesTheBank) {
  const std::string k = writeFile("missing.pbk", "");
  std::remove(k.c_str());
  EffectSession& s = session();
  std::string error;
  EXPECT_FALSE(s.start(k, EffectSession::Choose::ByMarker, flat(4, 4, 0, 0, 0, 1), error));
  EXPECT_EQ(s.effectName(), "TSY:(Invalid PB)");
  expectShownOnly(s, {});
  EXPECT_EQ(host.undoLog().depth(), 0);
  // A second update with nothing changed does nothing more.
  const size_t events = host.undoLog().events().size();
  ASSERT_EQ(updateAgain(host, driver, s), PF_Err_NONE);
  EXPECT_EQ(host.undoLog().events().size(), events);
}

// One float with a range: the first fixed slider, in 16.16, and nothing else shown.
TEST_F(ParamsUI, OneFloatTakesTheFirstFixedSliderAndTheRestIsHidden) {
  const std::string k = writeKernel("Amount", "  parameter float amount <minValue: 0.0; maxValue: 1.0; defaultValue: 0.5;>;",
                                    "    dst = sampleNearest(src, outCoord()) * amount;");
  EffectSession& s = session();
  std::string error;
  ASSERT_TRUE(s.start(k, EffectSession::Choose::ByMarker, flat(4, 4, 0, 0, 0, 1), error)) << error;
  EXPECT_EQ(s.effectName(), "TSY:Amount");
  const PF_ParamDef& d = s.slot(44);
  EXPECT_EQ(d.param_type, PF_Param_FIX_SLIDER);
  EXPECT_STREQ(d.name, "amount");
  EXPECT_EQ(d.u.fd.dephault, 32768);
  EXPECT_EQ(d.u.fd.valid_min, 0);
  EXPECT_EQ(d.u.fd.valid_max, 65536);
  EXPECT_EQ(d.u.fd.slider_min, 0);
  EXPECT_EQ(d.u.fd.slider_max, 65536);
  EXPECT_EQ(d.u.fd.display_flags, 0);
  EXPECT_EQ(host.params().updates(s.instance().effectRef), 1);
  expectShownOnly(s, {44});
  EXPECT_EQ(s.effect()->params[44]->value.num[0], 0.5);  // the kernel's default, written once
  EXPECT_EQ(host.undoLog().depth(), 0);
}

TEST_F(ParamsUI, AFloatWithoutARangeGetsTheRangeZeroToZero) {
  const std::string k = writeKernel("Bare", "  parameter float amount <defaultValue: 0.5;>;",
                                    "    dst = sampleNearest(src, outCoord()) * amount;");
  EffectSession& s = session();
  std::string error;
  ASSERT_TRUE(s.start(k, EffectSession::Choose::ByMarker, flat(4, 4, 0, 0, 0, 1), error)) << error;
  const PF_ParamDef& d = s.slot(44);
  EXPECT_EQ(d.u.fd.dephault, 32768);
  EXPECT_EQ(d.u.fd.valid_min, 0);
  EXPECT_EQ(d.u.fd.valid_max, 0);
  EXPECT_EQ(d.u.fd.slider_min, 0);
  EXPECT_EQ(d.u.fd.slider_max, 0);
}

// Every block of the bank in one kernel: names, ranges, defaults and choices reach the host's copy of each slot,
// the slots in use are shown and every other one hidden.
TEST_F(ParamsUI, EveryBlockIsNamedSetUpAndShown) {
  const std::string k = writeKernel(
      "Blocks",
      "  parameter bool2 flags <defaultValue: bool2(true, false);>;\n"
      "  parameter int count <minValue: -100000; maxValue: 9; defaultValue: 3;>;\n"
      "  parameter float3 scale <minValue: float3(0.0, 0.0, 0.0); maxValue: float3(2.0, 2.0, 2.0);"
      " defaultValue: float3(1.0, 1.0, 1.0);>;\n"
      "  parameter float gain <aeDisplayName: \"Gain level\"; displayName: \"unused\"; defaultValue: 0.25;"
      " minValue: -100000.0; maxValue: 100000.0;>;\n"
      "  parameter float2 centre <aeUIControl: \"aePoint\"; defaultValue: float2(100.0, 50.0);>;\n"
      "  parameter float3 tint <parameterType: \"colorRGB\"; defaultValue: float3(1.0, 0.5, 0.0);>;\n"
      "  parameter int mode <aeUIControl: \"aePopup\"; aePopupString: \"A|B|C\"; maxValue: 2; defaultValue: 1;>;\n"
      "  parameter float turn <aeUIControl: \"aeAngle\"; minValue: -180.0; maxValue: 180.0; defaultValue: 90.0;>;",
      "    dst = sampleNearest(src, outCoord());");
  EffectSession& s = session();
  std::string error;
  ASSERT_TRUE(s.start(k, EffectSession::Choose::ByMarker, flat(200, 100, 0, 0, 0, 1), error)) << error;
  EXPECT_EQ(s.effectName(), "TSY:Blocks");

  EXPECT_STREQ(s.slot(4).name, "flags[0]");
  EXPECT_STREQ(s.slot(5).name, "flags[1]");
  EXPECT_EQ(s.slot(4).u.bd.dephault, 1);
  EXPECT_EQ(s.slot(5).u.bd.dephault, 0);

  EXPECT_STREQ(s.slot(24).name, "mode");
  EXPECT_EQ(s.slot(24).u.pd.num_choices, 4);  // two bars give three items, but the maximum 2 asks for four
  ASSERT_NE(s.slot(24).u.pd.names, nullptr);
  EXPECT_STREQ(s.slot(24).u.pd.names, "A|B|C");

  EXPECT_STREQ(s.slot(34).name, "count");
  EXPECT_EQ(s.slot(34).u.sd.dephault, 3);
  EXPECT_EQ(s.slot(34).u.sd.valid_min, -100000);
  EXPECT_EQ(s.slot(34).u.sd.slider_min, -100000);
  EXPECT_EQ(s.slot(34).u.sd.valid_max, 9);
  EXPECT_EQ(s.slot(34).u.sd.slider_max, 9);

  for (int k = 0; k < 3; ++k) {
    const PF_ParamDef& d = s.slot(44 + k);
    EXPECT_EQ(std::string(d.name), "scale[" + std::to_string(k) + "]");
    EXPECT_EQ(d.u.fd.dephault, 65536);
    EXPECT_EQ(d.u.fd.valid_max, 2 * 65536);
    EXPECT_EQ(d.flags & PF_ParamFlag_START_COLLAPSED, PF_ParamFlag_START_COLLAPSED);
  }
  // The host's name wins over the display name; a float range is held to the slider's -32767 to 32767.
  EXPECT_STREQ(s.slot(47).name, "Gain level");
  EXPECT_EQ(s.slot(47).u.fd.valid_min, -32767 * 65536);
  EXPECT_EQ(s.slot(47).u.fd.valid_max, 32767 * 65536);
  EXPECT_EQ(s.slot(47).u.fd.dephault, 16384);

  EXPECT_STREQ(s.slot(94).name, "centre");
  EXPECT_EQ(s.slot(94).u.td.x_dephault, 50 * 65536);  // (100, 50) on a 200 x 100 layer
  EXPECT_EQ(s.slot(94).u.td.y_dephault, 50 * 65536);

  EXPECT_STREQ(s.slot(104).name, "turn");
  EXPECT_EQ(s.slot(104).u.ad.dephault, 90 * 65536);
  EXPECT_EQ(s.slot(104).u.ad.valid_min, -180 * 65536);
  EXPECT_EQ(s.slot(104).u.ad.valid_max, 180 * 65536);

  EXPECT_STREQ(s.slot(114).name, "tint");
  EXPECT_EQ(s.slot(114).u.cd.dephault.red, 255);
  EXPECT_EQ(s.slot(114).u.cd.dephault.green, 127);
  EXPECT_EQ(s.slot(114).u.cd.dephault.blue, 0);
  EXPECT_EQ(s.slot(114).u.cd.dephault.alpha, 0);

  expectShownOnly(s, {4, 5, 24, 34, 44, 45, 46, 47, 94, 104, 114});
  // The streams received the kernel's defaults in the host's units.
  EXPECT_EQ(s.effect()->params[94]->value.num[0], 100.0);
  EXPECT_EQ(s.effect()->params[94]->value.num[1], 50.0);
  EXPECT_EQ(s.effect()->params[114]->value.num[0], 1.0);  // alpha of an RGB colour
  EXPECT_EQ(s.effect()->params[114]->value.num[2], 0.5);
  EXPECT_EQ(s.effect()->params[34]->value.num[0], 3.0);
}

// A graph's second to fourth image nodes name the three layer slots; a fifth gets none.
TEST_F(ParamsUI, LayerSlotsTakeTheNamesOfTheGraphsFurtherImages) {
  const std::string g = writeGraph(
      "Layers",
      "  <inputImage type=\"image4\" name=\"source\" />\n"
      "  <inputImage type=\"image4\" name=\"matte\" />\n"
      "  <inputImage type=\"image4\" name=\"backdrop\" />\n"
      "  <inputImage type=\"image4\" name=\"grain\" />\n"
      "  <inputImage type=\"image4\" name=\"fifth\" />\n"
      "  <outputImage type=\"image4\" name=\"result\" />\n" +
          graphKernel("Copy", {"src"}, "dst = sampleNearest(src, outCoord());", "copy") +
          "  <connect fromImage=\"source\" toNode=\"copy\" toInput=\"src\" />\n"
          "  <connect fromNode=\"copy\" fromOutput=\"dst\" toImage=\"result\" />\n");
  EffectSession& s = session();
  std::string error;
  ASSERT_TRUE(s.start(g, EffectSession::Choose::ByMarker, flat(4, 4, 0, 0, 0, 1), error)) << error;
  EXPECT_EQ(s.effectName(), "TSY:Layers");
  EXPECT_STREQ(s.slot(1).name, "matte");
  EXPECT_STREQ(s.slot(2).name, "backdrop");
  EXPECT_STREQ(s.slot(3).name, "grain");
  EXPECT_EQ(host.params().updates(s.instance().effectRef), 3);
  expectShownOnly(s, {1, 2, 3});
}

// The host refuses the first slot update: the command returns that error, nothing more is sent to the host, no
// slot is hidden, and the next update does not try again.
TEST_F(ParamsUI, ARefusedSlotUpdateEndsTheMappingAndSkipsTheHiding) {
  const std::string k = writeKernel("Refused",
                                    "  parameter float amount <defaultValue: 0.5;>;\n"
                                    "  parameter float3 scale <defaultValue: float3(1.0);>;",
                                    "    dst = sampleNearest(src, outCoord()) * amount * scale.r;");
  host.params().failNthUpdate(1, PF_Err_OUT_OF_MEMORY);
  EffectSession& s = session();
  std::string error;
  EXPECT_FALSE(s.start(k, EffectSession::Choose::ByMarker, flat(4, 4, 0, 0, 0, 1), error));
  EXPECT_NE(error.find("code " + std::to_string(PF_Err_OUT_OF_MEMORY)), std::string::npos) << error;
  EXPECT_EQ(host.params().updates(s.instance().effectRef), 0);
  EXPECT_EQ(s.effectName(), "TSY:Refused");
  for (int i = 1; i < 124; ++i) EXPECT_FALSE(hidden(s, i)) << i;
  EXPECT_EQ(host.undoLog().depth(), 0);

  ASSERT_EQ(updateAgain(host, driver, s), PF_Err_NONE);
  EXPECT_EQ(host.params().updates(s.instance().effectRef), 0);
  for (int i = 1; i < 124; ++i) EXPECT_FALSE(hidden(s, i)) << i;
}


// Without the host's parameter-update suite the command ends with the host's code for it, and the next update
// maps the bank after all.
TEST_F(ParamsUI, AMissingParameterUpdateSuiteIsReportedAndTheMappingTriedAgain) {
  const std::string k = writeKernel("Amount", "  parameter float amount;", "    dst = sampleNearest(src, outCoord());");
  EffectSession& s = session();
  host.suites().withhold(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion1);
  std::string error;
  EXPECT_FALSE(s.start(k, EffectSession::Choose::ByMarker, flat(4, 4, 0, 0, 0, 1), error));
  EXPECT_EQ(error, "the parameters-UI update failed with code 516");
  EXPECT_EQ(host.undoLog().depth(), 0);
  host.suites().withhold(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion1, false);
  ASSERT_EQ(updateAgain(host, driver, s), PF_Err_NONE);
  EXPECT_STREQ(s.slot(44).name, "amount");
  EXPECT_FALSE(hidden(s, 44));
  EXPECT_TRUE(hidden(s, 45));
}

// A suite that cannot be had ends the command at once; no undo group may stay open behind it.
TEST_F(ParamsUI, AMissingInterfaceSuiteLeavesNoUndoGroupOpen) {
  const std::string k = writeFile("missing.pbk", "");
  std::remove(k.c_str());
  EffectSession& s = session();
  std::string error;
  EXPECT_FALSE(s.start(k, EffectSession::Choose::ByMarker, flat(4, 4, 0, 0, 0, 1), error));
  // A file chosen in the options dialog makes the next update rename and hide again.
  host.scripts().openDialogAnswers.push_back(
      writeKernel("Amount", "  parameter float amount;", "    dst = sampleNearest(src, outCoord());"));
  ASSERT_EQ(driver.doDialog(s.instance()), PF_Err_NONE);
  const size_t events = host.undoLog().events().size();
  host.suites().withhold(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
  EXPECT_EQ(updateAgain(host, driver, s), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host.undoLog().depth(), 0);
  EXPECT_EQ(host.undoLog().events().size(), events + 2) << "the renaming's group, opened and closed";
  host.suites().withhold(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1, false);
}

// Hiding fetches the effect before it opens its undo group, so a missing suite opens none.
class Hiding : public ProjectFixture {};

TEST_F(Hiding, FetchesTheEffectBeforeOpeningItsUndoGroup) {
  host.suites().withhold(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
  EXPECT_THROW(HideUnusedParams(&in_data, nullptr), int);
  EXPECT_TRUE(host.undoLog().events().empty());
  host.suites().withhold(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1, false);
  EXPECT_EQ(HideUnusedParams(&in_data, nullptr), PF_Err_NONE);
  EXPECT_EQ(host.undoLog().events(), (std::vector<std::string>{"start \"\"", "end"}));
}

}  // namespace
