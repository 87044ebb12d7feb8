// About and the export of the error log, through the real plug-in with scripted answers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "DriverFixture.h"
#include "GlobalData.h"

namespace {

using Dialogs = DriverFixture;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const tsyhost::ScriptEngine::Call* lastCall(tsyhost::SimHost& host, const std::string& fn) {
  const tsyhost::ScriptEngine::Call* found = nullptr;
  for (const auto& c : host.scripts().calls())
    if (c.function == fn) found = &c;
  return found;
}

// The log lives in host memory, so the test writes it inside a call context of its own.
void setLog(tsyhost::SimHost& host, GlobalData& g, const char* text) {
  PF_InData in = host.makeInData();
  aeLibInit context(PF_Cmd_ABOUT, 0, &in);
  g.errorLog = text;
}

TEST_F(Dialogs, AboutShowsThreeLinesThenThatThereIsNoLog) {
  ASSERT_EQ(driver.about(), PF_Err_NONE);
  const auto& draws = host.infoPanel().draws();
  ASSERT_EQ(draws.size(), 2u);
  ASSERT_EQ(draws[0].lines.size(), 3u);
  GlobalData* g = GlobalData::fromHandle(driver.globalData());
  ASSERT_NE(g, nullptr);
  auto text = [](const unsigned char* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); };
  EXPECT_EQ(*draws[0].lines[0], "OpenGL vendor  : " + text(g->glVendor));
  EXPECT_EQ(*draws[0].lines[1], "OpenGL version : " + text(g->glVersion));
  EXPECT_EQ(*draws[0].lines[2], "GLSL   version : " + text(g->glslVersion));
  ASSERT_EQ(draws[1].lines.size(), 3u);
  ASSERT_TRUE(draws[1].lines[0] && draws[1].lines[1] && draws[1].lines[2]);
  EXPECT_EQ(*draws[1].lines[0], text(g->glVersion));
  EXPECT_EQ(*draws[1].lines[2], "No error log");
  EXPECT_TRUE(host.scripts().calls().empty());
}

TEST_F(Dialogs, DecliningTheExportKeepsTheLog) {
  GlobalData* g = GlobalData::fromHandle(driver.globalData());
  setLog(host, *g, "shader a failed\n");
  host.scripts().confirmAnswers.push_back(false);
  ASSERT_EQ(driver.about(), PF_Err_NONE);
  const auto* confirm = lastCall(host, "confirm");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->args[0], "Tessaly has error log.\nDo you export this?");
  EXPECT_EQ(lastCall(host, "Folder.selectDialog"), nullptr);
  EXPECT_EQ(std::string(g->errorLog.c_str()), "shader a failed\n");
}

TEST_F(Dialogs, TheLogIsExportedOnceAndKeptWhenTheExportFails) {
  GlobalData* g = GlobalData::fromHandle(driver.globalData());
  setLog(host, *g, "shader a failed\n");

  host.scripts().confirmAnswers.push_back(true);
  host.scripts().selectDialogAnswers.push_back(std::string("/nonexistent/folder"));
  ASSERT_EQ(driver.about(), PF_Err_NONE);
  EXPECT_EQ(lastCall(host, "alert")->args[0], "Log file has failed to export.\nTry other folder.");
  EXPECT_EQ(std::string(g->errorLog.c_str()), "shader a failed\n");

  const std::string folder = std::string(TSY_BINARY_DIR) + "/dialogs_export";
  mkdir(folder.c_str(), 0755);
  const std::string file = folder + "/Tessaly_error_log.txt";
  std::remove(file.c_str());
  host.scripts().confirmAnswers.push_back(true);
  host.scripts().selectDialogAnswers.push_back(folder);
  ASSERT_EQ(driver.about(), PF_Err_NONE);
  auto text = [](const unsigned char* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("-"); };
  EXPECT_EQ(readAll(file), "Linux64bit\nvendor : " + text(g->glVendor) + "\nversion : " + text(g->glVersion) +
                               "\nglsl : " + text(g->glslVersion) + "\nshader a failed\n");
  EXPECT_EQ(lastCall(host, "alert")->args[1], "Log file has exported ");
  EXPECT_TRUE(g->errorLog.empty());

  // A second export finds nothing to export.
  host.infoPanel().clear();
  ASSERT_EQ(driver.about(), PF_Err_NONE);
  EXPECT_EQ(*host.infoPanel().draws().back().lines[2], "No error log");
  std::remove(file.c_str());
  rmdir(folder.c_str());
}

TEST_F(Dialogs, ClassicRenderDoesNothing) { EXPECT_EQ(driver.run(PF_Cmd_RENDER), PF_Err_NONE); }

}  // namespace
