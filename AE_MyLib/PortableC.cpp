#include "PortableC.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <string>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include "UTFConvert.h"
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::wstring wide(char const* s) {
  std::wstring w;
  UTFConvert::_8to16(std::string(s), w);
  return w;
}
#endif

void removeFile(char const* path) {
#ifdef _WIN32
  _wremove(wide(path).c_str());
#else
  std::remove(path);
#endif
}

// The stream's length in bytes, read by seeking to its end: -1 when it cannot seek or tell.
long long streamLength(FILE* f) {
#ifdef _WIN32
  if (_fseeki64(f, 0, SEEK_END) != 0) return -1;
  return _ftelli64(f);
#else
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return ftello(f);
#endif
}

// What the stream holds, through to the disk.
bool syncToDisk(FILE* f) {
  if (std::fflush(f) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}

// A descriptor open for writing on a file that this call made: errno is EEXIST when the name was taken already, and
// the file is then left alone. Permissions are what a new file gets under the process's umask.
int createExclusive(std::string const& path) {
#ifdef _WIN32
  int fd = -1;
  const int flags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT;
  const errno_t err = _wsopen_s(&fd, wide(path.c_str()).c_str(), flags, _SH_DENYRW, _S_IREAD | _S_IWRITE);
  if (err != 0) errno = err;
  return err == 0 ? fd : -1;
#else
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

// A new file of this save's own beside `path`, its name stored in `temp`; null when none could be made. The name
// holds the process's id and the first count from 1 up that no file has yet: a name is only ever taken by making
// its file, so two saves, of one process or of two, never write into or remove each other's file, and a file
// left by a process that died with the same id is passed over.
FILE* createBeside(std::string const& path, std::string& temp) {
#ifdef _WIN32
  const std::string process = std::to_string(GetCurrentProcessId());
#else
  const std::string process = std::to_string(getpid());
#endif
  // So many names taken at once means files left behind, not saves under way: the save gives up.
  for (int count = 1; count <= 100; ++count) {
    temp = path + "." + process + "-" + std::to_string(count) + ".partial";
    const int fd = createExclusive(temp);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return nullptr;
#ifdef _WIN32
    FILE* f = _fdopen(fd, "wb");
    if (!f) _close(fd);
#else
    FILE* f = fdopen(fd, "wb");
    if (!f) close(fd);
#endif
    if (!f) removeFile(temp.c_str());
    return f;
  }
  return nullptr;
}

// The file at `from` takes the name `to`, replacing a file there, and the change of name reaches the disk.
bool renameOver(char const* from, char const* to) {
#ifdef _WIN32
  return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  if (std::rename(from, to) != 0) return false;
  // The name lives in the folder, which is synced on its own. The file has its name by now whatever this answers,
  // and some file systems cannot sync a folder at all, so a failure here is no failure of the save.
  const std::string path(to);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
#endif
}

}  // namespace

char const* substring(char const* text, int start, int end) {
  if (!text) return nullptr;
  const long long length = static_cast<long long>(std::strlen(text));
  const long long s = start < 0 ? 0 : start;
  const long long e = end < length ? end : length;
  if (s > e) return nullptr;
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(e - s + 1)));
  if (!copy) return nullptr;
  std::memcpy(copy, text + s, static_cast<size_t>(e - s));
  copy[e - s] = '\0';
  return copy;
}

FILE* MP_fopen(FILE** out, char const* path, char const* mode) {
  FILE* f = nullptr;
#ifdef _WIN32
  if (_wfopen_s(&f, wide(path).c_str(), wide(mode).c_str()) != 0) f = nullptr;
#else
  f = std::fopen(path, mode);
#endif
  if (out) *out = f;
  return f;
}

int MP_sprintf(char* destination, unsigned int size, char const* format, ...) {
  va_list args;
  va_start(args, format);
#ifdef _WIN32
  // The bounded form answers -1 for a cut output; the whole length comes from counting on a copy of the values.
  va_list count;
  va_copy(count, args);
  const int length = _vscprintf(format, count);
  va_end(count);
  if (size > 0) _vsnprintf_s(destination, size, _TRUNCATE, format, args);
#else
  const int length = std::vsnprintf(destination, size, format, args);
#endif
  va_end(args);
  return length;
}

char* MP_strcat(char* destination, unsigned int size, char const* source) {
  // Without a NUL inside the buffer there is no text end to append at, and no room that is known to be ours.
  if (size == 0 || ::strnlen(destination, size) == size) return destination;
#ifdef _WIN32
  strncat_s(destination, size, source, _TRUNCATE);
#else
  const size_t used = std::strlen(destination);
  const size_t n = ::strnlen(source, size - used - 1);
  std::memcpy(destination + used, source, n);
  destination[used + n] = '\0';
#endif
  return destination;
}

void MP_strcpy(char* destination, unsigned int size, char const* source) {
  if (size == 0) return;
#ifdef _WIN32
  strncpy_s(destination, size, source, _TRUNCATE);
#else
  const size_t n = ::strnlen(source, size - 1);
  std::memcpy(destination, source, n);
  destination[n] = '\0';
#endif
}

int MP_fprintf(FILE* stream, char const* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vfprintf(stream, format, args);
  va_end(args);
  return n;
}

char* loadFromFile(char const* path, char const* mode) {
  FILE* f = nullptr;
  if (!MP_fopen(&f, path, mode)) return nullptr;
  // A stream that cannot tell its length (a pipe, a file that does not seek to its end) would be read into a
  // block of the wrong size; one too long to address gets no block either.
  const long long n = streamLength(f);
  char* block = nullptr;
  if (n >= 0 && static_cast<unsigned long long>(n) < SIZE_MAX)
    block = static_cast<char*>(std::calloc(static_cast<size_t>(n) + 1, 1));
  if (block && std::fseek(f, 0, SEEK_SET) == 0) {
    std::fread(block, 1, static_cast<size_t>(n), f);
    block[n] = '\0';
  } else {
    std::free(block);
    block = nullptr;
  }
  std::fclose(f);
  return block;
}

bool saveToFile(char const* path, void const* data, size_t bytes) {
  // An empty path would put the new file in the working folder under its suffix alone.
  if (!path || !*path || (bytes && !data)) return false;
  std::string temp;
  FILE* f = createBeside(path, temp);
  if (!f) return false;
  bool whole = (bytes == 0 || std::fwrite(data, bytes, 1, f) == 1) && syncToDisk(f);
  whole = std::fclose(f) == 0 && whole;
  if (whole && renameOver(temp.c_str(), path)) return true;
  removeFile(temp.c_str());
  return false;
}
