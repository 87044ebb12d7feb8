// The plug-in DLL driven like the host drives it, on the paths only Windows takes: kernel files in folders whose
// names are outside ASCII (read through the wide-character calls, which the ANSI ones cannot reach), a frame
// rendered by smart render in the plug-in's WGL context, the error log exported with the Windows header, and a
// moved file found again under the root folder through the Windows folder listing.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PluginDriver.h"
#include "Project.h"
#include "SimHost.h"
#include "SmartRenderCall.h"
#include "TempFolder.h"
#include "Worlds.h"

namespace {

namespace fs = std::filesystem;
using tsyhost::Depth;
using Instance = tsyhost::PluginDriver::Instance;

std::string utf8(const fs::path& p) {
  const auto u = p.u8string();
  return std::string(u.begin(), u.end());
}

std::u16string utf16(const fs::path& p) {
  const std::wstring w = p.wstring();
  return std::u16string(w.begin(), w.end());
}

// Files are written and read by their wide names, as nothing else reaches them.
void writeFile(const fs::path& p, const std::string& bytes) {
  FILE* f = _wfopen(p.wstring().c_str(), L"wb");
  ASSERT_NE(f, nullptr) << utf8(p);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string readFile(const fs::path& p) {
  std::string bytes;
  FILE* f = _wfopen(p.wstring().c_str(), L"rb");
  if (!f) return bytes;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

std::string kernel(const std::string& name, const std::string& body) {
  return "<languageVersion : 1.0;>\nkernel " + name +
         "\n<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; version : 1;>\n{\n  input image4 src;\n"
         "  output pixel4 dst;\n  parameter float amount <minValue: 0.0; maxValue: 1.0; defaultValue: 0.5;>;\n"
         "  void evaluatePixel()\n  {\n" +
         body + "\n  }\n}\n";
}

class PluginHostPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.loaded()) << driver.loadError();
    ASSERT_TRUE(temp.made());
    folder = fs::path(temp.path()) / fs::u8path("K\xc3\xa9rnels \xe6\x97\xa5\xe6\x9c\xac");
    fs::create_directories(folder);
    PF_Err err = driver.globalSetup();
    ASSERT_EQ(err, PF_Err_NONE);
  }
  void TearDown() override {
    for (Instance& i : instances) EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
    if (driver.globalData()) {
      EXPECT_EQ(driver.globalSetdown(), PF_Err_NONE);
    }
    for (const std::string& f : driver.faults()) ADD_FAILURE() << f;
    EXPECT_EQ(host.ledgerReport(), "");
  }

  // The effect applied to a layer of w x h pixels whose first marker names `file`, set up as the host does.
  Instance& apply(const fs::path& file, A_long w, A_long h) {
    tsyhost::Project& project = host.project();
    tsyhost::Item& source = project.addFootage("input", w, h);
    tsyhost::Comp& comp = project.addComp("comp", w, h);
    tsyhost::Layer& layer = project.addLayer(comp, &source, "input");
    project.addMarker(layer, 0, utf16(file));
    tsyhost::PluginDriver::Frame frame;
    frame.width = w;
    frame.height = h;
    driver.setFrame(frame);
    host.params().clear();
    EXPECT_EQ(driver.paramsSetup(), PF_Err_NONE);
    std::vector<PF_ParamDef> defs;
    for (int i = 0; i < host.params().count(); ++i) defs.push_back(host.params().added(i));
    tsyhost::InstalledEffect& installed = project.installEffect("Tessaly", "TSY Tessaly", defs);
    effect = &project.applyEffect(layer, installed);
    instances.emplace_back();
    Instance& i = instances.back();
    i.effectRef = tsyhost::Project::effectRef(*effect);
    EXPECT_EQ(driver.sequenceSetup(i), PF_Err_NONE);
    std::vector<PF_ParamDef> current;
    std::vector<PF_ParamDef*> ptrs;
    for (int k = 0; k < host.params().count(); ++k) current.push_back(host.params().of(i.effectRef, k));
    for (PF_ParamDef& d : current) ptrs.push_back(&d);
    EXPECT_EQ(driver.run(PF_Cmd_UPDATE_PARAMS_UI, &i, ptrs.data()), PF_Err_NONE);
    return i;
  }
  std::string effectName() const {
    std::string s;
    for (char16_t c : effect->group->name) s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
  }

  tsyhost::SimHost host;
  tsyhost::PluginDriver driver{host};
  tsyhost::TempFolder temp{"tsy-win-"};
  fs::path folder;
  std::vector<Instance> instances;
  tsyhost::Effect* effect = nullptr;
};

