/*
 * Tests for host-backed memory. AEMalloc takes one host handle per block and locks it. It stores
 * the handle in a pointer-sized header and returns the address just past that header; getHandle
 * and AEFree work back from that address. AEAlignedAlloc adds alignment on top of AEMalloc, and
 * aeBase sends operator new through the same memory. aeAllocator adapts it for standard
 * containers. Every call needs the current aeLibInit that HostFixture provides, and that context's
 * own block always counts as one live handle.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "HostFixture.h"
#include "aeAllocator.h"

namespace {

constexpr unsigned long W = sizeof(void*);

using Memory = HostFixture;

TEST_F(Memory, BlockIsOneLockedHandleWithTheHandleInTheHeader) {
  char* p = static_cast<char*>(AEMalloc(100));
  ASSERT_NE(p, nullptr);
  PF_Handle h = getHandle(p);
  EXPECT_TRUE(host.handles().isLive(h));
  EXPECT_EQ(host.handles().lockCount(h), 1);
  // The handle sits at *h and the caller's bytes start W later, so the handle is W bytes larger
  // than asked: 108 for 100 bytes with 8-byte pointers.
  EXPECT_EQ(*h + W, p);
  EXPECT_EQ(getAEAllocatedSize(h), static_cast<int64_t>(100 + W));
  std::memset(p, 0xAB, 100);
  AEFree(p);
  EXPECT_FALSE(host.handles().isLive(h));
}

TEST_F(Memory, ZeroBytesStillGiveABlockAndNullFreesNothing) {
  void* p = AEMalloc(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(getAEAllocatedSize(getHandle(p)), static_cast<int64_t>(W));
  AEFree(p);
  AEFree(nullptr);
  EXPECT_EQ(getHandle(nullptr), nullptr);
}

TEST_F(Memory, HostRefusalGivesNullAndLeavesNothing) {
  host.handles().failNthNew(1);
  EXPECT_EQ(AEMalloc(16), nullptr);
  host.handles().failNthLock(1);
  EXPECT_EQ(AEMalloc(16), nullptr);
  // The first refusal comes at handle creation and the second at locking. Either way, only the
  // context's block remains live.
  EXPECT_EQ(host.handles().liveCount(), 1u) << "only the call block";
}

TEST_F(Memory, SizesThatWouldWrapGiveNull) {
  // Adding the W-byte header to these sizes would wrap past the top of unsigned long; for example
  // ~0ul - W + 1 + W wraps to 0. They must be rejected before any host request, which is why
  // newCount stays at the context's single handle.
  EXPECT_EQ(AEMalloc(~0ul), nullptr);
  EXPECT_EQ(AEMalloc(~0ul - W + 1), nullptr);
  EXPECT_EQ(AEAlignedAlloc(~0ul, 16), nullptr);
  EXPECT_EQ(AEAlignedAlloc(~0ul - 20, 16), nullptr);
  EXPECT_EQ(host.handles().newCount(), 1u) << "no request reached the host";
}

TEST_F(Memory, FreeOutsideACommandDoesNothing) {
  void* p = AEMalloc(8);
  PF_Handle h = getHandle(p);
  // Without a context, AEFree leaves the handle live. A later context can still free a block taken
  // under an earlier one.
  context.reset();
  AEFree(p);
  EXPECT_EQ(AEMalloc(8), nullptr);
  EXPECT_TRUE(host.handles().isLive(h));
  context = std::make_unique<aeLibInit>(PF_Cmd_SEQUENCE_SETDOWN, 0, &in_data);
  AEFree(p);
  EXPECT_FALSE(host.handles().isLive(h));
}

TEST_F(Memory, AlignedBlocksAreAlignedAndKeepTheRawAddressInFront) {
  for (unsigned long a : {1ul, 2ul, 8ul, 16ul, 64ul, 4096ul}) {
    char* q = static_cast<char*>(AEAlignedAlloc(33, a));
    ASSERT_NE(q, nullptr) << a;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % a, 0u) << a;
    char* raw;
    // The aligned pointer is preceded by W bytes holding the raw address AEMalloc returned;
    // AEAlignedFree reads it back from there. The padding never exceeds a - 1, so the 33 bytes end
    // within raw + 33 + a + W - 1.
    std::memcpy(&raw, q - W, W);
    EXPECT_GE(q - raw, static_cast<ptrdiff_t>(W));
    EXPECT_LE(q + 33, raw + 33 + a + W - 1) << "size bytes fit behind q";
    if (a == 1) {
      // Alignment 1 needs no padding, so q sits directly after the stored raw pointer.
      EXPECT_EQ(q, raw + W);
    }
    std::memset(q, 1, 33);
    AEAlignedFree(q);
  }
  AEAlignedFree(nullptr);
}

TEST_F(Memory, AlignmentMustBeAPowerOfTwo) {
  // Zero and any alignment that is not a power of two give null instead of a block.
  for (unsigned long a : {0ul, 3ul, 12ul, 100ul}) EXPECT_EQ(AEAlignedAlloc(8, a), nullptr) << a;
}

struct Probe : aeBase {
  explicit Probe(int v) : value(v) { ++alive; }
  ~Probe() override { --alive; }
  int value;
  static int alive;
};
int Probe::alive = 0;

struct Throwing : aeBase {
  Throwing() { throw std::runtime_error("ctor"); }
};

TEST_F(Memory, aeBaseObjectsLiveInHostMemory) {
  Probe* p = new Probe(5);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(host.handles().isLive(getHandle(p)));
  EXPECT_EQ(Probe::alive, 1);
  aeBase* b = p;
  delete b;
  EXPECT_EQ(Probe::alive, 0);
}

TEST_F(Memory, aeBaseWithoutMemoryBuildsNothing) {
  // When the host refuses the handle, new on an aeBase type yields null and the constructor never
  // runs, so alive stays 0.
  host.handles().failNthNew(1);
  Probe* p = new Probe(5);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(Probe::alive, 0);
}

TEST_F(Memory, aeBaseConstructorThatThrowsGivesTheBlockBack) {
  EXPECT_THROW(new Throwing, std::runtime_error);
  // When a constructor throws, its block is released, leaving only the context's handle live.
  EXPECT_EQ(host.handles().liveCount(), 1u);
}

TEST_F(Memory, AllocatorThrowsBadAllocWithoutMemory) {
  aeAllocator<int> a;
  host.handles().failNthNew(1);
  EXPECT_THROW(a.allocate(4), std::bad_alloc);
  // A count of half of size_t's range times sizeof(int) would overflow, so it throws as well,
  // before any host request.
  EXPECT_THROW(a.allocate(~size_t(0) / 2), std::bad_alloc);
  int* p = a.allocate(4);
  a.deallocate(p, 4);
  // Allocators compare equal across element types, so memory from one may be given back through
  // another.
  EXPECT_TRUE(aeAllocator<int>() == aeAllocator<char>());
}

}  // namespace
