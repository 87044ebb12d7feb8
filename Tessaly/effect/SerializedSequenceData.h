// The flat form of an instance's sequence data, as the host stores it in a project. Version 1 (the one written):
// version word, flags word (bit 0: apply the kernel defaults at the next parameter update), then the file path
// with a terminating NUL. Version 0 (read only): version word, then the path. A later version, which a newer
// plug-in wrote, is not read but kept whole, to be handed back as it came.
#pragma once
#include <cstddef>
#include <cstdint>

struct SerializedSequenceData {
  uint32_t version;
  uint32_t flags;
  char filepath[1];

  static constexpr uint32_t kCurrentVersion = 1;
  static constexpr uint32_t kFlagApplyDefaults = 1;
  static constexpr size_t kHeaderSize = 8;
  static constexpr size_t kVersion0HeaderSize = 4;

  // What a record says, read strictly within its size: a path without a NUL ends at the record's end, a record
  // too short for its header, or of an unknown version, says nothing.
  struct Contents {
    bool known = false;  // version 0 or 1
    const char* path = "";
    size_t pathLength = 0;
    bool loadedFromMarker = false;
    bool applyDefaults = true;
    // A record of a later version than this plug-in knows: its version and all of its bytes (null otherwise).
    uint32_t laterVersion = 0;
    const char* laterRecord = nullptr;
    size_t laterRecordSize = 0;
  };
  static Contents read(const void* record, size_t size);

  // Bytes of a version-1 record for a path of n bytes.
  static size_t sizeFor(size_t pathLength) { return kHeaderSize + pathLength + 1; }
};