TEST_F(PluginHostPaths, AKernelUnderAWideNameRendersAFrameThroughSmartRender) {
  const fs::path file = folder / "Dim.pbk";
  writeFile(file, kernel("Dim", "    pixel4 p = sampleNearest(src, outCoord());\n    dst = pixel4(p.rgb * amount, p.a);"));
  Instance& i = apply(file, 4, 3);
  ASSERT_EQ(effectName(), "TSY:Dim");

  for (Depth depth : {Depth::Bits8, Depth::Float32}) {
    SCOPED_TRACE(static_cast<int>(depth));
    PF_EffectWorld* in = host.worlds().create(4, 3, depth);
    PF_EffectWorld* out = host.worlds().create(4, 3, depth);
    for (A_long y = 0; y < 3; ++y)
      for (A_long x = 0; x < 4; ++x)
        tsyhost::Worlds::set(*in, depth, x, y, tsyhost::Pixel{1.0f, 0.8f, 0.4f, 0.2f * static_cast<float>(x)});
    tsyhost::SmartRenderCall call(in, out);
    ASSERT_EQ(driver.smartRender(i, call), PF_Err_NONE);
    const float step = depth == Depth::Bits8 ? 1.0f / 255 : 1e-6f;
    for (A_long y = 0; y < 3; ++y)
      for (A_long x = 0; x < 4; ++x) {
        const tsyhost::Pixel p = tsyhost::Worlds::get(*out, depth, x, y);
        EXPECT_NEAR(p.a, 1.0f, step) << x << "," << y;
        EXPECT_NEAR(p.r, 0.4f, step) << x << "," << y;
        EXPECT_NEAR(p.g, 0.2f, step) << x << "," << y;
        EXPECT_NEAR(p.b, 0.1f * static_cast<float>(x), step) << x << "," << y;
      }
  }
}

TEST_F(PluginHostPaths, TheErrorLogIsExportedUnderAWideNameWithTheWindowsHeader) {
  const fs::path file = folder / "Broken.pbk";
  writeFile(file, kernel("Broken", "    dst = undefinedThing(src);"));
  apply(file, 2, 2);
  const fs::path logs = folder / fs::u8path("journ\xc3\xa9" "aux");
  fs::create_directories(logs);
  host.scripts().confirmAnswers.push_back(true);
  host.scripts().selectDialogAnswers.push_back(utf8(logs));
  ASSERT_EQ(driver.about(), PF_Err_NONE);
  host.scripts().acknowledgeFailures();
  const std::string text = readFile(logs / "Tessaly_error_log.txt");
  EXPECT_EQ(text.rfind("Win64bit\nvendor : ", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("\nBroken(v)\n"), std::string::npos) << text.substr(0, 400);
  EXPECT_EQ(text.find('\r'), std::string::npos) << "lines end with a line feed alone";
}

// The export puts a new file in place of an earlier log, and refuses a name that a folder holds, keeping the log.
TEST_F(PluginHostPaths, TheErrorLogReplacesAnEarlierLogAndLeavesAFolderAtItsName) {
  const fs::path file = folder / "Broken.pbk";
  writeFile(file, kernel("Broken", "    dst = undefinedThing(src);"));
  apply(file, 2, 2);
  const fs::path logs = folder / fs::u8path("journ\xc3\xa9" "aux");
  const fs::path name = logs / "Tessaly_error_log.txt";
  fs::create_directories(name);
  auto exportTo = [&] {
    host.scripts().confirmAnswers.push_back(true);
    host.scripts().selectDialogAnswers.push_back(utf8(logs));
    ASSERT_EQ(driver.about(), PF_Err_NONE);
    host.scripts().acknowledgeFailures();
  };
  auto lastAlert = [&] {
    std::string text;
    for (const auto& c : host.scripts().calls())
      if (c.function == "alert") text = c.args[0];
    return text;
  };
  exportTo();
  EXPECT_EQ(lastAlert(), "Log file has failed to export.\nTry other folder.");
  EXPECT_TRUE(fs::is_directory(name)) << "the folder at the name stays";

  fs::remove(name);
  writeFile(name, "an earlier log");
  exportTo();
  EXPECT_EQ(lastAlert().rfind("The log file Tessaly_error_log.txt has been exported.", 0), 0u) << lastAlert();
  const std::string text = readFile(name);
  EXPECT_EQ(text.rfind("Win64bit\nvendor : ", 0), 0u) << text.substr(0, 200);
  EXPECT_EQ(std::distance(fs::directory_iterator(logs), fs::directory_iterator()), 1) << "nothing else is left";
}

TEST_F(PluginHostPaths, AMovedFileIsFoundUnderARootFolderWithAWideName) {
  const fs::path moved = folder / "sub" / "Moved.pbk";
  fs::create_directories(moved.parent_path());
  writeFile(moved, kernel("Moved", "    dst = sampleNearest(src, outCoord());"));
  host.settings().setString("Settings_nv_TSY_Portico", "rootFolder", utf8(folder));
  const std::string saved = "C:\\gone\\Moved.pbk";
  instances.emplace_back();
  Instance& i = instances.back();
  const std::string record = std::string("\1\0\0\0\0\0\0\0", 8) + saved + '\0';
  i.sequence = host.handles().newHandle(record.size());
  std::memcpy(host.handles().lock(i.sequence), record.data(), record.size());
  host.handles().unlock(i.sequence);
  ASSERT_EQ(driver.sequenceResetup(i), PF_Err_NONE);
  ASSERT_EQ(driver.sequenceFlatten(i), PF_Err_NONE);
  const std::string flat(static_cast<const char*>(host.handles().lock(i.sequence)), host.handles().size(i.sequence));
  host.handles().unlock(i.sequence);
  ASSERT_GE(flat.size(), 9u);
  EXPECT_EQ(flat.substr(8, flat.size() - 9), utf8(folder) + "\\sub\\Moved.pbk");
}

}  // namespace
