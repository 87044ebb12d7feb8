// Files and folders the user named: what kind of thing a path names, asked before a file is opened, written or put
// in place or a folder entered, and reading a kernel or graph file whole.
#pragma once
#include <cstdint>

#include "aeString.h"

// Kernel and graph files are text of a few kilobytes; anything far larger is not one.
constexpr uint64_t kMaxLoadableFileSize = 64u << 20;

// True when path names a regular file of at most kMaxLoadableFileSize bytes: a folder, a FIFO or a device that
// happens to carry the extension must not block the host or fill memory.
bool isLoadableFile(char const* path);

// True when nothing is at path, or a regular file that is not itself a link (nor, on Windows, any reparse point):
// a name that a new file may be put in place of (saveToFile) without touching anything else of the user's. A link,
// a folder, a FIFO or a device is the user's to keep, as is a name whose kind cannot be told.
bool mayReplaceWithNewFile(char const* path);

// True when path itself is a symbolic link (or, on Windows, any reparse point), whatever it points to.
bool isSymbolicLink(char const* path);

// The whole content of a loadable file (see isLoadableFile) into text; false when it is not one or cannot be read.
bool readLoadableFile(char const* path, aeString& text);
