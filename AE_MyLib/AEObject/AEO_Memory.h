// AEO::Memory: one host memory handle, owned: freed when the wrapper ends.
#pragma once
#include "AEGP_MemorySuite.h"
#include "AEO_Base.h"
#include "aeString.h"

AEO_SUITE(AEGP_MemorySuite1, kAEGPMemorySuite, kAEGPMemorySuiteVersion1)

namespace AEO {

class Memory : public ObjectBase {
 public:
  // Takes over an existing handle (null is allowed: every call then records the host's refusal).
  Memory(SPBasicSuite& basic, _Up_OpaqueMem** handle);
  // A new handle of `size` bytes.
  Memory(SPBasicSuite& basic, char const* name, unsigned int size, int flags);
  // Frees the handle whenever there is one: a pending error must not leak host memory.
  ~Memory() override;
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  void* Lock() const;
  void Unlock() const;
  unsigned int GetSize() const;
  void Resize(char const* name, unsigned int size) const;

  // The text in the handle up to its first NUL, never reading beyond the handle's size; empty on any failure.
  aeString getText() const;
  // The same for UTF-16 text: up to its first zero unit, within the handle's size.
  aeU16string getText16() const;

  // Plain blocks backed by host handles: the handle sits in a header word in front of the block.
  static void* alloc(SPBasicSuite& basic, unsigned int size);
  static void free(SPBasicSuite& basic, void* block);

 private:
  AEGP_MemHandle mem_;
  Suite<AEGP_MemorySuite1> memory_;
};

}  // namespace AEO
