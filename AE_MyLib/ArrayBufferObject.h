// ArrayBufferObject<T>: an array of plain records in one host memory handle (HandleArray), grown and shrunk with
// alloc. The mipmap keeps its level worlds in one.
#pragma once
#include <type_traits>

#include "HandleArray.h"

template <class T>
class ArrayBufferObject : public HandleArray {
  static_assert(std::is_trivially_copyable<T>::value, "the host moves the elements as bytes");

 public:
  explicit ArrayBufferObject(PF_InData* in_data) : HandleArray(in_data) {}

  // See HandleArray::resize; a negative n is refused with PF_Err_OUT_OF_MEMORY and changes nothing.
  A_Err alloc(int n) {
    return n < 0 ? static_cast<A_Err>(PF_Err_OUT_OF_MEMORY) : resize(static_cast<uint64_t>(n), sizeof(T));
  }
  int GetCount() const { return count; }
  // Element i, or null when i is not one of 0 to GetCount() - 1. Valid until the next alloc.
  T* GetP(int i) const { return static_cast<T*>(element(i, sizeof(T))); }
};

extern template class ArrayBufferObject<PF_LayerDef>;
