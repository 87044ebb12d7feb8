// Frames rendered through the plug-in in the simulated host, with pixels compared against values worked out by
// hand. Float output gives the kernel's numbers exactly; 8 and 16 bits are compared within one step.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "Worlds.h"

namespace {

using tsyhost::Depth;
using tsyhost::EffectSession;
using tsyhost::Image;

struct DepthCase {
  Depth depth;
  float step;  // one step of the channel: the comparison's tolerance
};
// Each depth's tolerance is one step of its channel: 8-bit channels step by 1/255, the host's
// 16-bit channels run from 0 to 32768, and float leaves room only for rounding.
const DepthCase kDepths[] = {{Depth::Bits8, 1.0f / 255}, {Depth::Bits16, 1.0f / 32768}, {Depth::Float32, 1e-6f}};

using Render = SessionFixture;

TEST_F(Render, KernelDefaultsReachThePixelsAtEveryDepth) {
  // Amount defaults to 0.5. On the flat input (0.8, 0.4, 0.25, 1) that gives red 0.8 × 0.5 = 0.4,
  // green unchanged at 0.4, blue 1 − 0.25 = 0.75, and alpha 1.
  const std::string k = writeKernel("Scale", "  parameter float amount <minValue: 0.0; maxValue: 1.0; defaultValue: 0.5;>;",
                                    "    pixel4 p = sampleNearest(src, outCoord());\n"
                                    "    dst = pixel4(p.r * amount, p.g, 1.0 - p.b, p.a);");
  for (const DepthCase& c : kDepths) {
    // The depth is traced as a number, so a failure names the depth it came from.
    SCOPED_TRACE(static_cast<int>(c.depth));
    EffectSession& s = session(c.depth);
    std::string error;
    ASSERT_TRUE(s.start(k, EffectSession::Choose::ByMarker, flat(8, 6, 0.8f, 0.4f, 0.25f, 1.0f), error)) << error;
    // The one parameter's mapping is checked before any pixel is read, so a misplaced slot is
    // reported on its own and not as wrong colours.
    expectSlots(s, {{"amount", 44, 1}});
    Image out;
    ASSERT_TRUE(s.render(0, out, error)) << error;
    // The input is one colour, so any pixel would do; (3, 2) lies inside the 8×6 frame.
    const float* p = out.at(3, 2);
    EXPECT_NEAR(p[0], 0.4f, c.step);
    EXPECT_NEAR(p[1], 0.4f, c.step);
    EXPECT_NEAR(p[2], 0.75f, c.step);
    EXPECT_NEAR(p[3], 1.0f, c.step);
    s.finish();
  }
}

// Each output channel reads one parameter type, so a type converted wrongly shows up in its own
// channel.
TEST_F(Render, SlotValuesArriveConvertedAsTheKernelDeclaresThem) {
  const std::string k = writeKernel(
      "Probe",
      "  parameter int mode <minValue: 0; maxValue: 3; defaultValue: 2; aeUIControl: \"aePopup\";"
      " aePopupString: \"a|b|c|d\";>;\n"
      "  parameter float2 centre <defaultValue: float2(10.0, 20.0); aeUIControl: \"aePoint\";>;\n"
      "  parameter float4 tint <defaultValue: float4(1.0, 0.5, 0.2, 1.0); aeUIControl: \"aeColor\";>;\n"
      "  parameter bool flag <defaultValue: true;>;",
      "    dst = pixel4(float(mode), centre.x / 100.0 + centre.y / 10000.0, tint.g, flag ? 1.0 : 0.0);");
  EffectSession& s = session(Depth::Float32);
  std::string error;
  ASSERT_TRUE(s.start(k, EffectSession::Choose::ByMarker, flat(4, 4, 0, 0, 0, 1), error)) << error;
  // This is checked before rendering so that a missing or misplaced slot fails here, not as a
  // wrong pixel.
  expectSlots(s, {{"mode", 24, 1}, {"centre", 94, 1}, {"tint", 114, 1}, {"flag", 4, 1}});
  Image out;
  ASSERT_TRUE(s.render(0, out, error)) << error;
  // Defaults: the popup starts at the kernel's own default; the colour stream holds 0.5, which the host hands
  // out as the nearest 8-bit value, 128.
  EXPECT_FLOAT_EQ(out.at(1, 1)[0], 2.0f);
  // The centre default (10, 20) gives 10/100 + 20/10000 = 0.1 + 0.002.
  EXPECT_NEAR(out.at(1, 1)[1], 0.1f + 0.002f, 1e-5f);
  EXPECT_NEAR(out.at(1, 1)[2], 128.0f / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(out.at(1, 1)[3], 1.0f);

  // Values are given as text, with one number per component separated by commas.
  ASSERT_TRUE(s.setParameter("mode", "1", error)) << error;
  ASSERT_TRUE(s.setParameter("centre", "100,50", error)) << error;
  ASSERT_TRUE(s.setParameter("tint", "1,0.2,0,1", error)) << error;
  ASSERT_TRUE(s.setParameter("flag", "false", error)) << error;
  tsyhost::PluginDriver::Frame f = driver.frame();
  // Halving the frame's resolution changes the point the kernel receives. The check below expects
  // 200/100 + 100/10000 = 2.01.
  f.downsampleX = f.downsampleY = PF_RationalScale{1, 2};
  driver.setFrame(f);
  ASSERT_TRUE(s.render(0, out, error)) << error;
  EXPECT_FLOAT_EQ(out.at(0, 0)[0], 1.0f);
  EXPECT_NEAR(out.at(0, 0)[1], 2.0f + 0.01f, 1e-5f);  // (100, 50) at half resolution is (200, 100)
  // The tint's green of 0.2 arrives as the 8-bit value 0.2 × 255 = 51.
  EXPECT_NEAR(out.at(0, 0)[2], 51.0f / 255.0f, 1e-6f);
  // The flag is now false, so alpha is 0.
  EXPECT_FLOAT_EQ(out.at(0, 0)[3], 0.0f);
}

// The three layer parameters feed the graph's second to fourth image nodes in a frame, each with its own pixels;
// a layer parameter left empty reads transparent black. Every picture is a different grey, and the kernel takes
// one channel from each, so a layer reaching the wrong node shows.
TEST_F(Render, LayerParametersFeedTheGraphsFurtherImages) {
  // The graph has four image inputs. Each is wired to its own input of the single gather node,
  // whose output is the result.
  const std::string g = writeGraph(
      "Layered",
      "  <inputImage type=\"image4\" name=\"source\" />\n"
      "  <inputImage type=\"image4\" name=\"one\" />\n"
      "  <inputImage type=\"image4\" name=\"two\" />\n"
      "  <inputImage type=\"image4\" name=\"three\" />\n"
      "  <outputImage type=\"image4\" name=\"result\" />\n" +
          graphKernel("Gather", {"src", "a", "b", "c"},
                      "dst = pixel4(sampleNearest(src, outCoord()).r, sampleNearest(a, outCoord()).g,"
                      " sampleNearest(b, outCoord()).b, sampleNearest(c, outCoord()).a);",
                      "gather") +
          "  <connect fromImage=\"source\" toNode=\"gather\" toInput=\"src\" />\n"
          "  <connect fromImage=\"one\" toNode=\"gather\" toInput=\"a\" />\n"
          "  <connect fromImage=\"two\" toNode=\"gather\" toInput=\"b\" />\n"
          "  <connect fromImage=\"three\" toNode=\"gather\" toInput=\"c\" />\n"
          "  <connect fromNode=\"gather\" fromOutput=\"dst\" toImage=\"result\" />\n");
  for (const DepthCase& c : kDepths) {
    SCOPED_TRACE(static_cast<int>(c.depth));
    // Each depth runs twice: once with all three layers set, and once with the third layer left
    // empty.
    for (bool third : {true, false}) {
      SCOPED_TRACE(third ? "three layers" : "the third layer empty");
      EffectSession& s = session(c.depth);
      std::string error;
      // The source is a 0.8 grey, and the layers are 0.2, 0.4 and 0.6. Gather takes red from the
      // source, green from layer one, blue from layer two and alpha from layer three.
      ASSERT_TRUE(s.start(g, EffectSession::Choose::ByMarker, flat(4, 3, 0.8f, 0.8f, 0.8f, 0.8f), error)) << error;
      ASSERT_TRUE(s.setLayer(1, flat(4, 3, 0.2f, 0.2f, 0.2f, 0.2f), error)) << error;
      ASSERT_TRUE(s.setLayer(2, flat(4, 3, 0.4f, 0.4f, 0.4f, 0.4f), error)) << error;
      if (third) {
        ASSERT_TRUE(s.setLayer(3, flat(4, 3, 0.6f, 0.6f, 0.6f, 0.6f), error)) << error;
      }
      Image out;
      ASSERT_TRUE(s.render(0, out, error)) << error;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
          const float* p = out.at(x, y);
          EXPECT_NEAR(p[0], 0.8f, c.step) << x << "," << y;
          EXPECT_NEAR(p[1], 0.2f, c.step) << x << "," << y;
          EXPECT_NEAR(p[2], 0.4f, c.step) << x << "," << y;
          // When the third layer is empty it reads transparent black, so alpha falls to 0.
          EXPECT_NEAR(p[3], third ? 0.6f : 0.0f, c.step) << x << "," << y;
        }
      s.finish();
    }
  }
}

TEST_F(Render, UnknownParametersAndBadValuesAreRefused) {
  const std::string k = writeKernel("One", "  parameter float amount <defaultValue: 0.5;>;",
                                    "    dst = sampleNearest(src, outCoord());");
  EffectSession& s = session();
  std::string error;
  ASSERT_TRUE(s.start(k, EffectSession::Choose::ByMarker, flat(2, 2, 0, 0, 0, 1), error)) << error;
  // An unknown parameter name is refused, and the error text must contain that name.
  EXPECT_FALSE(s.setParameter("nothing", "1", error));
  EXPECT_NE(error.find("nothing"), std::string::npos);
  // The value must parse as a number.
  EXPECT_FALSE(s.setParameter("amount", "x", error));
  // Two components are given for a one-component float, so the value is refused.
  EXPECT_FALSE(s.setParameter("amount", "1,2", error));
}

TEST_F(Render, AKernelThatDoesNotCompileIsReportedAndRendersNothing) {
  const std::string k = writeKernel("Broken", "", "    dst = undefinedThing(src);");
  EffectSession& s = session();
  std::string error;
  // The start result is not checked, because a kernel that fails to compile is expected to fail
  // here.
  s.start(k, EffectSession::Choose::ByMarker, flat(2, 2, 0.5f, 0.5f, 0.5f, 1), error);
  // The compile failure must reach the user as a drawing in the host's info panel.
  EXPECT_FALSE(host.infoPanel().draws().empty());
  Image out;
  // Rendering still succeeds, but the output is transparent black even though the input is a 0.5
  // grey.
  ASSERT_TRUE(s.render(0, out, error)) << error;
  EXPECT_EQ(out.at(1, 1)[0], 0.0f);
  EXPECT_EQ(out.at(1, 1)[3], 0.0f);
}

TEST_F(Render, FramesReuseOneOutputBufferAndOverwriteIt) {
  const std::string k = writeKernel("Scale", "  parameter float amount <defaultValue: 0.5;>;",
                                    "    dst = sampleNearest(src, outCoord()) * amount;");
  EffectSession& s = session(Depth::Bits16);
  std::string error;
  // The first frame renders 0.5 × 0.5 = 0.25 in every channel, including alpha.
  ASSERT_TRUE(s.start(k, EffectSession::Choose::ByMarker, flat(3, 2, 0.5f, 0.5f, 0.5f, 1), error)) << error;
  Image out;
  ASSERT_TRUE(s.render(0, out, error)) << error;
  // The output world's address is kept so the next frame can be checked against it.
  PF_EffectWorld* world = s.outputWorld();
  ASSERT_NE(world, nullptr);
  ASSERT_TRUE(s.setParameter("amount", "1", error)) << error;
  ASSERT_TRUE(s.render(1, out, error)) << error;
  // The second frame must be written into the same world.
  EXPECT_EQ(s.outputWorld(), world);
  // With amount 1 the output is 0.5. A value of 0.25 left over from the first frame would fail
  // here.
  EXPECT_NEAR(out.at(2, 1)[0], 0.5f, 1.0f / 32768);
  // Alpha is scaled by amount as well, so it goes from 0.5 in the first frame to 1 in the second.
  EXPECT_NEAR(out.at(2, 1)[3], 1.0f, 1.0f / 32768);
}

}  // namespace

