/*
 * Tests AEO::Memory, which owns one host memory handle, together with its static alloc and free
 * helpers for plain blocks, against the fixture's handle heap. After each wrapper's scope, the
 * heap's live count shows whether the destructor freed the handle, including when an error is
 * pending. Injected failures — a refused allocation, a refused lock, an oversized request and a
 * withheld memory suite — check that errors are recorded and that no handle leaks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AEO_Memory.h"
#include "HostFixture.h"
#include "MemorySuite.h"

namespace {

class AEOMemory : public HostFixture {
 protected:
  SPBasicSuite& basic() { return *host.suites().basic(); }
  tsyhost::HandleHeap& heap() { return host.memHandles(); }
};

TEST_F(AEOMemory, AllocatesLocksResizesAndFreesItsHandle) {
  {
    AEO::Memory m(basic(), "test", 16, AEGP_MemFlag_CLEAR);
    EXPECT_EQ(m.err, 0);
    EXPECT_EQ(heap().liveCount(), 1u);
    EXPECT_EQ(m.GetSize(), 16u);
    char* p = static_cast<char*>(m.Lock());
    ASSERT_NE(p, nullptr);
    std::strcpy(p, "hello");
    m.Unlock();
    // Growing from 16 to 64 bytes keeps the contents: "hello" is still read back afterwards.
    m.Resize("test", 64);
    EXPECT_EQ(m.GetSize(), 64u);
    EXPECT_EQ(m.getText(), "hello");
    EXPECT_EQ(m.err, 0);
  }
  EXPECT_EQ(heap().liveCount(), 0u);
}

TEST_F(AEOMemory, NullHandleRecordsTheRefusalAndFreesNothing) {
  {
    // With a null handle, Lock fails and records an error. GetSize then answers 0 without
    // replacing that error.
    AEO::Memory m(basic(), static_cast<AEGP_MemHandle>(nullptr));
    EXPECT_EQ(m.Lock(), nullptr);
    EXPECT_NE(m.err, 0);
    const A_Err first = m.err;
    EXPECT_EQ(m.GetSize(), 0u);
    EXPECT_EQ(m.err, first);
  }
  // No misuse shows that the destructor never passes the null handle to the heap.
  EXPECT_EQ(heap().misuseCount(), 0u);
}

TEST_F(AEOMemory, FreesItsHandleEvenWithAnErrorPending) {
  {
    AEO::Memory m(basic(), "test", 8, 0);
    m.err = 99;  // as after any failed call
    EXPECT_EQ(m.Lock(), nullptr);
    EXPECT_EQ(m.GetSize(), 0u);
  }
  EXPECT_EQ(heap().liveCount(), 0u);
}

TEST_F(AEOMemory, RefusedAllocationLeavesTheErrorAndNoHandle) {
  // The first allocation is refused, so construction records A_Err_ALLOC and holds no handle.
  heap().failNthNew(1);
  {
    AEO::Memory m(basic(), "test", 8, 0);
    EXPECT_EQ(m.err, A_Err_ALLOC);
    EXPECT_EQ(m.Lock(), nullptr);
  }
  EXPECT_EQ(heap().liveCount(), 0u);
}

TEST_F(AEOMemory, TextStopsAtTheHandleEndWhenNoNulIsThere) {
  // The false flag makes a three-byte handle with no terminator. The reader stops at the handle's
  // end, and with an embedded zero at that zero.
  AEO::Memory m(basic(), tsyhost::newTextHandle("abc", false));
  EXPECT_EQ(m.GetSize(), 3u);
  EXPECT_EQ(m.getText(), "abc");
  AEO::Memory n(basic(), tsyhost::newTextHandle(std::string("ab\0cd", 5), true));
  EXPECT_EQ(n.getText(), "ab");
}

TEST_F(AEOMemory, PlainBlocksRoundTripAndNullFreeDoesNothing) {
  void* b = AEO::Memory::alloc(basic(), 100);
  ASSERT_NE(b, nullptr);
  std::memset(b, 0xAB, 100);
  EXPECT_EQ(heap().liveCount(), 1u);
  // Each block carries a pointer-sized header word before the caller's bytes, e.g. 108 live bytes
  // for 100 on a 64-bit build.
  EXPECT_EQ(heap().liveBytes(), 100 + sizeof(void*));
  AEO::Memory::free(basic(), b);
  // Freeing null is a no-op.
  AEO::Memory::free(basic(), nullptr);
  EXPECT_EQ(heap().liveCount(), 0u);
  EXPECT_EQ(host.suites().acquired(kAEGPMemorySuite, 1), host.suites().released(kAEGPMemorySuite, 1));
}

TEST_F(AEOMemory, AllocFailuresGiveNullAndLeaveNoHandle) {
  heap().failNthNew(1);
  EXPECT_EQ(AEO::Memory::alloc(basic(), 8), nullptr);
  heap().failNthLock(1);
  EXPECT_EQ(AEO::Memory::alloc(basic(), 8), nullptr);
  EXPECT_EQ(AEO::Memory::alloc(basic(), 0xFFFFFFFFu), nullptr) << "the header word must not wrap the size";
  host.suites().withhold(kAEGPMemorySuite, 1);
  EXPECT_EQ(AEO::Memory::alloc(basic(), 8), nullptr);
  EXPECT_EQ(heap().liveCount(), 0u);
}

// Without the memory suite, Lock reports kSPSuiteNotFoundError and the destructor cannot free the
// handle, so it stays live.
TEST_F(AEOMemory, MissingSuiteIsRecordedAndTheDestructorSkipsTheFree) {
  AEGP_MemHandle h = tsyhost::newTextHandle("x");
  host.suites().withhold(kAEGPMemorySuite, 1);
  {
    AEO::Memory m(basic(), h);
    EXPECT_EQ(m.Lock(), nullptr);
    EXPECT_EQ(m.err, kSPSuiteNotFoundError);
  }
  EXPECT_EQ(heap().liveCount(), 1u);
  host.suites().withhold(kAEGPMemorySuite, 1, false);
  // Once the suite is back, a second wrapper over the same handle frees it at the end of the test.
  AEO::Memory cleanup(basic(), h);
}

}  // namespace
