/*
 * Runs the File and Folder operations on the operating system. Each call first checks that the
 * path can name something, then passes it to a small set of platform helpers: wide-character C
 * runtime and Find calls on Windows, POSIX stat, fopen and readdir elsewhere. A File keeps one
 * stdio stream together with the mode it was opened in. open, read, write and seek all act on that
 * stream, and remove is refused while the stream is open. Folder listing hands back full child
 * paths, built with the separator the platform helper supplies.
 */
#include "_JST_FileSys.h"

#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "aeAllocator.h"

#ifdef _WIN32
#include <direct.h>
#include <windows.h>

#include <string>

#include "UTFConvert.h"
#else
#include <dirent.h>
#include <unistd.h>
#endif

namespace _JST {

namespace {

// The operating system's side, on paths already known to be usable.
#ifdef _WIN32
template <class S>
std::wstring wide(const S& s) {
  std::wstring w;
  UTFConvert::_8to16(s, w);
  return w;
}
template <class S>
bool osStat(const S& p, bool* isDir, long long* size) {
  struct _stat64 st;
  // _wstat64 is used so that sizes beyond 32 bits come back whole.
  if (_wstat64(wide(p).c_str(), &st) != 0) return false;
  if (isDir) *isDir = (st.st_mode & _S_IFDIR) != 0;
  if (size) *size = st.st_size;
  return true;
}
template <class S>
std::FILE* osOpen(const S& p, const char* mode) {
  // _wfopen takes its mode as a wide string, so the mode is widened too.
  return _wfopen(wide(p).c_str(), wide(std::string(mode)).c_str());
}
template <class S>
bool osRemove(const S& p) {
  return _wremove(wide(p).c_str()) == 0;
}
template <class S>
bool osMkdir(const S& p) {
  return _wmkdir(wide(p).c_str()) == 0;
}
template <class S>
bool osRmdir(const S& p) {
  return _wrmdir(wide(p).c_str()) == 0;
}
template <class S, class Visit>
void osList(const S& p, Visit visit) {
  WIN32_FIND_DATAW fd;
  // The "\*.*" pattern matches every entry in the folder, and each result already carries its
  // directory flag.
  HANDLE h = FindFirstFileW((wide(p) + L"\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  // Closed however the listing ends: a visit can run out of host memory.
  const std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> listing(h, FindClose);
  do {
    // The "." and ".." entries would make a caller walk back into the same folder or its parent.
    if (!std::wcscmp(fd.cFileName, L".") || !std::wcscmp(fd.cFileName, L"..")) continue;
    std::string name;
    UTFConvert::_16to8(std::wstring(fd.cFileName), name);
    // The platform separator is handed to the visitor so it can build the child's path.
    visit(name.c_str(), "\\", (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileW(h, &fd));
}
#else
template <class S>
bool osStat(const S& p, bool* isDir, long long* size) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return false;
  if (isDir) *isDir = S_ISDIR(st.st_mode);
  if (size) *size = static_cast<long long>(st.st_size);
  return true;
}
template <class S>
std::FILE* osOpen(const S& p, const char* mode) {
  return std::fopen(p.c_str(), mode);
}
template <class S>
bool osRemove(const S& p) {
  return std::remove(p.c_str()) == 0;
}
template <class S>
bool osMkdir(const S& p) {
  // The 0777 permissions are further narrowed by the process umask.
  return ::mkdir(p.c_str(), 0777) == 0;
}
template <class S>
bool osRmdir(const S& p) {
  return ::rmdir(p.c_str()) == 0;
}
template <class S, class Visit>
void osList(const S& p, Visit visit) {
  // Closed however the listing ends: a visit can run out of host memory.
  const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(p.c_str()), ::closedir);
  if (!d) return;
  while (const dirent* e = ::readdir(d.get())) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    // readdir gives no reliable directory flag, so each child is stat'ed by its full path. An
    // entry that cannot be stat'ed, for example one removed in the meantime, is skipped.
    S child = p;
    child += "/";
    child += e->d_name;
    bool isDir = false;
    if (!osStat(child, &isDir, nullptr)) continue;
    visit(e->d_name, "/", isDir);
  }
}
#endif

}  // namespace

// ---- _FileSys

template <template <class> class A>
_FileSys<A>::~_FileSys() = default;

template <template <class> class A>
bool _FileSys<A>::usable() const {
  const auto& p = path_.str();
  // c_str() would end the path at an embedded NUL and so name a different file; such paths are
  // treated as naming nothing.
  return !p.empty() && p.find('\0') == _string<A>::npos;
}

template <template <class> class A>
unsigned long _FileSys<A>::afterLastSeparator() const {
  const size_t at = path_.str().find_last_of("/\\");
  // Both separators are accepted on every platform. For "a/b\c.txt" the last separator is at 3, so
  // the result is 4: the name is "c.txt" and the parent is "a/b".
  return at == _string<A>::npos ? 0 : static_cast<unsigned long>(at + 1);
}

template <template <class> class A>
bool _FileSys<A>::exists() const {
  return usable() && osStat(path_.str(), nullptr, nullptr);
}

template <template <class> class A>
String<A> _FileSys<A>::name() const {
  const unsigned long at = afterLastSeparator();
  return String<A>(path_.c_str() + at, path_.length() - at);
}

template <template <class> class A>
Folder<A> _FileSys<A>::parent() const {
  const unsigned long at = afterLastSeparator();
  // at - 1 leaves out the separator itself, so "/x" also gets an empty parent.
  return Folder<A>(at ? String<A>(path_.c_str(), at - 1) : String<A>());
}

// ---- File

template <template <class> class A>
File<A>::~File() {
  // Closing here keeps the stream from outliving the object.
  close();
}

template <template <class> class A>
bool File<A>::open(char mode) {
  // Any earlier stream is closed even when the new mode or path turns out to be unusable.
  close();
  if (!this->usable()) return false;
  const char* streamMode;
  switch (mode) {
    // Binary modes keep Windows from translating line endings, so byte counts and positions match
    // the file.
    case 'r': mode_ = kRead, streamMode = "rb"; break;
    case 'w': mode_ = kWrite, streamMode = "wb"; break;
    // "rb+" fails when the file does not exist; 'w' is the mode that creates one.
    case 'e': mode_ = kEdit, streamMode = "rb+"; break;
    case 'a': mode_ = kAppend, streamMode = "ab"; break;
    default: return false;
  }
  stream_ = osOpen(this->path_.str(), streamMode);
  return stream_ != nullptr;
}

template <template <class> class A>
bool File<A>::close() {
  bool ok = true;
  // The stream is forgotten and the mode reset even if fclose reports a failure.
  if (stream_) ok = std::fclose(stream_) == 0;
  stream_ = nullptr;
  mode_ = kClosed;
  return ok;
}

template <template <class> class A>
String<A> File<A>::read(unsigned long count) {
  if (!stream_) return String<A>();
  // Never more than is there: a caller's count cannot size the buffer beyond the file.
  const long here = tell();
  unsigned long remaining = 0;
  if (here >= 0 && seek(0, SEEK_FROM_END)) {
    const long end = tell();
    if (end > here) remaining = static_cast<unsigned long>(end - here);
  }
  // Goes back to where the read starts, because the measurement moved the stream to the end.
  seek(here, SEEK_FROM_START);
  if (count == 0 || count > remaining) count = remaining;
  typename _string<A>::base bytes;
  bytes.resize(count);
  const size_t got = count ? std::fread(&bytes[0], 1, count, stream_) : 0;
  // resize filled the buffer with zeros, so strnlen over the bytes read stops at the first NUL or
  // at got, whichever comes first.
  bytes.resize(strnlen(bytes.data(), got));
  return String<A>(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

template <template <class> class A>
String<A> File<A>::readln() {
  if (!stream_) return String<A>();
  typename _string<A>::base line;
  int c;
  while ((c = std::fgetc(stream_)) != EOF && c != '\n')
    if (c) line.push_back(static_cast<char>(c));
  if (c == '\n') {
    const long afterLineFeed = std::ftell(stream_);
    const int next = std::fgetc(stream_);
    // Peeks one byte past the line feed and seeks back unless it was a CR, so "a\n\rb" reads as
    // "a" and then "b".
    if (next != EOF && next != '\r') std::fseek(stream_, afterLineFeed, SEEK_SET);
  }
  return String<A>(line.data(), static_cast<unsigned long>(line.size()));
}

template <template <class> class A>
bool File<A>::write(String<A> const& text) {
  // mode_ below kWrite means closed or read-only; write, edit and append all pass. Empty text
  // counts as a failure.
  if (!stream_ || mode_ < kWrite || text.length() == 0) return false;
  // Writing one element of the text's full length makes success all-or-nothing: fwrite returns 1
  // only when every byte went out.
  return std::fwrite(text.c_str(), text.length(), 1, stream_) == 1;
}

template <template <class> class A>
bool File<A>::seek(long pos, SEEK_MODE mode) {
  if (!stream_) return false;
  switch (mode) {
    case SEEK_FROM_START: return std::fseek(stream_, pos, SEEK_SET) == 0;
    case SEEK_FROM_CURRENT: return std::fseek(stream_, pos, SEEK_CUR) == 0;
    case SEEK_FROM_END: {
      // The size comes from the file system, which sees only what has been flushed.
      std::fflush(stream_);
      long long size = 0;
      if (!osStat(this->path_.str(), nullptr, &size)) return false;
      // With a size of 100 and pos 10 the stream goes to 90; a pos of 0 goes to the end.
      return std::fseek(stream_, static_cast<long>(size - pos), SEEK_SET) == 0;
    }
  }
  return false;
}

template <template <class> class A>
long File<A>::tell() const {
  return stream_ ? std::ftell(stream_) : -1;
}

template <template <class> class A>
bool File<A>::eof() const {
  // A closed file reports end of file, so read loops stop.
  return !stream_ || std::feof(stream_) != 0;
}

template <template <class> class A>
bool File<A>::remove() {
  // An open stream is refused so the object never holds a stream to a deleted path.
  if (stream_ || !this->usable()) return false;
  return osRemove(this->path_.str());
}

// ---- Folder

template <template <class> class A>
bool Folder<A>::create() {
  return this->usable() && osMkdir(this->path_.str());
}

template <template <class> class A>
bool Folder<A>::remove() {
  return this->usable() && osRmdir(this->path_.str());
}

template <template <class> class A>
Array<A> Folder<A>::list(bool folders) const {
  Array<A> out;
  if (!this->usable()) return out;
  osList(this->path_.str(), [&](const char* name, const char* separator, bool isDir) {
    // One listing is shared by getFiles and getFolders; each keeps only the entries of its own
    // kind.
    if (isDir != folders) return;
    String<A> child = this->path_;
    child += separator;
    child += name;
    out.push(child);
  });
  return out;
}

template <template <class> class A>
Array<A> Folder<A>::getFiles() const {
  return list(false);
}

template <template <class> class A>
Array<A> Folder<A>::getFolders() const {
  return list(true);
}

// Only the aeAllocator forms are compiled here, since the member templates are defined in this
// file alone.
template class _FileSys<aeAllocator>;
template class File<aeAllocator>;
template class Folder<aeAllocator>;

}  // namespace _JST
