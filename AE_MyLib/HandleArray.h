// The storage shared by the buffer objects: count elements of one size in a single memory handle of the call
// data's handle callbacks (HostHandle.h), reached through the handle's master pointer without locking. The array
// owns the handle and disposes of it when it dies; it cannot be copied.
#pragma once
#include <cstddef>
#include <cstdint>

#include "AE_Effect.h"

class HandleArray {
 public:
  HandleArray(const HandleArray&) = delete;
  HandleArray& operator=(const HandleArray&) = delete;

  // Null while the array is empty.
  PF_Handle GetHandle() const { return handle; }

 protected:
  explicit HandleArray(PF_InData* in) : count(0), handle(nullptr), in_data(in) {}
  ~HandleArray();

  // Makes the array n elements long. n equal to count does nothing; 0 disposes of the handle. Growing or
  // shrinking keeps the handle and the elements it still holds, and new elements start as zero bytes. Errors: a
  // refused resize leaves the array as it was; a refused new handle, or a count whose bytes the host cannot
  // measure, leaves it as it was too (empty when it had no handle) and returns PF_Err_OUT_OF_MEMORY.
  A_Err resize(uint64_t n, size_t elementSize);
  // Element i, or null when i is not one of 0 to count - 1.
  void* element(A_long i, size_t elementSize) const;

  A_long count;
  PF_Handle handle;
  PF_InData* in_data;
};
