/*
 * Exercises a heap that owns the bytes each handle points at. Locking returns the same address as
 * dereferencing the handle, and a lock count and a leak report follow each handle's life. Resizing
 * keeps the handle and its bytes, misuse is counted instead of crashing, and chosen requests can
 * be made to fail once.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "HandleHeap.h"

namespace {

using tsyhost::HandleHeap;

TEST(HandleHeap, HandleDereferencesToItsDataAndTracksLocks) {
  HandleHeap heap;
  PF_Handle h = heap.newHandle(16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(heap.size(h), 16u);
  char* p = static_cast<char*>(heap.lock(h));
  EXPECT_EQ(p, *h);
  EXPECT_EQ(heap.lockCount(h), 1);
  std::memcpy(p, "0123456789abcdef", 16);
  heap.unlock(h);
  EXPECT_EQ(heap.lockCount(h), 0);
  EXPECT_NE(heap.leakReport(), "");
  heap.dispose(h);
  EXPECT_EQ(heap.leakReport(), "");
}

TEST(HandleHeap, ResizeKeepsTheHandleAndTheBytesButNotWhileLocked) {
  HandleHeap heap;
  PF_Handle h = heap.newHandle(4);
  std::memcpy(*h, "abcd", 4);
  PF_Handle same = h;
  EXPECT_EQ(heap.resize(8, &h), PF_Err_NONE);
  EXPECT_EQ(h, same);
  // Before fillNew is called, bytes added by growing are zero.
  EXPECT_EQ(std::memcmp(*h, "abcd\0\0\0\0", 8), 0);
  heap.fillNew(0xCD);
  EXPECT_EQ(heap.resize(10, &h), PF_Err_NONE);
  EXPECT_EQ(std::memcmp(*h, "abcd\0\0\0\0\xCD\xCD", 10), 0) << "grown bytes hold the fill byte, as new handles do";
  heap.lock(h);
  // Resizing is refused while the handle is locked, even to shrink it.
  EXPECT_NE(heap.resize(2, &h), PF_Err_NONE);
  heap.unlock(h);
  heap.dispose(h);
}

TEST(HandleHeap, MisuseIsRecordedNotCrashed) {
  HandleHeap heap;
  PF_Handle h = heap.newHandle(1);
  heap.unlock(h);
  heap.dispose(h);
  heap.dispose(h);
  EXPECT_EQ(heap.lock(h), nullptr);
  // The three misuses are unlocking an unlocked handle, the second dispose, and locking a disposed
  // handle.
  EXPECT_EQ(heap.misuseCount(), 3u);
  EXPECT_NE(heap.leakReport(), "");
}

TEST(HandleHeap, RefusesTheNthRequestOnce) {
  HandleHeap heap;
  // Counting starts at 1, so the second newHandle is refused and the third succeeds again.
  heap.failNthNew(2);
  PF_Handle a = heap.newHandle(1);
  PF_Handle b = heap.newHandle(1);
  PF_Handle c = heap.newHandle(1);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  heap.failNthLock(1);
  EXPECT_EQ(heap.lock(a), nullptr);
  EXPECT_NE(heap.lock(a), nullptr);
  heap.unlock(a);
  // What was given is counted, what was refused is not.
  EXPECT_EQ(heap.newCount(), 2u);
  EXPECT_EQ(heap.lockCalls(), 1u);
  heap.dispose(a);
  heap.dispose(c);
  EXPECT_EQ(heap.leakReport(), "");
}

}  // namespace
