// A standard allocator over host memory: containers that use it live in AEMalloc blocks.
#pragma once
#include <cstddef>
#include <limits>
#include <new>

#include "aeLibInit.h"

template <class T>
struct aeAllocator {
  typedef T value_type;
  typedef T* pointer;
  typedef const T* const_pointer;
  typedef T& reference;
  typedef const T& const_reference;
  typedef size_t size_type;
  typedef ptrdiff_t difference_type;
  template <class U>
  struct rebind {
    typedef aeAllocator<U> other;
  };

  aeAllocator() noexcept = default;
  template <class U>
  aeAllocator(const aeAllocator<U>&) noexcept {}

  // Standard containers cannot take a null block, so a missing one (outside a host call, or the host refused
  // memory) is reported as std::bad_alloc; the entry point turns that into an internal-error result.
  T* allocate(size_t n) {
    if (n > std::numeric_limits<unsigned long>::max() / sizeof(T)) throw std::bad_alloc();
    void* p = AEMalloc(static_cast<unsigned long>(n * sizeof(T)));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { AEFree(p); }

  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  void destroy(U* p) {
    p->~U();
  }
  size_t max_size() const noexcept { return std::numeric_limits<unsigned long>::max() / sizeof(T); }
};

template <class T, class U>
bool operator==(const aeAllocator<T>&, const aeAllocator<U>&) noexcept {
  return true;
}
template <class T, class U>
bool operator!=(const aeAllocator<T>&, const aeAllocator<U>&) noexcept {
  return false;
}
