// About and the export of the error log, through the real plug-in with scripted answers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "DriverFixture.h"
#include "GlobalData.h"
#include "SequenceData.h"
#include "TempFolder.h"

namespace {

using Dialogs = DriverFixture;

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A path that cannot be opened gives an empty string, because
// streaming a closed buffer extracts nothing.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates or truncates the file. The temporary stream is flushed and closed at the end of the
// statement, so the bytes are on disk before the next line runs.
void writeAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Scans every recorded script call and keeps the last one with that function name, or nullptr if
// there is none. The pointer refers into the host's call record, so it is read right away.
const tsyhost::ScriptEngine::Call* lastCall(tsyhost::SimHost& host, const std::string& fn) {
  const tsyhost::ScriptEngine::Call* found = nullptr;
  for (const auto& c : host.scripts().calls())
    if (c.function == fn) found = &c;
  return found;
}

// The log lives in host memory, so the test writes it inside a call context of its own.
void setLog(tsyhost::SimHost& host, GlobalData& g, const char* text) {
  PF_InData in = host.makeInData();
  // The assignment below runs while `context` is alive; the context ends when the function
  // returns.
  aeLibInit context(PF_Cmd_ABOUT, 0, &in);
  g.errorLog = text;
}

// About with no error log makes exactly two Info panel draws of three lines each, and asks the
// user nothing.
TEST_F(Dialogs, AboutShowsThreeLinesThenThatThereIsNoLog) {
  ASSERT_EQ(driver.about(), PF_Err_NONE);
  const auto& draws = host.infoPanel().draws();
  ASSERT_EQ(draws.size(), 2u);
  ASSERT_EQ(draws[0].lines.size(), 3u);
  GlobalData* g = GlobalData::fromHandle(driver.globalData());
  ASSERT_NE(g, nullptr);
  // A null text pointer compares as an empty string, so the expected lines still hold when the
  // driver reported no text.
  auto text = [](const unsigned char* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); };
  EXPECT_EQ(*draws[0].lines[0], "OpenGL vendor  : " + text(g->glVendor));
  EXPECT_EQ(*draws[0].lines[1], "OpenGL version : " + text(g->glVersion));
  EXPECT_EQ(*draws[0].lines[2], "GLSL   version : " + text(g->glslVersion));
  ASSERT_EQ(draws[1].lines.size(), 3u);
  // Only non-null lines are dereferenced below; the middle line of the second draw is checked for
  // presence but not for content.
  ASSERT_TRUE(draws[1].lines[0] && draws[1].lines[1] && draws[1].lines[2]);
  EXPECT_EQ(*draws[1].lines[0], text(g->glVersion));
  EXPECT_EQ(*draws[1].lines[2], "No error log");
  // With no log there is nothing to offer, so no confirm or folder dialog is shown.
  EXPECT_TRUE(host.scripts().calls().empty());
}

TEST_F(Dialogs, DecliningTheExportKeepsTheLog) {
  GlobalData* g = GlobalData::fromHandle(driver.globalData());
  setLog(host, *g, "shader a failed\n");
  // The scripted confirm answer is consumed by the next About; false declines the export.
  host.scripts().confirmAnswers.push_back(false);
  ASSERT_EQ(driver.about(), PF_Err_NONE);
  const auto* confirm = lastCall(host, "confirm");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->args[0], "Tessaly has error log.\nDo you export this?");
  // Declining stops before the folder is asked for, and the log text stays byte for byte.
  EXPECT_EQ(lastCall(host, "Folder.selectDialog"), nullptr);
  EXPECT_EQ(std::string(g->errorLog.c_str()), "shader a failed\n");
}