namespace {

// Returns the most recent recorded script call to the given function, or null if there was none.
// The pointer refers into the host's own record of calls.
const tsyhost::ScriptEngine::Call* lastScriptCall(tsyhost::SimHost& host, const std::string& fn) {
  const tsyhost::ScriptEngine::Call* found = nullptr;
  for (const auto& c : host.scripts().calls())
    if (c.function == fn) found = &c;
  return found;
}

TEST_F(Render, AFileChosenInTheOptionsDialogLoadsWithItsDefaultsAndThenShowsItsDescription) {
  const std::string k = writeKernel("Picked", "  parameter float amount <defaultValue: 0.75;>;",
                                    "    dst = pixel4(amount, 0.0, 0.0, 1.0);");
  EffectSession& s = session();
  std::string error;
  // With ByDialog, the file is chosen through the scripted open dialog instead of a marker.
  ASSERT_TRUE(s.start(k, EffectSession::Choose::ByDialog, flat(2, 2, 0, 0, 0, 1), error)) << error;
  const auto* open = lastScriptCall(host, "File.openDialog");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->args[0], "Select Pixel Bender file");
  // The effect's name is "TSY:" followed by the loaded kernel's name.
  EXPECT_EQ(s.effectName(), "TSY:Picked");
  // The slot holds the kernel's declared default of 0.75 straight after loading.
  EXPECT_EQ(s.effect()->params[44]->value.num[0], 0.75);
  Image out;
  ASSERT_TRUE(s.render(0, out, error)) << error;
  EXPECT_FLOAT_EQ(out.at(0, 0)[0], 0.75f);

  // Once a valid file is loaded the button only informs.
  ASSERT_EQ(driver.doDialog(s.instance()), PF_Err_NONE);
  // Once a valid file is loaded, the options button shows an alert built from the kernel's
  // metadata and description. It does not open a new file dialog.
  const auto* alert = lastScriptCall(host, "alert");
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->args[0], "Pixel Bender Kernel : Picked\nversion : 1\nVendor : Tessaly\n\na test kernel");
  EXPECT_EQ(alert->args[1], "Pixel Bender Information");
}

TEST_F(Render, ACancelledChoiceLeavesTheInstanceWithoutAFile) {
  const std::string k = writeKernel("Never", "", "    dst = sampleNearest(src, outCoord());");
  // A null answer makes the simulated open dialog act as if the user cancelled it.
  host.scripts().openDialogAnswers.push_back(std::nullopt);
  EffectSession& s = session();
  std::string error;
  // When no file is chosen, start reports failure.
  EXPECT_FALSE(s.start(k, EffectSession::Choose::ByDialog, flat(2, 2, 0, 0, 0, 1), error));
  // The effect falls back to the placeholder name used when an instance has no valid file.
  EXPECT_EQ(s.effectName(), "TSY:(Invalid PB)");
}

}  // namespace
