/*
 * Makes, resizes and disposes memory handles through the call's host callbacks when both new and
 * dispose exist, and otherwise, outside Windows, through system handles; each function chooses the
 * same way from the same call data.
 */
#include "HostHandle.h"

#ifndef _WIN32
#include "MacMemory.h"
#endif

namespace {

const PF_UtilCallbacks* hostCallbacks(const PF_InData* in) {
  const PF_UtilCallbacks* u = in ? in->utils : nullptr;
  return (u && u->host_new_handle && u->host_dispose_handle) ? u : nullptr;
}

}  // namespace

bool handleBytes(uint64_t n, size_t elementSize, A_u_long* bytes) {
  // Checked before multiplying, so the product never wraps: n = 2^30 with elementSize 8 is
  // refused, and elementSize 0 gives 0 bytes.
  if (elementSize && n > UINT32_MAX / elementSize) return false;
  *bytes = static_cast<A_u_long>(n * elementSize);
  return true;
}

PF_Handle hostNewHandle(const PF_InData* in, A_u_long size) {
  if (const PF_UtilCallbacks* u = hostCallbacks(in)) return u->host_new_handle(size);
#ifdef _WIN32
  return nullptr;
#else
  return NewHandle(static_cast<Size>(size));
#endif
}

PF_Err hostResizeHandle(const PF_InData* in, A_u_long size, PF_Handle* handle) {
  if (!handle || !*handle) return PF_Err_BAD_CALLBACK_PARAM;
  // A host without a resize callback refuses rather than falling back to system handles.
  if (const PF_UtilCallbacks* u = hostCallbacks(in))
    return u->host_resize_handle ? u->host_resize_handle(size, handle) : static_cast<PF_Err>(PF_Err_INVALID_CALLBACK);
#ifdef _WIN32
  return PF_Err_INVALID_CALLBACK;
#else
  SetHandleSize(*handle, static_cast<Size>(size));
  return MemError() == noErr ? PF_Err_NONE : static_cast<PF_Err>(PF_Err_OUT_OF_MEMORY);
#endif
}

void hostDisposeHandle(const PF_InData* in, PF_Handle handle) {
  if (!handle) return;
  if (const PF_UtilCallbacks* u = hostCallbacks(in)) return u->host_dispose_handle(handle);
#ifndef _WIN32
  DisposeHandle(handle);
#endif
}