TEST_F(Dialogs, TheLogIsExportedOnceAndKeptWhenTheExportFails) {
  GlobalData* g = GlobalData::fromHandle(driver.globalData());
  setLog(host, *g, "shader a failed\n");

  // First round: the chosen folder does not exist, so the write fails, the failure alert is shown
  // and the log stays.
  host.scripts().confirmAnswers.push_back(true);
  host.scripts().selectDialogAnswers.push_back(std::string("/nonexistent/folder"));
  ASSERT_EQ(driver.about(), PF_Err_NONE);
  EXPECT_EQ(lastCall(host, "alert")->args[0], "Log file has failed to export.\nTry other folder.");
  EXPECT_EQ(std::string(g->errorLog.c_str()), "shader a failed\n");

  tsyhost::TempFolder temp("tsy-dialogs-");
  ASSERT_TRUE(temp.made());
  const std::string folder = temp.path();
  // The export always writes under this fixed name inside the chosen folder.
  const std::string file = folder + "/Tessaly_error_log.txt";
  host.scripts().confirmAnswers.push_back(true);
  host.scripts().selectDialogAnswers.push_back(folder);
  ASSERT_EQ(driver.about(), PF_Err_NONE);
  // Here a missing GL text is expected as "-", unlike the empty string the About lines use.
  auto text = [](const unsigned char* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("-"); };
  // The file holds a platform line, the three GL texts and then the log itself, each on its own
  // line.
  EXPECT_EQ(readAll(file), "Linux64bit\nvendor : " + text(g->glVendor) + "\nversion : " + text(g->glVersion) +
                               "\nglsl : " + text(g->glslVersion) + "\nshader a failed\n");
  // The success text is the alert's second argument; the failure text is its first.
  EXPECT_EQ(lastCall(host, "alert")->args[1], "Log file has exported ");
  // A successful export clears the log, so the next About has nothing to offer.
  EXPECT_TRUE(g->errorLog.empty());

  // A second export finds nothing to export.
  host.infoPanel().clear();
  // The panel was cleared, so back() is this call's draw, and its third line reports the empty
  // log.
  ASSERT_EQ(driver.about(), PF_Err_NONE);
  EXPECT_EQ(*host.infoPanel().draws().back().lines[2], "No error log");
}

// What may already be at the log's name in the chosen folder. The export puts a new file there only in place of a
// regular file, and never writes into one it did not make: a link, a named pipe or a folder there stays as it
// was, with the failure alert and the log kept.
struct AtTheName {
  // Label for SCOPED_TRACE.
  const char* what;
  // Builds whatever should already be at the log's name before the export runs.
  std::function<void(const fs::path& folder, const fs::path& name)> make;
  // Whether the export is expected to succeed: true when the name is free or a regular file.
  bool exported;
  // Extra checks after the export; null skips them.
  std::function<void(const fs::path& folder, const fs::path& name)> check;
};

TEST_F(Dialogs, TheExportPutsANewFileInPlaceAndLeavesAnythingElseAtTheNameAlone) {
  GlobalData* g = GlobalData::fromHandle(driver.globalData());
  // A reader holds the pipe open, so that a write into it would not wait but go through and be seen.
  int reader = -1;
  const AtTheName cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}, true, nullptr},
      {"an earlier log", [](const fs::path&, const fs::path& name) { writeAll(name, "earlier log\n"); }, true,
       nullptr},
      {"a file with a second name",
       [](const fs::path& folder, const fs::path& name) {
         // A hard link makes the log's name a regular file that shares its data with user.txt. A
         // successful export that leaves "USER DATA" intact shows the name was replaced, not
         // written through.
         writeAll(folder / "user.txt", "USER DATA");
         fs::create_hard_link(folder / "user.txt", name);
       },
       true, [](const fs::path& folder, const fs::path&) { EXPECT_EQ(readAll(folder / "user.txt"), "USER DATA"); }},
      {"a link to a user's file",
       [](const fs::path& folder, const fs::path& name) {
         writeAll(folder / "user.txt", "USER DATA");
         fs::create_symlink(folder / "user.txt", name);
       },
       false,
       [](const fs::path& folder, const fs::path& name) {
         EXPECT_EQ(readAll(folder / "user.txt"), "USER DATA");
         std::error_code notALink;
         // The error_code overload returns an empty path instead of throwing when the name is no
         // longer a link, so the comparison fails cleanly.
         EXPECT_EQ(fs::read_symlink(name, notALink), folder / "user.txt");
       }},
      {"a link to nothing",
       [](const fs::path& folder, const fs::path& name) { fs::create_symlink(folder / "none", name); }, false,
       [](const fs::path& folder, const fs::path& name) {
         EXPECT_FALSE(fs::exists(folder / "none"));
         EXPECT_TRUE(fs::is_symlink(name));
       }},
      {"a named pipe",
       [&](const fs::path&, const fs::path& name) {
         ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
         // A non-blocking open of the read end succeeds even with no writer yet.
         reader = open(name.c_str(), O_RDONLY | O_NONBLOCK);
         ASSERT_GE(reader, 0);
       },
       false,
       [&](const fs::path&, const fs::path& name) {
         char byte;
         // With no data in the pipe, read returns 0 (no writer) or -1 (would block); any byte
         // written by the export makes it 1.
         EXPECT_LE(read(reader, &byte, 1), 0) << "nothing was written into the pipe";
         close(reader);
         // symlink_status examines the name itself without following it.
         EXPECT_TRUE(fs::is_fifo(fs::symlink_status(name)));
       }},
      {"a folder", [](const fs::path&, const fs::path& name) { fs::create_directory(name); }, false,
       [](const fs::path&, const fs::path& name) { EXPECT_TRUE(fs::is_directory(fs::symlink_status(name))); }},
  };
  for (const AtTheName& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder per case, so cases cannot see each other's files.
    tsyhost::TempFolder temp("tsy-export-");
    ASSERT_TRUE(temp.made());
    const fs::path folder = temp.path(), name = folder / "Tessaly_error_log.txt";
    c.make(folder, name);
    // A fatal ASSERT inside make only leaves the lambda, so the test is stopped here.
    if (HasFatalFailure()) return;
    std::set<fs::path> before;
    // Snapshot of the folder before the export. The export may add only the log's name; any
    // temporary file it leaves shows up as a difference.
    for (const auto& e : fs::directory_iterator(folder)) before.insert(e.path());
    setLog(host, *g, "shader a failed\n");
    host.scripts().confirmAnswers.push_back(true);
    host.scripts().selectDialogAnswers.push_back(folder.string());
    ASSERT_EQ(driver.about(), PF_Err_NONE);
    if (c.exported) {
      EXPECT_EQ(lastCall(host, "alert")->args[1], "Log file has exported ");
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
      EXPECT_EQ(readAll(name).substr(0, 5), "Linux");
      EXPECT_NE(readAll(name).find("\nshader a failed\n"), std::string::npos);
      EXPECT_TRUE(g->errorLog.empty());
      // The "nothing" case creates the name, so it is expected in the after set.
      before.insert(name);
    } else {
      EXPECT_EQ(lastCall(host, "alert")->args[0], "Log file has failed to export.\nTry other folder.");
      EXPECT_EQ(std::string(g->errorLog.c_str()), "shader a failed\n");
    }
    if (c.check) c.check(folder, name);
    std::set<fs::path> after;
    for (const auto& e : fs::directory_iterator(folder)) after.insert(e.path());
    EXPECT_EQ(after, before) << "the export leaves no other file behind";
  }
}

