/*
 * Backs each handle with a heap Master block of data pointer and byte count and returns that
 * pointer's address, so dereferencing the handle gives the bytes and resizing moves only them.
 * Each call records its outcome in one shared value that MemError returns.
 */
#include "MacMemory.h"

#include <cstdlib>
#include <cstring>

namespace {

OSErr lastError = noErr;

// The master pointer and the size sit in one small block so that the handle is the address of the pointer.
struct Master {
  char* data;
  Size size;
};

Master* master(Handle h) { return reinterpret_cast<Master*>(h); }

}  // namespace

Handle NewHandle(Size byteCount) {
  if (byteCount < 0) {
    lastError = memFullErr;
    return nullptr;
  }
  Master* m = static_cast<Master*>(std::malloc(sizeof(Master)));
  // Zero bytes still allocates one, so null means only failure.
  char* data = m ? static_cast<char*>(std::calloc(byteCount ? byteCount : 1, 1)) : nullptr;
  if (!data) {
    std::free(m);
    lastError = memFullErr;
    return nullptr;
  }
  m->data = data;
  m->size = byteCount;
  lastError = noErr;
  return &m->data;
}

void DisposeHandle(Handle h) {
  if (!h) {
    lastError = nilHandleErr;
    return;
  }
  std::free(master(h)->data);
  std::free(master(h));
  lastError = noErr;
}

void SetHandleSize(Handle h, Size newSize) {
  if (!h) {
    lastError = nilHandleErr;
    return;
  }
  Master* m = master(h);
  char* data = newSize >= 0 ? static_cast<char*>(std::realloc(m->data, newSize ? newSize : 1)) : nullptr;
  if (!data) {
    lastError = memFullErr;
    return;
  }
  // Grown bytes are zeroed like NewHandle's; 4 to 10 clears bytes 4 to 9.
  if (newSize > m->size) std::memset(data + m->size, 0, newSize - m->size);
  m->data = data;
  m->size = newSize;
  lastError = noErr;
}

OSErr MemError() { return lastError; }
