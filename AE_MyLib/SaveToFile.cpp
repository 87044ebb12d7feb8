// saveToFile: a whole file written beside its target under a temporary name of its own, then renamed over it.
//
// A temporary is known to belong to a live save by a hold that ends with the save's process, never by a process id,
// which the system hands out again: on POSIX systems the save holds an advisory lock on its temporary until it is
// done with it, and on Windows it holds the temporary open with no sharing, so that no one else can open, and so
// delete, it. A save first removes the temporaries of its file that nothing holds: those of saves that were cut
// short, by a killed process or a failed write that could not clean up.
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "PortableC.h"
#include "TemporaryName.h"

#ifdef _WIN32
#include <windows.h>

#include "UTFConvert.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// How many names a save draws before it gives up: a name is drawn again only when another file has it already or
// another save took the new file for a leftover in the instant before it was held, so a save that meets this many
// in a row meets a folder that refuses every new file.
const int kTries = 100;

// A number for a temporary's name that no other save is likely to have drawn: the process, the time and a count
// of the process's own, mixed. A name is only ever taken by making its file anew, so a number drawn twice costs
// one more draw and nothing else.
uint64_t drawNumber() {
  static std::atomic<uint64_t> drawn{0};
#ifdef _WIN32
  const uint64_t process = GetCurrentProcessId();
#else
  const uint64_t process = static_cast<uint64_t>(getpid());
#endif
  const uint64_t time = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  // splitmix64's steps over the three parts.
  uint64_t x = 0;
  for (const uint64_t part : {process, time, drawn.fetch_add(1)}) {
    x = (x ^ part) + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
  }
  return x;
}

#ifdef _WIN32

// How often, and how many milliseconds apart, a rename over a file held by someone else is tried: a second in all.
const int kRenameTries = 100;
const DWORD kRenamePause = 10;

std::wstring wide(std::string const& text) {
  return UTFConvert::_8to16<std::string, std::wstring>(text);
}

// The file's full path in the extended form (\\?\), split into its folder, separator included, and its name: a
// save of a long name works under a path past the 260 units that a plain path may hold, where the file's own path
// may have just fit.
bool splitFullPath(char const* path, std::wstring& folder, std::wstring& name) {
  const std::wstring given = wide(path);
  std::wstring full(GetFullPathNameW(given.c_str(), 0, nullptr, nullptr), L'\0');
  wchar_t* file = nullptr;
  const DWORD n = full.empty() ? 0 : GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), &full[0], &file);
  if (n == 0 || n >= full.size() || !file) return false;
  name.assign(file, full.data() + n);
  full.resize(static_cast<size_t>(file - full.data()));
  if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0)
    folder = full;
  else if (full.compare(0, 2, L"\\\\") == 0)
    folder = L"\\\\?\\UNC\\" + full.substr(2);
  else
    folder = L"\\\\?\\" + full;
  return true;
}