// The classic render command returns no error.
TEST_F(Dialogs, ClassicRenderDoesNothing) { EXPECT_EQ(driver.run(PF_Cmd_RENDER), PF_Err_NONE); }

// The Options button of instances whose saved file is missing, or that have none yet: the prompt, the choice, and
// what the choice does to every instance.
class OptionsDialog : public DriverFixture {
 protected:
  using Instance = tsyhost::PluginDriver::Instance;
  // Each instance made by reopen is set down before the base fixture tears the driver down.
  void TearDown() override {
    for (Instance& i : instances) EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
    DriverFixture::TearDown();
  }
  // An instance of a reopened project whose record names that path, with apply-defaults clear.
  Instance& reopen(const std::string& path) {
    // A deque keeps earlier references valid when more instances are appended, so the references
    // reopen returns stay usable.
    instances.emplace_back();
    // The record is word(1), word(0) as the flags and the path, closed by a NUL, then re-set-up as
    // a project being reopened.
    instances.back().sequence = handleWith(word(1) + word(0) + path + '\0');
    EXPECT_EQ(driver.sequenceResetup(instances.back()), PF_Err_NONE);
    return instances.back();
  }
  // Finds the live sequence data of the instance's handle through the global data.
  SequenceData& data(Instance& i) { return *SequenceData::live(GlobalData::fromHandle(driver.globalData()), i.sequence); }
  std::string path(Instance& i) { return data(i).filepath.c_str(); }

  std::deque<Instance> instances;
};

const std::string kKernel = TSY_SOURCE_DIR "/tests/effect/data/Passthrough.pbk";

