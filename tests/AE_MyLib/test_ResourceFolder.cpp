// Resource-folder files through the simulated host's script engine, whose user-data folder is a folder the test
// owns. Built into the Linux tests and the Windows test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>

#include "AEGP_UtilitySuite.h"
#include "HostFixture.h"
#include "ResourceFolder.h"
#include "FileBytes.h"
#include "TempFolder.h"

#ifndef _WIN32
#include "ChildProcess.h"
#endif

namespace {

class ResourceFolder : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ASSERT_TRUE(temp.made());
    host.scripts().userDataFolder = temp.path();
  }
  SPBasicSuite& basic() { return *host.suites().basic(); }
  int save(const char* folder, const char* file, const std::string& bytes) {
    return SaveResource(basic(), folder, file, bytes.data(), bytes.size());
  }

  // Paths below the user-data folder.
  std::string at(const std::string& relative) const { return temp.path() + "/" + relative; }
  bool exists(const std::string& relative) const { return pathExists(at(relative)); }
  std::string contents(const std::string& relative) const { return readBytes(at(relative)); }

  tsyhost::TempFolder temp{"tsy-userdata-"};
};

TEST_F(ResourceFolder, PathComesFromTheScriptAndMakesNothing) {
  aeString path = "stale";
  EXPECT_EQ(GetResourceFolderPath(basic(), path), 0);
  EXPECT_EQ(std::string(path.c_str()), at("NORVANE"));
  ASSERT_EQ(host.scripts().runs().size(), 1u);
  EXPECT_EQ(host.scripts().runs()[0].script, "Folder(Folder.userData.fsName+\"/NORVANE\").fsName;");
  EXPECT_FALSE(exists("NORVANE"));
}

TEST_F(ResourceFolder, SavingMakesBothFoldersAndWritesEveryByte) {
  const std::string bytes("a\0b\r\n\xff", 6);
  EXPECT_EQ(save("presets", "one.bin", bytes), 0);
  EXPECT_EQ(contents("NORVANE/presets/one.bin"), bytes);
  EXPECT_EQ(save("presets", "empty.bin", ""), 0);
  EXPECT_TRUE(exists("NORVANE/presets/empty.bin"));
  EXPECT_EQ(contents("NORVANE/presets/empty.bin"), "");
}

TEST_F(ResourceFolder, AFileThatIsThereStaysUntouched) {
  ASSERT_EQ(save("presets", "one.bin", "first"), 0);
  EXPECT_EQ(save("presets", "one.bin", "second, longer"), 0);
  EXPECT_EQ(contents("NORVANE/presets/one.bin"), "first");
}

TEST_F(ResourceFolder, HostMemoryRefusedLeavesNoFileAndARetrySavesItWhole) {
  std::string bytes(5000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  // How many host blocks a whole save asks for: each of them is refused in turn below.
  const size_t before = host.handles().newCount();
  ASSERT_EQ(save("presets", "one.bin", bytes), 0);
  ASSERT_TRUE(contents("NORVANE/presets/one.bin") == bytes);
  const size_t asked = host.handles().newCount() - before;
  ASSERT_GT(asked, 0u);
  ASSERT_EQ(RemoveResource(basic(), "presets", "one.bin"), 0);
  for (size_t n = 1; n <= asked; ++n) {
    host.handles().failNthNew(n);
    int result = 0;
    try {
      result = save("presets", "one.bin", bytes);
    } catch (const std::bad_alloc&) {
      result = -1;
    }
    host.handles().failNthNew(0);
    EXPECT_NE(result, 0) << "block " << n << ": the refusal is reported";
    EXPECT_FALSE(exists("NORVANE")) << "block " << n << ": nothing is made";
    EXPECT_EQ(save("presets", "one.bin", bytes), 0) << "block " << n;
    EXPECT_TRUE(contents("NORVANE/presets/one.bin") == bytes) << "block " << n << ": the retry saves it whole";
    ASSERT_EQ(RemoveResource(basic(), "presets", "one.bin"), 0);
  }
}

#ifndef _WIN32
TEST_F(ResourceFolder, AWriteCutShortLeavesNoFileAndARetrySavesItWhole) {
  const std::string bytes(64 * 1024, 'r');
  // Past the file-size limit the write fails part way, as on a full disk.
  const ChildResult r = runInChild([&] { return save("presets", "one.bin", bytes); }, 4096);
  EXPECT_EQ(r.exitStatus, 1) << "a failed write is reported";
  EXPECT_TRUE(exists("NORVANE/presets"));
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::u8path(at("NORVANE/presets")))) << "nothing is left behind";
  EXPECT_EQ(save("presets", "one.bin", bytes), 0);
  EXPECT_EQ(contents("NORVANE/presets/one.bin").size(), bytes.size()) << "the retry saves it whole";
}
#endif

