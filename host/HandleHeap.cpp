/*
 * Keeps a ledger of host memory handles. It maps each handle (the address of its block's data
 * field) to the block's bytes, size and lock depth. Because the key is that field's address, the
 * handle stays fixed while resize swaps the bytes. Locking, unlocking, disposing or resizing an
 * unknown handle, and an unlock with no lock, are recorded as misuse rather than failing hard.
 * Countdown counters refuse one chosen new or lock request, and leakReport summarises whatever is
 * left.
 */
#include "HandleHeap.h"

#include <cstring>
#include <sstream>

namespace tsyhost {

HandleHeap::~HandleHeap() {
  for (auto& kv : blocks_) delete[] kv.second->data;
}

PF_Handle HandleHeap::newHandle(size_t size) {
  // A countdown: with failNew_ = 2, the first call succeeds and the second returns null. The
  // counter then stays 0, so only that one request is refused, and a refused request adds nothing
  // to newCount_.
  if (failNew_ && --failNew_ == 0) return nullptr;
  auto b = std::make_unique<Block>();
  // A zero-byte request still gets one byte, so data is never null, while size records 0.
  b->data = new char[size ? size : 1];
  std::memset(b->data, fill_, size ? size : 1);
  b->size = size;
  b->locks = 0;
  // The block lives behind a unique_ptr, so &b->data keeps its address after the move into the
  // map.
  PF_Handle h = &b->data;
  blocks_[h] = std::move(b);
  ++newCount_;
  return h;
}

void* HandleHeap::lock(PF_Handle h) {
  auto it = blocks_.find(h);
  if (it == blocks_.end()) {
    misuse("lock of an unknown handle");
    return nullptr;
  }
  // A refused lock returns null without raising the lock depth or lockCalls_.
  if (failLock_ && --failLock_ == 0) return nullptr;
  ++it->second->locks;
  ++lockCalls_;
  return it->second->data;
}

void HandleHeap::unlock(PF_Handle h) {
  auto it = blocks_.find(h);
  if (it == blocks_.end()) return misuse("unlock of an unknown handle");
  if (it->second->locks == 0) return misuse("unlock of a handle that is not locked");
  --it->second->locks;
}

void HandleHeap::dispose(PF_Handle h) {
  auto it = blocks_.find(h);
  if (it == blocks_.end()) return misuse("dispose of an unknown handle");
  delete[] it->second->data;
  blocks_.erase(it);
}

size_t HandleHeap::size(PF_Handle h) const {
  auto it = blocks_.find(h);
  return it == blocks_.end() ? 0 : it->second->size;
}

PF_Err HandleHeap::resize(size_t newSize, PF_Handle* hp) {
  if (!hp) return PF_Err_BAD_CALLBACK_PARAM;
  auto it = blocks_.find(*hp);
  if (it == blocks_.end()) {
    misuse("resize of an unknown handle");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  Block& b = *it->second;
  // A locked handle cannot move, as on the real host.
  if (b.locks > 0) return PF_Err_OUT_OF_MEMORY;
  char* d = new char[newSize ? newSize : 1];
  std::memset(d, fill_, newSize ? newSize : 1);
  // Only the smaller of the two sizes is copied, so bytes added by growing keep the fill value.
  std::memcpy(d, b.data, b.size < newSize ? b.size : newSize);
  delete[] b.data;
  b.data = d;
  b.size = newSize;
  return PF_Err_NONE;
}

int HandleHeap::lockCount(PF_Handle h) const {
  auto it = blocks_.find(h);
  return it == blocks_.end() ? -1 : it->second->locks;
}

size_t HandleHeap::liveBytes() const {
  size_t n = 0;
  for (auto& kv : blocks_) n += kv.second->size;
  return n;
}

void HandleHeap::misuse(const std::string& what) {
  ++misuse_;
  lastMisuse_ = what;
}

std::string HandleHeap::leakReport() const {
  if (blocks_.empty() && misuse_ == 0) return {};
  std::ostringstream os;
  if (!blocks_.empty()) {
    os << blocks_.size() << " live handle(s), " << liveBytes() << " bytes:";
    int shown = 0;
    for (auto& kv : blocks_) {
      // At most 8 blocks are listed; the counts before the list still cover all of them.
      if (++shown > 8) break;
      os << " [" << kv.second->size << " bytes, " << kv.second->locks << " lock(s)]";
    }
  }
  if (misuse_) os << (blocks_.empty() ? "" : "; ") << misuse_ << " misuse(s), last: " << lastMisuse_;
  return os.str();
}

}  // namespace tsyhost
