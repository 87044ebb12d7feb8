#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "AEGP_PersistentDataSuite.h"
#include "DriverFixture.h"
#include "FileAccess.h"
#include "GlobalData.h"
#include "NodeBase.h"
#include "SequenceData.h"
#include "TempFolder.h"
#include "pbGraph.h"

namespace {

namespace fs = std::filesystem;
using Instance = tsyhost::PluginDriver::Instance;

std::string v1(uint32_t flags, const std::string& path) { return word(1) + word(flags) + path + '\0'; }

// A saved project reopened: the instance's flat record goes through re-set-up, and the path that the next flatten
// writes is where re-set-up decided the file now is.
class Relinking : public DriverFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.made());
    base = temp.path();
    root = base / "root";
    fs::create_directories(root);
    DriverFixture::SetUp();
  }

  void file(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "not a kernel\n";
  }
  void setRoot(const std::string& folder) { host.settings().setString("Settings_nv_TSY_Portico", "rootFolder", folder); }

  std::string reopen(const std::string& savedPath) {
    Instance i;
    i.sequence = handleWith(v1(0, savedPath));
    EXPECT_EQ(driver.sequenceResetup(i), PF_Err_NONE);
    EXPECT_EQ(driver.sequenceFlatten(i), PF_Err_NONE);
    const std::string record = bytesOf(i.sequence);
    EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
    return record.size() >= 9 ? record.substr(8, record.size() - 9) : record;
  }

  GlobalData& global() { return *GlobalData::fromHandle(driver.globalData()); }

  tsyhost::TempFolder temp{"tsy-relink-"};
  fs::path base, root;
};

