/*
 * Owns host memory handles through the memory suite. A Memory either takes over a handle produced
 * by another call or creates one, and its destructor frees it. The text readers lock the handle,
 * copy up to the first zero within the handle's size, then unlock. The static alloc and free pair
 * gives plain pointers backed by handles: each handle is stored in a word just before its block,
 * which is how free finds it again.
 */
#include "AEO_Memory.h"

#include <cstring>
#include <limits>

namespace AEO {

namespace {
// One pointer's width, which holds the handle that free reads back.
constexpr unsigned int kHeader = sizeof(void*);
}

Memory::Memory(SPBasicSuite& basic, _Up_OpaqueMem** handle) : mem_(handle), memory_(basic) {}

Memory::Memory(SPBasicSuite& basic, char const* name, unsigned int size, int flags) : mem_(nullptr), memory_(basic) {
  hostCall(memory_, &AEGP_MemorySuite1::AEGP_NewMemHandle, g_PluginID, name, size, flags, &mem_);
}

Memory::~Memory() {
  if (mem_) disposeCall(memory_, &AEGP_MemorySuite1::AEGP_FreeMemHandle, mem_);
}

void* Memory::Lock() const {
  void* p = nullptr;
  hostCall(memory_, &AEGP_MemorySuite1::AEGP_LockMemHandle, mem_, &p);
  return p;
}

void Memory::Unlock() const { hostCall(memory_, &AEGP_MemorySuite1::AEGP_UnlockMemHandle, mem_); }

unsigned int Memory::GetSize() const {
  AEGP_MemSize size = 0;
  hostCall(memory_, &AEGP_MemorySuite1::AEGP_GetMemHandleSize, mem_, &size);
  return size;
}

void Memory::Resize(char const* name, unsigned int size) const {
  hostCall(memory_, &AEGP_MemorySuite1::AEGP_ResizeMemHandle, name, size, mem_);
}

aeString Memory::getText() const {
  aeString text;
  const unsigned int size = GetSize();
  if (err) return text;
  if (const char* p = static_cast<const char*>(Lock())) {
    // strnlen stops at the handle's size. A 5-byte handle holding "hello" with no NUL gives
    // exactly five characters.
    text.assign(p, static_cast<unsigned long>(strnlen(p, size)));
    Unlock();
  }
  return text;
}

aeU16string Memory::getText16() const {
  aeU16string text;
  const unsigned int size = GetSize();
  if (err) return text;
  if (const unsigned short* p = static_cast<const unsigned short*>(Lock())) {
    // The byte size becomes whole 16-bit units and a trailing odd byte is dropped; for example, 7
    // bytes give 3 units.
    const unsigned int units = size / sizeof(unsigned short);
    unsigned int n = 0;
    while (n < units && p[n]) ++n;
    text.assign(p, n);
    Unlock();
  }
  return text;
}

void* Memory::alloc(SPBasicSuite& basic, unsigned int size) {
  // size + kHeader must fit in unsigned int. With 8-byte pointers, the largest size accepted is
  // the maximum minus 8.
  if (size > std::numeric_limits<unsigned int>::max() - kHeader) return nullptr;
  void* block = nullptr;
  withSuiteOnce<AEGP_MemorySuite1>(basic, [&](const AEGP_MemorySuite1& s) -> A_Err {
    AEGP_MemHandle h = nullptr;
    A_Err e = s.AEGP_NewMemHandle(g_PluginID, "", size + kHeader, AEGP_MemFlag_NONE, &h);
    if (e || !h) return e;
    void* p = nullptr;
    e = s.AEGP_LockMemHandle(h, &p);
    if (e || !p) {
      // Nobody could ever free a handle we do not hand out.
      s.AEGP_FreeMemHandle(h);
      return e;
    }
    // The handle stays locked for the whole life of the block. Its value fills the first kHeader
    // bytes, and the caller gets the address just past them.
    std::memcpy(p, &h, kHeader);
    block = static_cast<char*>(p) + kHeader;
    return 0;
  });
  return block;
}

void Memory::free(SPBasicSuite& basic, void* block) {
  if (!block) return;
  AEGP_MemHandle h;
  // block must come from alloc: the handle is read back from the header word in front of it.
  std::memcpy(&h, static_cast<char*>(block) - kHeader, kHeader);
  withSuiteOnce<AEGP_MemorySuite1>(basic, [&](const AEGP_MemorySuite1& s) -> A_Err {
    // Unlocking matches the lock that alloc left in place. If the unlock fails, the handle is not
    // freed.
    A_Err e = s.AEGP_UnlockMemHandle(h);
    if (!e) e = s.AEGP_FreeMemHandle(h);
    return e;
  });
}

}  // namespace AEO
