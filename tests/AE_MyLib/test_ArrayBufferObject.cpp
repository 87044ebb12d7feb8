/*
 * These tests check ArrayBufferObject<T> and MemoryBufferObject, which keep a typed array or a
 * byte block in a single handle from in_data's utility callbacks. They cover growing and shrinking
 * the same handle, disposing it on a count of zero, and refused and out-of-range requests. They
 * also cover disposal on destruction and falling back to system handles when a host callback is
 * absent. Because new handle bytes are prefilled with 0xCD, every zero the tests see must have
 * been written by the buffer itself.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "ArrayBufferObject.h"
#include "HostFixture.h"
#include "MemoryBufferObject.h"

namespace {

class HandleArrays : public HostFixture {
 protected:
  // The host need not clear what it gives, new handles or the bytes a resize adds: whatever an array shows as zero,
  // it cleared itself.
  void SetUp() override {
    HostFixture::SetUp();
    heap().fillNew(0xCD);
  }
  tsyhost::HandleHeap& heap() { return host.handles(); }

  // Stamps each element's width with 100 + i, so kept elements can be told from new ones after a
  // resize.
  static void fill(ArrayBufferObject<PF_LayerDef>& a) {
    for (int i = 0; i < a.GetCount(); ++i) a.GetP(i)->width = 100 + i;
  }
  static void expectFilled(const ArrayBufferObject<PF_LayerDef>& a, int n) {
    for (int i = 0; i < n; ++i) EXPECT_EQ(a.GetP(i)->width, 100 + i) << i;
  }
  // Compares whole elements byte for byte with a value-initialised PF_LayerDef, so any leftover
  // 0xCD byte fails.
  static void expectZero(const ArrayBufferObject<PF_LayerDef>& a, int from, int to) {
    const PF_LayerDef zero{};
    for (int i = from; i < to; ++i) EXPECT_EQ(std::memcmp(a.GetP(i), &zero, sizeof zero), 0) << "new element " << i;
  }
};

// Growing from 3 to 5 keeps the same handle: the first 3 elements survive and the 2 added ones are
// zeroed. Shrinking to 2 keeps the first 2. Index 2, and any negative index, then give null.
TEST_F(HandleArrays, GrowingResizesTheHandleInPlaceAndKeepsTheElements) {
  ArrayBufferObject<PF_LayerDef> a(&in_data);
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(a.GetHandle(), nullptr);
  EXPECT_EQ(a.GetP(0), nullptr);
  ASSERT_EQ(a.alloc(3), 0);
  const PF_Handle h = a.GetHandle();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(heap().size(h), 3 * sizeof(PF_LayerDef));
  expectZero(a, 0, 3);
  fill(a);
  ASSERT_EQ(a.alloc(5), 0);
  EXPECT_EQ(a.GetHandle(), h) << "the same handle, resized";
  EXPECT_EQ(a.GetCount(), 5);
  EXPECT_EQ(heap().size(h), 5 * sizeof(PF_LayerDef));
  expectFilled(a, 3);
  expectZero(a, 3, 5);
  ASSERT_EQ(a.alloc(2), 0);
  EXPECT_EQ(a.GetHandle(), h);
  expectFilled(a, 2);
  EXPECT_EQ(a.GetP(2), nullptr) << "past the end after shrinking";
  EXPECT_EQ(a.GetP(-1), nullptr);
}

// Asking for the current count must not touch the host. Locking the handle makes any resize fail,
// so alloc(4) succeeding with no new handle proves nothing was asked. alloc(6) failing proves the
// lock really bites.
TEST_F(HandleArrays, AllocWithTheCurrentCountAsksTheHostForNothing) {
  ArrayBufferObject<PF_LayerDef> a(&in_data);
  ASSERT_EQ(a.alloc(4), 0);
  fill(a);
  // A locked handle cannot be resized, so any resize would fail now.
  heap().lock(a.GetHandle());
  const size_t made = heap().newCount();
  EXPECT_EQ(a.alloc(4), 0);
  EXPECT_EQ(heap().newCount(), made);
  EXPECT_NE(a.alloc(6), 0) << "the check above can fail";
  heap().unlock(a.GetHandle());
  expectFilled(a, 4);
}

// alloc(0) disposes the handle and leaves the array empty, so GetP(0) is null.
TEST_F(HandleArrays, AllocZeroDisposesTheHandle) {
  ArrayBufferObject<PF_LayerDef> a(&in_data);
  const size_t live = heap().liveCount();
  ASSERT_EQ(a.alloc(2), 0);
  const PF_Handle h = a.GetHandle();
  EXPECT_EQ(heap().liveCount(), live + 1);
  EXPECT_EQ(a.alloc(0), 0);
  EXPECT_EQ(a.GetHandle(), nullptr);
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_FALSE(heap().isLive(h));
  EXPECT_EQ(heap().liveCount(), live);
  EXPECT_EQ(a.GetP(0), nullptr);
}

// The refused first new handle returns PF_Err_OUT_OF_MEMORY and leaves the array empty. The array
// is not stuck after that failure: the next request succeeds.
TEST_F(HandleArrays, ARefusedNewHandleLeavesTheArrayEmptyWithAnError) {
  ArrayBufferObject<PF_LayerDef> a(&in_data);
  heap().failNthNew(1);
  EXPECT_EQ(a.alloc(3), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(a.GetHandle(), nullptr);
  EXPECT_EQ(a.GetP(0), nullptr);
  EXPECT_EQ(a.alloc(3), 0) << "the next request is granted";
  EXPECT_EQ(a.GetCount(), 3);
}

// The locked handle makes the resize fail with the host's code. The array keeps its count of 2 and
// its contents.
TEST_F(HandleArrays, ARefusedResizeLeavesTheArrayAsItWas) {
  ArrayBufferObject<PF_LayerDef> a(&in_data);
  ASSERT_EQ(a.alloc(2), 0);
  fill(a);
  heap().lock(a.GetHandle());
  EXPECT_EQ(a.alloc(8), PF_Err_OUT_OF_MEMORY) << "the host's own code";
  heap().unlock(a.GetHandle());
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetP(2), nullptr);
  expectFilled(a, 2);
}

// A negative count, a byte size that overflows 32 bits, and a byte count beyond INT32_MAX are all
// refused with PF_Err_OUT_OF_MEMORY. None of them makes a host call, and each leaves its buffer as
// it was.
TEST_F(HandleArrays, CountsTheHostCannotMeasureAreRefusedWithoutAHostCall) {
  ArrayBufferObject<PF_LayerDef> a(&in_data);
  ASSERT_EQ(a.alloc(1), 0);
  fill(a);
  const size_t made = heap().newCount();
  EXPECT_EQ(a.alloc(-1), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(a.GetCount(), 1);
  expectFilled(a, 1);

  // 2^29 + 1 doubles are 2^32 + 8 bytes: cut to 32 bits that would be a handle of 8 bytes for that many elements.
  ArrayBufferObject<double> d(&in_data);
  EXPECT_EQ(d.alloc((1 << 29) + 1), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(d.GetCount(), 0);
  EXPECT_EQ(d.GetHandle(), nullptr);

  MemoryBufferObject m(&in_data);
  EXPECT_EQ(m.Alloc(static_cast<unsigned long>(INT32_MAX) + 1), PF_Err_OUT_OF_MEMORY) << "beyond the count's range";
  EXPECT_EQ(m.GetMemorySize(), 0u);
  EXPECT_EQ(m.GetHandle(), nullptr);
  EXPECT_EQ(heap().newCount(), made);
}

// New bytes come zeroed, and growing from 5 to 64 keeps "bytes" with zeros after it. A refused new
// handle leaves a size of 0, and Alloc(0) disposes the handle.
TEST_F(HandleArrays, MemoryBufferCountsBytesAndKeepsThemWhenGrown) {
  MemoryBufferObject m(&in_data);
  ASSERT_EQ(m.Alloc(5), 0);
  EXPECT_EQ(m.GetMemorySize(), 5u);
  EXPECT_EQ(heap().size(m.GetHandle()), 5u);
  EXPECT_EQ(std::memcmp(*m.GetHandle(), "\0\0\0\0\0", 5), 0);
  std::memcpy(*m.GetHandle(), "bytes", 5);
  ASSERT_EQ(m.Alloc(64), 0);
  EXPECT_EQ(std::memcmp(*m.GetHandle(), "bytes\0\0", 7), 0);
  heap().failNthNew(1);
  MemoryBufferObject refused(&in_data);
  EXPECT_EQ(refused.Alloc(8), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(refused.GetMemorySize(), 0u);
  EXPECT_EQ(m.Alloc(0), 0);
  EXPECT_EQ(m.GetHandle(), nullptr);
}

// Both buffers dispose their handles when they go out of scope, so the live count returns to where
// it started.
TEST_F(HandleArrays, DestructionDisposesTheHandle) {
  const size_t live = heap().liveCount();
  {
    ArrayBufferObject<PF_LayerDef> a(&in_data);
    MemoryBufferObject m(&in_data);
    ASSERT_EQ(a.alloc(2), 0);
    ASSERT_EQ(m.Alloc(10), 0);
    EXPECT_EQ(heap().liveCount(), live + 2);
  }
  EXPECT_EQ(heap().liveCount(), live);
}

// Call data without the host's new or dispose callback: the system's handles stand in, never a mix of the two.
TEST_F(HandleArrays, WithoutTheHostsHandleCallbacksTheSystemsHandlesAreUsed) {
  // On the first pass host_new_handle is missing, on the second host_dispose_handle. Both passes
  // must make no host handle at all, and the misuse count stays 0.
  for (int missing = 0; missing < 2; ++missing) {
    PF_UtilCallbacks u = *in_data.utils;
    if (missing == 0)
      u.host_new_handle = nullptr;
    else
      u.host_dispose_handle = nullptr;
    PF_InData in = in_data;
    in.utils = &u;
    const size_t made = heap().newCount();
    {
      ArrayBufferObject<PF_LayerDef> a(&in);
      ASSERT_EQ(a.alloc(2), 0);
      fill(a);
      ASSERT_EQ(a.alloc(40), 0);
      expectFilled(a, 2);
      MemoryBufferObject m(&in);
      ASSERT_EQ(m.Alloc(3), 0);
    }
    EXPECT_EQ(heap().newCount(), made) << "no host handle was made";
    EXPECT_EQ(heap().misuseCount(), 0u);
  }
}

}  // namespace
