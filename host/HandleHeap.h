// Host memory handles with a ledger: every live handle, its size and lock depth, and the calls the plug-in made
// that the host would reject (unknown handles, unbalanced unlocks). Requests can be refused on purpose.
#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "AE_Effect.h"

namespace tsyhost {

class HandleHeap {
 public:
  HandleHeap() = default;
  ~HandleHeap();
  HandleHeap(const HandleHeap&) = delete;
  HandleHeap& operator=(const HandleHeap&) = delete;

  PF_Handle newHandle(size_t size);
  void* lock(PF_Handle h);
  void unlock(PF_Handle h);
  void dispose(PF_Handle h);
  size_t size(PF_Handle h) const;
  PF_Err resize(size_t newSize, PF_Handle* h);

  bool isLive(PF_Handle h) const { return blocks_.count(h) != 0; }
  int lockCount(PF_Handle h) const;
  size_t liveCount() const { return blocks_.size(); }
  size_t liveBytes() const;
  size_t newCount() const { return newCount_; }
  // Locks given so far, whether or not undone since.
  size_t lockCalls() const { return lockCalls_; }
  size_t misuseCount() const { return misuse_; }
  const std::string& lastMisuse() const { return lastMisuse_; }

  // Refuse the nth request from now on (1 = the next one); 0 turns the refusal off.
  void failNthNew(size_t n) { failNew_ = n; }
  void failNthLock(size_t n) { failLock_ = n; }
  // The byte new handles, and the bytes a resize adds, are filled with (0 unless set): a host need not clear them,
  // and a test can see that nothing relies on it.
  void fillNew(unsigned char byte) { fill_ = byte; }

  // Empty when every handle was disposed and no misuse was seen; otherwise a description for a test failure.
  std::string leakReport() const;

 private:
  struct Block {
    char* data;  // first, so a PF_Handle (the address of this field) dereferences to the data like a host handle
    size_t size;
    int locks;
  };
  void misuse(const std::string& what);

  std::map<PF_Handle, std::unique_ptr<Block>> blocks_;
  size_t newCount_ = 0;
  size_t lockCalls_ = 0;
  size_t failNew_ = 0;
  size_t failLock_ = 0;
  unsigned char fill_ = 0;
  size_t misuse_ = 0;
  std::string lastMisuse_;
};

}  // namespace tsyhost
