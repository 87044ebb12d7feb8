/*
 * Tells what kind of thing a path names and reads a loadable file whole, with one implementation
 * per platform behind the same functions. On Windows each UTF-8 path is converted to UTF-16 and
 * handed to the wide-character calls; elsewhere it goes to stat, lstat and fopen as given.
 * readLoadableFile checks the path with isLoadableFile before it opens it, then reads it in fixed
 * chunks.
 */
#include "FileAccess.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>

#include "UTFConvert.h"
#include "aeString.h"

namespace {

// The result is a temporary, so each caller uses its c_str only within the same full expression.
aeU16string wide(char const* path) {
  aeU16string w;
  UTFConvert::_8to16(aeString(path), w);
  return w;
}

}  // namespace

bool isLoadableFile(char const* path) {
  if (!path || !*path) return false;
  struct _stat64 st;
  if (_wstat64(reinterpret_cast<const wchar_t*>(wide(path).c_str()), &st) != 0) return false;
  return (st.st_mode & _S_IFMT) == _S_IFREG && static_cast<uint64_t>(st.st_size) <= kMaxLoadableFileSize;
}

static FILE* openForReading(char const* path) {
  return _wfopen(reinterpret_cast<const wchar_t*>(wide(path).c_str()), L"rb");
}

bool isSymbolicLink(char const* path) {
  if (!path || !*path) return false;
  const DWORD a = GetFileAttributesW(reinterpret_cast<const wchar_t*>(wide(path).c_str()));
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool mayReplaceWithNewFile(char const* path) {
  if (!path || !*path) return false;
  // The attributes are those of the name itself: a reparse point is not followed.
  const DWORD a = GetFileAttributesW(reinterpret_cast<const wchar_t*>(wide(path).c_str()));
  // Only a name that does not exist may take a new file; any other failure, such as a denied
  // access, leaves the kind unknown and so refuses.
  if (a == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
  return (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

#else

bool isLoadableFile(char const* path) {
  if (!path || !*path) return false;
  struct stat st;
  // stat follows symbolic links, so a link to a small regular file counts as loadable.
  if (stat(path, &st) != 0) return false;
  return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kMaxLoadableFileSize;
}

static FILE* openForReading(char const* path) { return std::fopen(path, "rb"); }

bool isSymbolicLink(char const* path) {
  if (!path || !*path) return false;
  struct stat st;
  return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

bool mayReplaceWithNewFile(char const* path) {
  if (!path || !*path) return false;
  struct stat st;
  // lstat does not follow a link, so a link to a regular file is refused, since S_ISLNK is not
  // S_ISREG.
  if (lstat(path, &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

#endif

bool readLoadableFile(char const* path, aeString& text) {
  if (!isLoadableFile(path)) return false;
  FILE* f = openForReading(path);
  if (!f) return false;
  bool ok = true;
  try {
    text.clear();
    char buffer[16384];
    size_t n;
    // Bounded even if the file grows after it was measured.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < kMaxLoadableFileSize)
      text.append(buffer, n);
    ok = !std::ferror(f);
  } catch (...) {
    std::fclose(f);
    throw;
  }
  std::fclose(f);
  // The text ends at its first NUL, as every reader of kernel text expects.
  text.resize(std::strlen(text.c_str()));
  return ok;
}
