// Saves whose syncs fail. This program puts an fsync of its own in front of the C library's, so that a test can make
// it fail for a folder or for a file, as a disk's error would, or answer as a system that cannot sync a folder.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "FileBytes.h"
#include "PortableC.h"
#include "TempFolder.h"

namespace {

// The error fsync answers for folders and for other files; 0 lets the C library's sync them.
std::atomic<int> folderError{0}, fileError{0};
std::atomic<int> folderSyncs{0};

}  // namespace

extern "C" int fsync(int fd) {
  using Sync = int (*)(int);
  static const Sync sync = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
  struct stat s;
  const bool folder = fstat(fd, &s) == 0 && S_ISDIR(s.st_mode);
  folderSyncs += folder;
  const int error = folder ? folderError : fileError;
  if (error == 0) return sync(fd);
  errno = error;
  return -1;
}

namespace {

TEST(SaveSync, AFailedSyncFailsTheSaveAndLeavesAWholeFile) {
  const struct {
    int folderError, fileError;
    bool saves;
    const char* stays;  // at the path after the save
  } rows[] = {
      {0, 0, true, "new"},
      // The new name may not be on disk: reported, though the new file stands whole at it.
      {EIO, 0, false, "new"},
      {ENOSPC, 0, false, "new"},
      {EDQUOT, 0, false, "new"},
      // The file's bytes may not be on disk: it never takes the name.
      {0, EIO, false, "old"},
      {0, ENOSPC, false, "old"},
      // Systems that cannot sync a folder, or only through a descriptor open for writing, which a folder never is.
      {EINVAL, 0, true, "new"},
      {EROFS, 0, true, "new"},
      {ENOTSUP, 0, true, "new"},
      {EBADF, 0, true, "new"},
  };
  for (const auto& r : rows) {
    tsyhost::TempFolder dir("tsy-save-sync-");
    ASSERT_TRUE(dir.made());
    const std::string target = dir.path() + "/saved";
    writeBytes(target, "old");
    folderError = r.folderError;
    fileError = r.fileError;
    folderSyncs = 0;
    const bool saved = saveToFile(target.c_str(), "new", 3);
    folderError = fileError = 0;
    const std::string row = std::string("folder ") + std::strerror(r.folderError) + ", file " +
                            std::strerror(r.fileError);
    EXPECT_EQ(saved, r.saves) << row;
    EXPECT_EQ(folderSyncs, r.fileError ? 0 : 1) << row;
    EXPECT_EQ(readBytes(target), r.stays) << row;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"saved"}) << row;
  }
}

}  // namespace
