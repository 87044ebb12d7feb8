// The root of the script-style value and file-system types: each can say which kind it is.
#pragma once

namespace _JST {

// Kind codes returned by getType.
enum { kArray = 1, kNumber = 2, kString = 3, kFile = 4, kFolder = 5 };

template <template <class> class Alloc>
class Object {
 public:
  virtual ~Object() = default;
  virtual int getType() const = 0;
};

}  // namespace _JST
