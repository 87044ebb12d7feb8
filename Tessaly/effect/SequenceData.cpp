#include "SequenceData.h"

#include <cstring>

#include "GlobalData.h"

SequenceData::SequenceData() { registerHandle(); }

SequenceData::SequenceData(const SerializedSequenceData::Contents& flat)
    : filepath(flat.path, flat.pathLength),
      loadedFromMarker(flat.loadedFromMarker),
      applyDefaults(flat.applyDefaults) {
  registerHandle();
}

void SequenceData::registerHandle() {
  GlobalData* global = GlobalData::current();
  if (!global) throw static_cast<int>(PF_Err_INTERNAL_STRUCT_DAMAGED);
  global->sequenceHandles.push_back(getHandle(this));
}

SequenceData::~SequenceData() {
  if (GlobalData* global = GlobalData::current()) global->sequenceHandles.fast_remove(getHandle(this));
}

char const* SequenceData::getFilename(char const* path) {
  if (!path) return "";
  char const* slash = std::strrchr(path, '/');
  char const* backslash = std::strrchr(path, '\\');
  if (!slash) return backslash ? backslash : "";
  return (backslash && backslash > slash) ? backslash : slash;
}

PF_Handle SequenceData::serialize(PF_InData* in_data) const {
  const PF_UtilCallbacks* u = in_data->utils;
  const size_t size = SerializedSequenceData::sizeFor(filepath.size());
  if (size > UINT32_MAX) return nullptr;
  PF_Handle h = u->host_new_handle(static_cast<A_u_long>(size));
  if (!h) return nullptr;
  unsigned char* p = static_cast<unsigned char*>(u->host_lock_handle(h));
  if (!p) {
    u->host_dispose_handle(h);
    return nullptr;
  }
  const uint32_t version = SerializedSequenceData::kCurrentVersion;
  const uint32_t flags = applyDefaults ? SerializedSequenceData::kFlagApplyDefaults : 0;
  std::memcpy(p, &version, 4);
  std::memcpy(p + 4, &flags, 4);
  std::memcpy(p + SerializedSequenceData::kHeaderSize, filepath.data(), filepath.size());
  p[size - 1] = 0;
  u->host_unlock_handle(h);
  return h;
}

SequenceData* SequenceData::live(const GlobalData* global, PF_Handle h) {
  if (!global || !h || !*h) return nullptr;
  if (global->sequenceHandles.find(h) == global->sequenceHandles.size()) return nullptr;
  return reinterpret_cast<SequenceData*>(*h + sizeof(void*));
}

void SequenceData::dispose(PF_InData* in_data, PF_Handle h) {
  if (!h) return;
  if (SequenceData* seq = live(GlobalData::fromHandle(in_data->global_data), h))
    delete seq;
  else
    in_data->utils->host_dispose_handle(h);
}
