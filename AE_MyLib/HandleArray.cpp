/*
 * Keeps count elements in one host handle, resizing it in place and zeroing any bytes beyond the
 * elements it held before.
 */
#include "HandleArray.h"

#include <cstring>

#include "HostHandle.h"

HandleArray::~HandleArray() { hostDisposeHandle(in_data, handle); }

A_Err HandleArray::resize(uint64_t n, size_t elementSize) {
  if (n == static_cast<uint64_t>(count)) return PF_Err_NONE;
  if (n == 0) {
    hostDisposeHandle(in_data, handle);
    handle = nullptr;
    count = 0;
    return PF_Err_NONE;
  }
  // Counts are A_long and handles are measured in 32 bits: anything larger cannot be asked for.
  A_u_long bytes = 0;
  if (n > INT32_MAX || !handleBytes(n, elementSize, &bytes)) return PF_Err_OUT_OF_MEMORY;
  size_t kept = 0;
  if (handle) {
    if (A_Err e = hostResizeHandle(in_data, bytes, &handle)) return e;
    kept = static_cast<size_t>(count) * elementSize;
  } else {
    handle = hostNewHandle(in_data, bytes);
    if (!handle) return PF_Err_OUT_OF_MEMORY;
  }
  // kept is the old elements' byte size; when shrinking it is at least bytes and nothing is
  // zeroed. Example: 16-byte elements grown from 2 to 5 keep the first 32 bytes and zero the rest.
  if (bytes > kept) std::memset(*handle + kept, 0, bytes - kept);
  count = static_cast<A_long>(n);
  return PF_Err_NONE;
}

void* HandleArray::element(A_long i, size_t elementSize) const {
  if (!handle || i < 0 || i >= count) return nullptr;
  return *handle + static_cast<size_t>(i) * elementSize;
}
