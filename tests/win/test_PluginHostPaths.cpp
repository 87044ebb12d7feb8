// The plug-in DLL driven like the host drives it, on the paths only Windows takes: kernel files in folders whose
// names are outside ASCII (read through the wide-character calls, which the ANSI ones cannot reach), a frame
// rendered by smart render in the plug-in's WGL context, the error log exported with the Windows header, and a
// moved file found again under the root folder through the Windows folder listing.
#include "PluginHostFixture.h"

namespace {

using namespace plugin_host;

TEST_F(PluginHostPaths, AKernelUnderAWideNameRendersAFrameThroughSmartRender) {
  const fs::path file = folder / "Dim.pbk";
  writeFile(file,
            kernel("Dim", "    pixel4 p = sampleNearest(src, outCoord());\n    dst = pixel4(p.rgb * amount, p.a);"));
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
  const fs::path logs = folder / fs::u8path(
                                     "journ\xc3\xa9"
                                     "aux");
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
