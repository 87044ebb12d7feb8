#include "ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tsyhost {

namespace {

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Permissions for the new file: the target's, or what a newly created file gets under the process's umask.
mode_t modeFor(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool replaceFile(const std::string& path, const std::function<bool(const std::string& temp, std::string& error)>& write,
                 std::string& error) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = folder + "/." + base + ".tsyhost-XXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0) {
    error = reason(("cannot create a file in " + folder).c_str());
    return false;
  }
  bool ok = fchmod(fd, modeFor(path)) == 0;
  if (!ok) error = reason("cannot set the new file's permissions");
  ok = ok && write(temp, error);
  // The writer closed its own handle; this one makes sure the data is on disk before the name changes.
  if (ok && fsync(fd) != 0) {
    error = reason("cannot finish writing the file");
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    error = reason("cannot finish writing the file");
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    error = reason("cannot replace the file");
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace tsyhost
