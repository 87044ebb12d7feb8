#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DriverFixture.h"
#include "TempFolder.h"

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
  } cases[] = {
      {"depth 0", {"k.pbk"}, {}, "k.pbk"},
      {"depth 1", {"x/k.pbk"}, {}, "x/k.pbk"},
      {"depth 2", {"x/y/k.pbk"}, {}, "x/y/k.pbk"},
      {"depth 3 is not searched", {"x/y/z/k.pbk"}, {}, ""},
      {"files before folders", {"x/k.pbk", "k.pbk"}, {}, "k.pbk"},
      {"a folder of that name is not the file", {"a/k.pbk"}, {"k.pbk"}, "a/k.pbk"},
      {"letter case counts", {"K.pbk", "x/K.pbk"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    fs::create_directories(root);
    for (const std::string& f : c.files) file(root / f);
    for (const std::string& d : c.folders) fs::create_directories(root / d);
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

}  // namespace