// Deletes the file's temporaries that no save holds open: deleting one that a save holds fails.
void removeLeftovers(std::wstring const& folder, TemporaryName const& temporaries) {
  WIN32_FIND_DATAW found;
  const HANDLE listing = FindFirstFileW((folder + L"*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> left;
  do {
    std::string name;
    UTFConvert::_16to8(std::wstring(found.cFileName), name);
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && temporaries.names(name))
      left.push_back(found.cFileName);
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
  for (const std::wstring& name : left) DeleteFileW((folder + name).c_str());
}

// A new temporary, open for writing and deleting and shared with no one, or INVALID_HANDLE_VALUE.
HANDLE createTemporary(std::wstring const& folder, TemporaryName const& temporaries) {
  for (int n = 0; n < kTries; ++n) {
    const std::wstring temp = folder + wide(temporaries.make(drawNumber()));
    const HANDLE h =
        CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE h, void const* data, size_t bytes) {
  auto p = static_cast<char const*>(data);
  while (bytes > 0) {
    const DWORD chunk = bytes < (1u << 30) ? static_cast<DWORD>(bytes) : (1u << 30);
    DWORD written = 0;
    if (!WriteFile(h, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    bytes -= written;
  }
  return true;
}

// The file held by `h` takes the path, replacing a file there, while the save still holds it: a rename by path
// would have to let go of it first, and another save could take it for a leftover in between. A file that someone
// holds open cannot be replaced: another save of it between its rename and its close, or a program that reads it
// (a virus scanner looking at a new file), holds it for a moment, so a refusal is tried again for a while.
bool renameHeld(HANDLE h, std::wstring const& path) {
  const size_t bytes = path.size() * sizeof(wchar_t);
  // The structure's own name unit leaves room for the NUL.
  std::vector<char> block(sizeof(FILE_RENAME_INFO) + bytes, 0);
  auto info = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  path.copy(info->FileName, path.size());
  for (int tries = 1;; ++tries) {
    if (SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(block.size()))) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
    // A folder, a read-only file or a folder that may not be written to refuses for good.
    const DWORD target = GetFileAttributesW(path.c_str());
    if (target == INVALID_FILE_ATTRIBUTES || (target & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
      return false;
    if (tries == kRenameTries) return false;
    Sleep(kRenamePause);
  }
}

void deleteHeld(HANDLE h) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

#else

// The folder of the file being saved, where its temporaries are made, looked for and synced. It is opened where it
// can be, and the temporaries are then reached by their names alone, however long the folder's path: where the
// file's name fits, so does theirs. A folder that cannot be opened (one that may not be read) is reached through
// its path, and is neither searched for leftovers nor synced.
class Folder {
 public:
  explicit Folder(std::string const& path)
      : path_(path), fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Folder() {
    if (fd_ >= 0) close(fd_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The folder and the name to hand to the system's calls for the file of that name in it.
  int at() const { return fd_ >= 0 ? fd_ : AT_FDCWD; }
  std::string name(std::string const& file) const { return fd_ >= 0 ? file : path_ + "/" + file; }

  // Whether the file `fd` is the one at the name.
  bool holds(std::string const& file, int fd) const {
    struct stat atName, opened;
    return fstatat(at(), name(file).c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &opened) == 0 &&
           atName.st_dev == opened.st_dev && atName.st_ino == opened.st_ino;
  }

  // The names in the folder that are temporaries of the file.
  std::vector<std::string> temporaries(TemporaryName const& temporaries) const {
    std::vector<std::string> found;
    // A description of the listing's own, so the folder's stays unread.
    const int listing = fd_ >= 0 ? openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* d = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!d) {
      if (listing >= 0) close(listing);
      return found;
    }
    while (const dirent* e = readdir(d))
      if (temporaries.names(e->d_name)) found.push_back(e->d_name);
    closedir(d);
    return found;
  }

  // Whether the folder's names are on disk. A folder that could not be opened, or a system that syncs no folder,
  // answers yes: there is nothing more to be done.
  bool sync() const {
    if (fd_ < 0 || fsync(fd_) == 0) return true;
    // A folder may not support syncing (EINVAL, EROFS, ENOTSUP), or be synced only through a descriptor open for
    // writing, which a folder never is (EBADF).
    return errno == EINVAL || errno == EROFS || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EBADF;
  }

 private:
  const std::string path_;
  const int fd_;
};

// The lock that tells a live save's temporary: held as long as the descriptor is open, and taken without waiting.
// True too where the system has no such locks (flock fails for its own reasons): no save can take one there
// either, so none removes a temporary, live or not.
bool lock(int fd) {
  return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Removes the file's temporaries that no save holds locked. Each is locked here first, and is removed only while
// it is the file at its name.
void removeLeftovers(Folder const& folder, TemporaryName const& temporaries) {
  for (const std::string& name : folder.temporaries(temporaries)) {
    const int fd = openat(folder.at(), folder.name(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat s;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && folder.holds(name, fd))
      unlinkat(folder.at(), folder.name(name).c_str(), 0);
    close(fd);
  }
}

// A new temporary, open for writing and locked, its name stored in `temp`; -1 when none could be made.
int createTemporary(Folder const& folder, TemporaryName const& temporaries, std::string& temp) {
  for (int n = 0; n < kTries; ++n) {
    temp = temporaries.make(drawNumber());
    const int fd = openat(folder.at(), folder.name(temp).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    // Between making the file and locking it, another save may have taken it for a leftover: then it is locked by
    // that save, which removes it, or is gone from its name already. This save draws another name.
    if (lock(fd) && folder.holds(temp, fd)) return fd;
    close(fd);
  }
  return -1;
}

bool writeAll(int fd, void const* data, size_t bytes) {
  auto p = static_cast<char const*>(data);
  while (bytes > 0) {
    const ssize_t written = write(fd, p, bytes);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    p += written;
    bytes -= static_cast<size_t>(written);
  }
  return true;
}

#endif

}  // namespace

bool saveToFile(char const* path, void const* data, size_t bytes) {
  // An empty path would put the new file in the working folder under a temporary's name alone.
  if (!path || !*path || (bytes && !data)) return false;
#ifdef _WIN32
  std::wstring folder, name;
  if (!splitFullPath(path, folder, name) || name.empty()) return false;
  std::string utf8;
  UTFConvert::_16to8(name, utf8);
  const TemporaryName temporaries(utf8);
  removeLeftovers(folder, temporaries);
  const HANDLE h = createTemporary(folder, temporaries);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool renamed = writeAll(h, data, bytes) && FlushFileBuffers(h) && renameHeld(h, folder + name);
  if (!renamed) deleteHeld(h);
  // The new name, as the file's own metadata, reaches the disk with it.
  const bool synced = renamed && FlushFileBuffers(h);
  CloseHandle(h);
  return synced;
#else
  const std::string target(path);
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return false;
  const Folder folder(slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash));
  const TemporaryName temporaries(name);
  removeLeftovers(folder, temporaries);
  std::string temp;
  const int fd = createTemporary(folder, temporaries, temp);
  if (fd < 0) return false;
  const bool renamed =
      writeAll(fd, data, bytes) && fsync(fd) == 0 &&
      renameat(folder.at(), folder.name(temp).c_str(), folder.at(), folder.name(name).c_str()) == 0;
  // Still locked, the temporary is this save's alone to remove.
  if (!renamed) unlinkat(folder.at(), folder.name(temp).c_str(), 0);
  close(fd);
  // After the rename the name stands for the new file whatever the folder's sync answers; a failed sync is
  // reported all the same, as the name may not be on disk.
  return renamed && folder.sync();
#endif
}