TEST_F(Relinking, FindsTheFileUpToTwoLevelsBelowTheRoot) {
  setRoot(root.string());
  const std::string gone = (base / "gone" / "k.pbk").string();
  struct Case {
    const char* what;
    std::vector<std::string> files;  // relative to the root
    std::vector<std::string> folders;
    std::string expected;            // relative to the root; empty: the saved path stays
    std::vector<std::string> pipes = {};  // named pipes, relative to the root
    std::vector<std::string> large = {};  // files past what loading reads, relative to the root
  } cases[] = {
      {"depth 0", {"k.pbk"}, {}, "k.pbk"},
      {"depth 1", {"x/k.pbk"}, {}, "x/k.pbk"},
      {"depth 2", {"x/y/k.pbk"}, {}, "x/y/k.pbk"},
      {"depth 3 is not searched", {"x/y/z/k.pbk"}, {}, ""},
      {"files before folders", {"x/k.pbk", "k.pbk"}, {}, "k.pbk"},
      {"a folder of that name is not the file", {"a/k.pbk"}, {"k.pbk"}, "a/k.pbk"},
      {"letter case counts", {"K.pbk", "x/K.pbk"}, {}, ""},
      {"a named pipe of that name is not the file", {}, {}, "", {"k.pbk"}},
      {"a named pipe is passed over for a file below", {"x/k.pbk"}, {}, "x/k.pbk", {"k.pbk"}},
      {"a file too large to load is passed over", {"x/y/k.pbk"}, {}, "x/y/k.pbk", {}, {"k.pbk", "x/k.pbk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    fs::create_directories(root);
    for (const std::string& f : c.files) file(root / f);
    for (const std::string& d : c.folders) fs::create_directories(root / d);
    for (const std::string& p : c.pipes) ASSERT_EQ(mkfifo((root / p).c_str(), 0600), 0) << p;
    for (const std::string& f : c.large) {
      file(root / f);
      fs::resize_file(root / f, kMaxLoadableFileSize + 1);
    }
    EXPECT_EQ(reopen(gone), c.expected.empty() ? gone : (root / c.expected).string());
  }
}

TEST_F(Relinking, NeverFollowsALinkedFolderOutOfTheRoot) {
  setRoot(root.string());
  file(base / "outside" / "k.pbk");
  fs::create_directory_symlink(base / "outside", root / "link");
  fs::create_directory_symlink(root, root / "loop");
  const std::string gone = (base / "gone" / "k.pbk").string();
  EXPECT_EQ(reopen(gone), gone);
}

TEST_F(Relinking, LeavesPathsAloneWhenThereIsNothingToSearch) {
  file(root / "k.pbk");
  file(base / "here" / "k.pbk");
  const std::string gone = (base / "gone" / "k.pbk").string();
  EXPECT_EQ(reopen(gone), gone) << "no root folder set";
  setRoot((base / "missing").string());
  EXPECT_EQ(reopen(gone), gone) << "root folder missing";
  setRoot(root.string());
  EXPECT_EQ(reopen(""), "") << "empty path";
  const std::string here = (base / "here" / "k.pbk").string();
  EXPECT_EQ(reopen(here), here) << "the saved file exists";
  EXPECT_EQ(reopen("C:\\old\\k.pbk"), (root / "k.pbk").string()) << "a path saved on Windows";
}

// A reopened instance whose file, `file` of tests/effect/data, has moved under the root folder, so that re-set-up both
// relinks and loads.
class FailedResetup : public Relinking {
 protected:
  void SetUp() override {
    Relinking::SetUp();
    if (HasFatalFailure()) return;
    fs::copy_file(fs::path(TSY_SOURCE_DIR "/tests/effect/data") / file, root / file);
    setRoot(root.string());
    found = (root / file).string();
    record = v1(1, (base / "gone" / file).string());
  }

  // A re-set-up that failed left the host its flat record as it was, unlocked, and no instance of its own.
  void expectRecordKept(const Instance& i, PF_Handle flat) {
    EXPECT_EQ(i.sequence, flat);
    ASSERT_TRUE(host.handles().isLive(flat)) << "the flat record was disposed of";
    EXPECT_EQ(host.handles().lockCount(flat), 0);
    EXPECT_EQ(bytesOf(flat), record);
    EXPECT_EQ(global().sequenceHandles.size(), 0u);
  }

  // After a re-set-up that succeeded: the instance is the one live instance (the ledgers, checked once the plug-in
  // has ended, show that the record was disposed of). Ends the instance; what it is saved as.
  std::string savedAndEnd(Instance& i) {
    EXPECT_NE(SequenceData::live(&global(), i.sequence), nullptr);
    EXPECT_EQ(global().sequenceHandles.size(), 1u);
    std::string saved;
    if (driver.sequenceFlatten(i) == PF_Err_NONE) saved = bytesOf(i.sequence);
    EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
    return saved;
  }
  // Its kernel was found and loaded too.
  void expectLoadedAndEnd(Instance& i) {
    EXPECT_NE(global().cache.getObject(found.c_str()), nullptr);
    EXPECT_EQ(savedAndEnd(i), v1(1, found));
  }

  std::string file = "Passthrough.pbk";
  std::string found, record;
};

// Relinking that cannot read the setting does not relink; the instance is rebuilt all the same.
TEST_F(FailedResetup, AWithheldSettingsSuiteLeavesTheSavedPath) {
  Instance i;
  i.sequence = handleWith(record);
  host.suites().withhold(kAEGPPersistentDataSuite, kAEGPPersistentDataSuiteVersion1);
  EXPECT_EQ(driver.sequenceResetup(i), PF_Err_NONE);
  host.suites().withhold(kAEGPPersistentDataSuite, kAEGPPersistentDataSuiteVersion1, false);
  EXPECT_TRUE(global().cache.entries().empty());
  EXPECT_EQ(savedAndEnd(i), record);
}

// One kind of request for host memory: how many the host has given so far, and how to refuse the nth from now.
struct RequestKind {
  const char* name;
  size_t (tsyhost::HandleHeap::*given)() const;
  void (tsyhost::HandleHeap::*refuseNth)(size_t);
};

void PrintTo(const RequestKind& kind, std::ostream* os) { *os << kind.name; }

// The file re-set-up finds and loads, and the kind of request refused.
class EveryRefusedRequest : public FailedResetup,
                            public ::testing::WithParamInterface<std::tuple<std::string, RequestKind>> {
 protected:
  EveryRefusedRequest() { file = std::get<0>(GetParam()); }
};

// Each request of the kind that re-set-up makes, from reading the record through relinking to building the
// file's graph, is refused in turn, each time in a plug-in started afresh so that the file is read and built
// again; the ledgers must balance once that plug-in has ended. A re-set-up that failed is tried again with
// everything available and then loses nothing.
TEST_P(EveryRefusedRequest, KeepsTheFlatRecordOrEndsLive) {
  tsyhost::HandleHeap& heap = host.handles();
  const RequestKind& kind = std::get<1>(GetParam());
  Instance clean;
  clean.sequence = handleWith(record);
  const size_t first = (heap.*kind.given)();
  ASSERT_EQ(driver.sequenceResetup(clean), PF_Err_NONE);
  const size_t requests = (heap.*kind.given)() - first;
  const pbGraph* graph = global().cache.getObject(found.c_str());
  ASSERT_NE(graph, nullptr);
  // A graph file is built by its own constructor, node by node: the sweep must reach more than one kernel node.
  int kernelNodes = 0;
  for (const NodeBase* node : graph->nodes) kernelNodes += node->nodeType();
  EXPECT_EQ(kernelNodes, fs::path(file).extension() == ".pbg" ? 2 : 1);
  expectLoadedAndEnd(clean);
  ASSERT_GT(requests, 3u);

  size_t failures = 0;
  for (size_t n = 1; n <= requests; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(driver.globalSetdown(), PF_Err_NONE);
    ASSERT_EQ(host.ledgerReport(), "");
    ASSERT_EQ(driver.globalSetup(), PF_Err_NONE);
    Instance i;
    i.sequence = handleWith(record);
    const PF_Handle flat = i.sequence;
    (heap.*kind.refuseNth)(n);
    const PF_Err err = driver.sequenceResetup(i);
    (heap.*kind.refuseNth)(0);
    if (err) {
      ++failures;
      expectRecordKept(i, flat);
      if (HasFatalFailure()) return;
      ASSERT_EQ(driver.sequenceResetup(i), PF_Err_NONE);
      expectLoadedAndEnd(i);
    } else if (global().cache.entries().empty()) {
      // Relinking or loading gave up quietly; the instance is live all the same, with its file.
      const std::string saved = savedAndEnd(i);
      EXPECT_TRUE(saved == v1(1, found) || saved == record) << saved;
    } else {
      expectLoadedAndEnd(i);
    }
  }
  EXPECT_GT(failures, 0u);
}

const RequestKind kRequestKinds[] = {
    {"NewHandle", &tsyhost::HandleHeap::newCount, &tsyhost::HandleHeap::failNthNew},
    {"Lock", &tsyhost::HandleHeap::lockCalls, &tsyhost::HandleHeap::failNthLock},
};

std::string requestKindName(const ::testing::TestParamInfo<EveryRefusedRequest::ParamType>& info) {
  return std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Resetup, EveryRefusedRequest,
                         ::testing::Combine(::testing::Values(std::string("Passthrough.pbk")),
                                            ::testing::ValuesIn(kRequestKinds)),
                         requestKindName);
// Two kernel nodes fed by an input image, the second reading the first.
INSTANTIATE_TEST_SUITE_P(ResetupOfAGraphFile, EveryRefusedRequest,
                         ::testing::Combine(::testing::Values(std::string("TwoNodes.pbg")),
                                            ::testing::ValuesIn(kRequestKinds)),
                         requestKindName);

}  // namespace
