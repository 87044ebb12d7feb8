/*
 * Parses a host flat record into Contents without reading past its size. The path is not copied:
 * Contents.path and laterRecord point into the record, so the record must outlive the Contents.
 */
#include "SerializedSequenceData.h"

#include <cstring>

namespace {

// memcpy reads the word without assuming the record is aligned, in the machine's own byte order.
uint32_t wordAt(const unsigned char* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

size_t boundedLength(const char* s, size_t limit) {
  const void* nul = std::memchr(s, 0, limit);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - s) : limit;
}

}  // namespace

SerializedSequenceData::Contents SerializedSequenceData::read(const void* record, size_t size) {
  Contents c;
  const unsigned char* bytes = static_cast<const unsigned char*>(record);
  if (!bytes || size < kVersion0HeaderSize) return c;
  const uint32_t version = wordAt(bytes);
  size_t offset = 0;
  // A version-1 record shorter than its 8-byte header falls to the last branch and, since 1 is not
  // above kCurrentVersion, reads as unknown.
  if (version == 1 && size >= kHeaderSize) {
    offset = kHeaderSize;
    c.applyDefaults = (wordAt(bytes + 4) & kFlagApplyDefaults) != 0;
  } else if (version == 0) {
    offset = kVersion0HeaderSize;
  } else {
    if (version > kCurrentVersion) {
      c.laterVersion = version;
      c.laterRecord = static_cast<const char*>(record);
      c.laterRecordSize = size;
    }
    return c;
  }
  c.known = true;
  c.path = reinterpret_cast<const char*>(bytes + offset);
  // For a 12-byte version-1 record holding "ab" and two NULs, the path length is 2. Without a NUL
  // the path runs to the record's end.
  c.pathLength = boundedLength(c.path, size - offset);
  // Version 0 had no flags: a stored path means loaded from a marker with no defaults, and an
  // empty path applies them.
  if (version == 0) {
    c.loadedFromMarker = c.pathLength != 0;
    c.applyDefaults = c.pathLength == 0;
  }
  return c;
}