TEST_F(OptionsDialog, AMissingFileIsAskedForByNameAndEveryInstanceOnItFollows) {
  const std::string gone = "/nowhere/gone/blur.pbk";
  Instance& a = reopen(gone);
  Instance& b = reopen(gone);
  Instance& other = reopen("/nowhere/else.pbk");
  // Marking every instance up to date shows which ones the relink touched: those get cleared.
  for (Instance* i : {&a, &b, &other}) data(*i).paramUIUpToDate = true;

  host.scripts().openDialogAnswers.push_back(kKernel);
  ASSERT_EQ(driver.doDialog(b), PF_Err_NONE);
  const auto* open = lastCall(host, "File.openDialog");
  ASSERT_NE(open, nullptr);
  // The prompt names the missing file by its last component with the leading slash:
  // "/nowhere/gone/blur.pbk" gives "/blur.pbk".
  EXPECT_EQ(open->args[0], "Where is /blur.pbk?");
  EXPECT_EQ(open->args[1], "pbk or pbg:*.pbk;*.pbg;");
  for (Instance* i : {&a, &b}) {
    EXPECT_EQ(path(*i), kKernel);
    EXPECT_FALSE(data(*i).paramUIUpToDate);
    EXPECT_FALSE(data(*i).applyDefaults) << "a relinked file keeps the values the user set";
  }
  // Only instances on the same path follow the relink; the other keeps its path and its up-to-date
  // flag.
  EXPECT_EQ(path(other), "/nowhere/else.pbk");
  EXPECT_TRUE(data(other).paramUIUpToDate);
}

TEST_F(OptionsDialog, TheFirstChoiceOfAnInstanceAppliesTheKernelsDefaults) {
  Instance& fresh = reopen("");
  Instance& alsoEmpty = reopen("");
  host.scripts().openDialogAnswers.push_back(kKernel);
  ASSERT_EQ(driver.doDialog(fresh), PF_Err_NONE);
  // An empty path gives a generic prompt instead of naming a missing file.
  EXPECT_EQ(lastCall(host, "File.openDialog")->args[0], "Select Pixel Bender file");
  EXPECT_EQ(path(fresh), kKernel);
  EXPECT_TRUE(data(fresh).applyDefaults);
  EXPECT_FALSE(data(fresh).paramUIUpToDate);
  // The second instance also has an empty path but is not treated as sharing the file.
  EXPECT_EQ(path(alsoEmpty), "") << "an empty path is no file that others share";
  EXPECT_FALSE(data(alsoEmpty).applyDefaults);
}

TEST_F(OptionsDialog, ACancelledOrUnloadableChoiceChangesNothing) {
  const std::string gone = "/nowhere/gone/blur.pbk";
  Instance& a = reopen(gone);
  data(a).paramUIUpToDate = true;
  // Two answers queued: nullopt cancels the dialog, then a path that cannot be loaded. The loop
  // consumes one per doDialog.
  host.scripts().openDialogAnswers.push_back(std::nullopt);
  host.scripts().openDialogAnswers.push_back(std::string("/nowhere/also-missing.pbk"));
  for (int n = 0; n < 2; ++n) {
    ASSERT_EQ(driver.doDialog(a), PF_Err_NONE);
    EXPECT_EQ(path(a), gone);
    EXPECT_TRUE(data(a).paramUIUpToDate);
  }
}

// The information alert of a loaded file shows at most 255 bytes of its description.
TEST_F(OptionsDialog, TheDescriptionIsCutTo255Bytes) {
  tsyhost::TempFolder temp("tsy-options-");
  ASSERT_TRUE(temp.made());
  const std::string words(300, 'w');
  const std::string file = temp.path() + "/Long.pbk";
  // The description is 300 'w's, longer than the cut.
  std::ofstream(file) << "<languageVersion : 1.0;>\nkernel Long\n<namespace : \"tessaly.tests\"; vendor : \"Tessaly\";"
                         " version : 1; description : \"" + words + "\";>\n"
                         "{\n  input image4 src;\n  output pixel4 dst;\n"
                         "  void evaluatePixel() { dst = sampleNearest(src, outCoord()); }\n}\n";
  Instance& i = reopen(file);
  ASSERT_EQ(driver.doDialog(i), PF_Err_NONE);
  const auto* alert = lastCall(host, "alert");
  ASSERT_NE(alert, nullptr);
  // The header before the description takes 57 bytes (27 + 12 + 17 + 1), so a 255-byte cut keeps
  // 198 of the 300 'w's.
  const std::string full = "Pixel Bender Kernel : Long\nversion : 1\nVendor : Tessaly\n\n" + words;
  EXPECT_EQ(alert->args[0], full.substr(0, 255));
  EXPECT_EQ(alert->args[1], "Pixel Bender Information");
  // A loaded file shows its information alert instead of the open dialog.
  EXPECT_EQ(lastCall(host, "File.openDialog"), nullptr);
}

}  // namespace
