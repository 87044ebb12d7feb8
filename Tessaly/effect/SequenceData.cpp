/*
 * Covers the lifetime, registry and flat form of an instance's sequence data. Each SequenceData
 * adds its handle to the global sequenceHandles when built and removes it when destroyed. live
 * uses that list to tell a live instance from a flat record held in the same kind of handle, and
 * dispose deletes the one or frees the other. serialize writes either the kept later-version
 * record unchanged, or a header of version and flags followed by the path and a closing zero.
 */
#include "SequenceData.h"

#include <cstring>

#include "GlobalData.h"

SequenceData::SequenceData() { registerHandle(); }

SequenceData::SequenceData(const SerializedSequenceData::Contents& flat)
    : filepath(flat.path, flat.pathLength),
      loadedFromMarker(flat.loadedFromMarker),
      applyDefaults(flat.applyDefaults) {
  if (flat.laterRecord) laterRecord.assign(flat.laterRecord, flat.laterRecordSize);
  registerHandle();
}

void SequenceData::registerHandle() {
  GlobalData* global = GlobalData::current();
  // The error code is thrown as an int, which ends the command.
  if (!global) throw static_cast<int>(PF_Err_INTERNAL_STRUCT_DAMAGED);
  global->sequenceHandles.push_back(getHandle(this));
}

SequenceData::~SequenceData() {
  if (GlobalData* global = GlobalData::current()) global->sequenceHandles.fast_remove(getHandle(this));
}

// Returns the last separator and what follows it. "a/b\\c.k" gives "\\c.k", and a path with no
// separator gives "".
char const* SequenceData::getFilename(char const* path) {
  if (!path) return "";
  char const* slash = std::strrchr(path, '/');
  char const* backslash = std::strrchr(path, '\\');
  if (!slash) return backslash ? backslash : "";
  return (backslash && backslash > slash) ? backslash : slash;
}

namespace {

// A new host handle of `size` bytes, locked; null (and nothing kept) when the host gives no memory for it.
PF_Handle newLockedHandle(const PF_UtilCallbacks* u, size_t size, unsigned char*& p) {
  // The host takes a 32-bit size.
  if (size > UINT32_MAX) return nullptr;
  PF_Handle h = u->host_new_handle(static_cast<A_u_long>(size));
  if (!h) return nullptr;
  p = static_cast<unsigned char*>(u->host_lock_handle(h));
  if (!p) {
    u->host_dispose_handle(h);
    return nullptr;
  }
  return h;
}

}  // namespace

PF_Handle SequenceData::serialize(PF_InData* in_data) const {
  const PF_UtilCallbacks* u = in_data->utils;
  unsigned char* p = nullptr;
  // A record written by a later version is handed back byte for byte, so its contents survive
  // saving.
  if (keepsLaterRecord()) {
    PF_Handle h = newLockedHandle(u, laterRecord.size(), p);
    if (!h) return nullptr;
    std::memcpy(p, laterRecord.data(), laterRecord.size());
    u->host_unlock_handle(h);
    return h;
  }
  const size_t size = SerializedSequenceData::sizeFor(filepath.size());
  PF_Handle h = newLockedHandle(u, size, p);
  if (!h) return nullptr;
  const uint32_t version = SerializedSequenceData::kCurrentVersion;
  const uint32_t flags = applyDefaults ? SerializedSequenceData::kFlagApplyDefaults : 0;
  // The version sits at offset 0 and the flags at offset 4, then the path starts at kHeaderSize.
  std::memcpy(p, &version, 4);
  std::memcpy(p + 4, &flags, 4);
  std::memcpy(p + SerializedSequenceData::kHeaderSize, filepath.data(), filepath.size());
  // The last byte of the size from sizeFor ends the path with a zero.
  p[size - 1] = 0;
  u->host_unlock_handle(h);
  return h;
}

SequenceData* SequenceData::live(const GlobalData* global, PF_Handle h) {
  if (!global || !h || !*h) return nullptr;
  // find returns size() when the handle is not registered, which means a flat record.
  if (global->sequenceHandles.find(h) == global->sequenceHandles.size()) return nullptr;
  // The instance is read from sizeof(void*) bytes past the start of the handle's memory.
  return reinterpret_cast<SequenceData*>(*h + sizeof(void*));
}

void SequenceData::dispose(PF_InData* in_data, PF_Handle h) {
  if (!h) return;
  // Deleting a live instance also unregisters it; any other handle is freed as plain host memory.
  if (SequenceData* seq = live(GlobalData::fromHandle(in_data->global_data), h))
    delete seq;
  else
    in_data->utils->host_dispose_handle(h);
}
