// Script-style files and folders over UTF-8 paths. Paths are handed to the operating system as they are (converted
// to UTF-16 on Windows); an empty path, or one holding a NUL byte, names nothing and every call on it fails.
#pragma once
#include <cstdio>

#include "_JST_Object.h"
#include "_JST_String.h"

namespace _JST {

template <template <class> class Alloc>
class Folder;

template <template <class> class Alloc>
class _FileSys : public Object<Alloc> {
 public:
  explicit _FileSys(String<Alloc> const& path) : path_(path) {}
  ~_FileSys() override = 0;

  virtual bool exists() const;
  String<Alloc> fullName() const { return path_; }
  // The part after the last "/" or "\", and the folder before it (empty when there is no separator).
  String<Alloc> name() const;
  Folder<Alloc> parent() const;

 protected:
  // Position just after the last separator; 0 without one.
  unsigned long afterLastSeparator() const;
  // Whether the path can name anything at all.
  bool usable() const;

  String<Alloc> path_;
};

template <template <class> class Alloc>
class File : public _FileSys<Alloc> {
 public:
  enum SEEK_MODE { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };
  enum Mode { kClosed = 0, kRead = 1, kWrite = 2, kEdit = 3, kAppend = 4 };

  explicit File(String<Alloc> const& path) : _FileSys<Alloc>(path) {}
  ~File() override;
  // One object per open stream.
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int getType() const override { return kFile; }

  // 'r' read, 'w' write (truncates), 'e' read and write an existing file, 'a' append. Closes any open stream first.
  bool open(char mode);
  bool close();
  // Up to `count` bytes (0: the rest of the file), cut at the first NUL.
  String<Alloc> read(unsigned long count = 0);
  // One line without its line feed; a CR right after the line feed belongs to the line ending too.
  String<Alloc> readln();
  bool write(String<Alloc> const& text);
  // From the end, the position is the file's size minus `pos`.
  bool seek(long pos, SEEK_MODE mode = SEEK_FROM_START);
  long tell() const;
  bool eof() const;
  // Deletes the file; refused while this object holds it open.
  bool remove();

  int mode() const { return mode_; }

 private:
  int mode_ = kClosed;
  std::FILE* stream_ = nullptr;
};

template <template <class> class Alloc>
class Folder : public _FileSys<Alloc> {
 public:
  explicit Folder(String<Alloc> const& path) : _FileSys<Alloc>(path) {}
  int getType() const override { return kFolder; }

  // One level: the parent must exist. False when the folder exists already.
  bool create();
  // Only an empty folder can be removed.
  bool remove();
  // Full paths of the entries, in the order the operating system lists them.
  Array<Alloc> getFiles() const;
  Array<Alloc> getFolders() const;

 private:
  Array<Alloc> list(bool folders) const;
};

}  // namespace _JST
