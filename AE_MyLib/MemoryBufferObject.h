// MemoryBufferObject: raw bytes in one host memory handle (HandleArray).
#pragma once
#include "HandleArray.h"

class MemoryBufferObject : public HandleArray {
 public:
  explicit MemoryBufferObject(PF_InData* in_data) : HandleArray(in_data) {}

  // n bytes; see HandleArray::resize.
  A_Err Alloc(unsigned long n) { return resize(n, 1); }
  unsigned long GetMemorySize() const { return static_cast<unsigned long>(count); }
};
