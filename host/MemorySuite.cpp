/*
 * Implements the memory suite over the active host's HandleHeap, turning AEGP memory handles into
 * the heap's PF_Handle and back by cast. Every call checks for an active host and a non-null
 * handle. Each call with an output pointer gives it an empty value before any later check can
 * fail. newTextHandle copies a string into a new handle.
 */
#include "MemorySuite.h"

#include <cstring>

#include "AEGP_MemorySuite.h"
#include "SimHost.h"

namespace tsyhost {

namespace {

HandleHeap* heap() { return SimHost::active() ? &SimHost::active()->memHandles() : nullptr; }
PF_Handle pf(AEGP_MemHandle h) { return reinterpret_cast<PF_Handle>(h); }

A_Err newMemHandle(AEGP_PluginID, const A_char*, AEGP_MemSize size, AEGP_MemFlag, AEGP_MemHandle* out) {
  if (!out) return A_Err_PARAMETER;
  *out = nullptr;
  if (!heap()) return A_Err_GENERIC;
  PF_Handle h = heap()->newHandle(size);
  if (!h) return A_Err_ALLOC;
  *out = reinterpret_cast<AEGP_MemHandle>(h);
  return A_Err_NONE;
}

A_Err freeMemHandle(AEGP_MemHandle h) {
  if (!h || !heap()) return A_Err_PARAMETER;
  // Both branches dispose; only the result code tells a live handle from a stale or unknown one.
  if (!heap()->isLive(pf(h))) {
    heap()->dispose(pf(h));  // records the misuse
    return A_Err_PARAMETER;
  }
  heap()->dispose(pf(h));
  return A_Err_NONE;
}

A_Err lockMemHandle(AEGP_MemHandle h, void** out) {
  if (!out) return A_Err_PARAMETER;
  *out = nullptr;
  if (!h || !heap()) return A_Err_PARAMETER;
  *out = heap()->lock(pf(h));
  return *out ? A_Err_NONE : A_Err_GENERIC;
}

A_Err unlockMemHandle(AEGP_MemHandle h) {
  if (!h || !heap()) return A_Err_PARAMETER;
  // ok is taken before unlock changes the count; unlock still runs when ok is false.
  const bool ok = heap()->isLive(pf(h)) && heap()->lockCount(pf(h)) > 0;
  heap()->unlock(pf(h));
  return ok ? A_Err_NONE : A_Err_PARAMETER;
}

A_Err getMemHandleSize(AEGP_MemHandle h, AEGP_MemSize* size) {
  if (!size) return A_Err_PARAMETER;
  *size = 0;
  if (!h || !heap() || !heap()->isLive(pf(h))) return A_Err_PARAMETER;
  *size = static_cast<AEGP_MemSize>(heap()->size(pf(h)));
  return A_Err_NONE;
}

A_Err resizeMemHandle(const A_char*, AEGP_MemSize size, AEGP_MemHandle h) {
  if (!h || !heap()) return A_Err_PARAMETER;
  PF_Handle p = pf(h);
  // A true result from the heap's resize is reported as an allocation failure.
  return heap()->resize(size, &p) ? A_Err_ALLOC : A_Err_NONE;
}

A_Err setMemReportingOn(A_Boolean) { return A_Err_NONE; }

A_Err getMemStats(AEGP_PluginID, A_long* count, A_long* size) {
  // With no active host the statistics read as zero rather than failing.
  if (count) *count = heap() ? static_cast<A_long>(heap()->liveCount()) : 0;
  if (size) *size = heap() ? static_cast<A_long>(heap()->liveBytes()) : 0;
  return A_Err_NONE;
}

const AEGP_MemorySuite1 kMemorySuite1 = {newMemHandle,     freeMemHandle,   lockMemHandle,
                                         unlockMemHandle,  getMemHandleSize, resizeMemHandle,
                                         setMemReportingOn, getMemStats};

}  // namespace

void registerMemorySuite(SuiteRegistry& registry) {
  registry.add(kAEGPMemorySuite, kAEGPMemorySuiteVersion1, &kMemorySuite1);
}

AEGP_MemHandle newTextHandle(const std::string& text, bool terminate) {
  if (!heap()) return nullptr;
  // terminate adds one byte, so "abc" makes a 4-byte handle ending in a zero.
  PF_Handle h = heap()->newHandle(text.size() + (terminate ? 1 : 0));
  if (!h) return nullptr;
  // An empty unterminated text gives a zero-size handle, into which nothing is copied.
  if (!text.empty()) std::memcpy(*h, text.data(), text.size());
  if (terminate) (*h)[text.size()] = '\0';  // a new handle's bytes need not be zero
  return reinterpret_cast<AEGP_MemHandle>(h);
}

}  // namespace tsyhost