TEST_F(ResourceFolder, ASaveThatSavesNothingIsReported) {
  // The user-data folder is gone: the resource folder cannot be made one level below it.
  host.scripts().userDataFolder = at("missing");
  EXPECT_EQ(save("presets", "one.bin", "x"), 1);
  EXPECT_FALSE(exists("missing"));
  // A file where the resource folder would go, then where the sub-folder would go: nothing can be written, and
  // the file in the way stays as it was.
  host.scripts().userDataFolder = temp.path();
  writeBytes(at("NORVANE"), "in the way");
  EXPECT_EQ(save("presets", "one.bin", "x"), 1);
  EXPECT_EQ(contents("NORVANE"), "in the way");
  std::filesystem::remove(std::filesystem::u8path(at("NORVANE")));
  std::filesystem::create_directory(std::filesystem::u8path(at("NORVANE")));
  writeBytes(at("NORVANE/presets"), "in the way");
  EXPECT_EQ(save("presets", "one.bin", "x"), 1);
  EXPECT_EQ(contents("NORVANE/presets"), "in the way");
}

TEST_F(ResourceFolder, RemovingTakesEmptyFoldersWithIt) {
  ASSERT_EQ(save("presets", "one.bin", "1"), 0);
  EXPECT_EQ(RemoveResource(basic(), "presets", "one.bin"), 0);
  EXPECT_FALSE(exists("NORVANE"));

  // A missing file still lets empty folders go.
  std::filesystem::create_directories(std::filesystem::u8path(at("NORVANE/presets")));
  EXPECT_EQ(RemoveResource(basic(), "presets", "gone.bin"), 0);
  EXPECT_FALSE(exists("NORVANE"));
}

TEST_F(ResourceFolder, FoldersThatHoldOtherFilesStay) {
  ASSERT_EQ(save("presets", "one.bin", "1"), 0);
  ASSERT_EQ(save("presets", "two.bin", "2"), 0);
  ASSERT_EQ(save("looks", "three.bin", "3"), 0);
  EXPECT_EQ(RemoveResource(basic(), "presets", "one.bin"), 0);
  EXPECT_FALSE(exists("NORVANE/presets/one.bin"));
  EXPECT_EQ(contents("NORVANE/presets/two.bin"), "2");
  // The sub-folder empties and goes; the resource folder still holds another.
  EXPECT_EQ(RemoveResource(basic(), "presets", "two.bin"), 0);
  EXPECT_FALSE(exists("NORVANE/presets"));
  EXPECT_EQ(contents("NORVANE/looks/three.bin"), "3");
  EXPECT_EQ(RemoveResource(basic(), "looks", "three.bin"), 0);
  EXPECT_FALSE(exists("NORVANE"));
  EXPECT_TRUE(pathExists(temp.path()));
}

TEST_F(ResourceFolder, AFailedScriptCallTouchesNothing) {
  ASSERT_EQ(save("presets", "one.bin", "1"), 0);
  host.suites().withhold(kAEGPUtilitySuite, 11);
  aeString path = "kept";
  EXPECT_EQ(GetResourceFolderPath(basic(), path), kSPSuiteNotFoundError);
  EXPECT_EQ(std::string(path.c_str()), "kept");
  EXPECT_EQ(save("presets", "two.bin", "2"), 1);
  EXPECT_EQ(RemoveResource(basic(), "presets", "one.bin"), 1);
  EXPECT_FALSE(exists("NORVANE/presets/two.bin"));
  EXPECT_EQ(contents("NORVANE/presets/one.bin"), "1");
}

}  // namespace
