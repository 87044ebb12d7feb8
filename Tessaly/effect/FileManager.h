// Objects loaded from files, found again by the path they were loaded from. Entries are kept in the order they
// were made and are never removed; the owner of the manager deletes the objects.
#pragma once
#include <cstring>
#include <vector>

#include "aeAllocator.h"
#include "aeString.h"

template <class T>
class FileManager {
 public:
  struct LoadedObj {
    aeString path;
    T* object;
  };
  typedef std::vector<LoadedObj, aeAllocator<LoadedObj>> List;

  // The object of the first entry whose path equals path byte for byte, or null.
  T* getObject(char const* path) const {
    if (!path) return nullptr;
    for (const LoadedObj& e : entries_)
      if (e.path == path) return e.object;
    return nullptr;
  }

  // Appends {path, object}; refuses (false) only to shadow a cached object with a null one.
  bool setObject(char const* path, T* object) {
    if (!object && getObject(path)) return false;
    entries_.push_back(LoadedObj{aeString(path), object});
    return true;
  }

  const List& entries() const { return entries_; }

 private:
  List entries_;
};
