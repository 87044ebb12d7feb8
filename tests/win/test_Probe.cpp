// The 64-bit shader probe, TessalyProbe.exe beside Tessaly.aex: its channel, its job and its context of the plug-in's
// own kind on Windows. Asked directly, it passes a good pair and brings back the driver's log of one the driver
// refuses; through the plug-in, a good kernel renders after the probe passed it, and one the driver refuses is
// reported with the log the probe brought back, the host's context never having compiled it.
#include <filesystem>
#include <string>

#include "GlobalData.h"
#include "PluginHostFixture.h"
#include "PluginLibrary.h"
#include "ShaderProbe.h"

namespace {

namespace fs = std::filesystem;
using tsyhost::Depth;

std::string probeProgram() {
  return (fs::u8path(tsyhost::PluginLibrary::defaultPath()).parent_path() / "TessalyProbe.exe").u8string();
}

const char kVertex[] = "void main() { gl_Position = ftransform(); }\n";

TEST(Probe, ThePairsItPassesAndTheDriversRefusalComeBack) {
  probe::ShaderProbe p(probeProgram());
  p.start();
  double spent = 0;
  const ProbeVerdict good =
      p.ask(kVertex, "uniform sampler2D src;\nvoid main() { gl_FragColor = texture2D(src, vec2(0.5)); }\n", 20, spent);
  EXPECT_EQ(good.kind, ProbeVerdict::Compile) << good.cause;
  EXPECT_TRUE(p.available()) << p.takeNote();
  const ProbeVerdict refused = p.ask(kVertex, "void main() { gl_FragColor = vec4(undeclaredName); }\n", 20, spent);
  ASSERT_EQ(refused.kind, ProbeVerdict::Refused) << refused.cause;
  EXPECT_FALSE(refused.fragmentOk);
  EXPECT_NE(refused.fragmentLog.find("undeclaredName"), std::string::npos) << refused.fragmentLog;
  EXPECT_EQ(p.asked(), 2u);
  EXPECT_NE(p.processId(), 0);
}

// The plug-in set up in the simulated host, and its shader probe as the DLL holds it.
class ProbedPlugin : public plugin_host::PluginHostPaths {
 protected:
  plugin_host::Instance& apply(const std::string& name, const std::string& body) {
    const fs::path file = folder / (name + ".pbk");
    plugin_host::writeFile(file, plugin_host::kernel(name, body));
    return PluginHostPaths::apply(file, 2, 2);
  }
  probe::ShaderProbe& probe() { return GlobalData::fromHandle(driver.globalData())->shaderProbe; }
};

TEST_F(ProbedPlugin, AGoodKernelRendersAfterTheProbePassedIt) {
  plugin_host::Instance& i = apply("Quarter", "    dst = pixel4(0.25, 0.5, 0.75, 1.0);");
  EXPECT_EQ(probe().asked(), 1u);
  EXPECT_TRUE(probe().available());
  PF_EffectWorld* in = host.worlds().create(2, 2, Depth::Float32);
  PF_EffectWorld* out = host.worlds().create(2, 2, Depth::Float32);
  tsyhost::SmartRenderCall call(in, out);
  ASSERT_EQ(driver.smartRender(i, call), PF_Err_NONE);
  const tsyhost::Pixel p = tsyhost::Worlds::get(*out, Depth::Float32, 1, 1);
  EXPECT_FLOAT_EQ(p.r, 0.25f);
  EXPECT_FLOAT_EQ(p.g, 0.5f);
  EXPECT_FLOAT_EQ(p.b, 0.75f);
  EXPECT_FLOAT_EQ(p.a, 1.0f);
}

TEST_F(ProbedPlugin, AKernelTheDriverRefusesIsReportedWithTheProbesLog) {
  apply("Refused", "    dst = pixel4(undeclaredThing);");
  EXPECT_EQ(probe().asked(), 1u);
  const std::string log = GlobalData::fromHandle(driver.globalData())->errorLog.c_str();
  EXPECT_EQ(log.rfind("Refused(v)\n", 0), 0u) << log;
  EXPECT_NE(log.find("undeclaredThing"), std::string::npos) << log;
  EXPECT_NE(log.find("\n\nRefused(f)\n"), std::string::npos) << log;
}

}  // namespace
