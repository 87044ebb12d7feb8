// A vector in host memory, with a search and an unordered removal.
#pragma once
#include <vector>

#include "aeAllocator.h"

template <class T>
class aeVector : public std::vector<T, aeAllocator<T>> {
 public:
  typedef std::vector<T, aeAllocator<T>> base;
  using base::base;

  // Index of the first element equal to v, or size() when there is none.
  unsigned long find(const T& v) const {
    unsigned long i = 0;
    for (; i < this->size(); ++i)
      if ((*this)[i] == v) break;
    return i;
  }

  // Removes the first element equal to v by moving the last element into its place; the order is not kept.
  bool fast_remove(const T& v) {
    unsigned long i = find(v);
    if (i == this->size()) return false;
    if (i + 1 != this->size()) (*this)[i] = std::move(this->back());
    this->pop_back();
    return true;
  }
};
