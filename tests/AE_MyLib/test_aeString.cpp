/*
 * Tests for string and vector types on host memory. aeString keeps byte runs, including embedded
 * NULs, and aeU16string uses 16-bit units with its own traits. _JST::_string is run on
 * aeAllocator, and aeVector adds find and fast_remove. Any storage beyond a string's own small
 * buffer comes through the current aeLibInit, so without a context it throws bad_alloc instead of
 * writing.
 */
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "_JST_StringBase.h"
#include "aeString.h"
#include "aeVector.h"

namespace {

using Strings = HostFixture;

TEST_F(Strings, aeStringKeepsBytesIncludingNulsInHostMemory) {
  aeString a("abc");
  aeString b("x\0y", 3);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(b.size(), 3u);
  EXPECT_EQ(b[1], '\0');
  EXPECT_EQ(b.c_str()[3], '\0');
  aeString c(a);
  c += "defghijklmnopqrstuvwxyz0123456789";  // beyond the small-string buffer: lives in a host handle
  EXPECT_EQ(c.substr(0, 4), aeString("abcd"));
  EXPECT_EQ(aeString(nullptr), aeString(""));
  // The context's block plus c's grown buffer make more than one live handle.
  EXPECT_GT(host.handles().liveCount(), 1u);
}

TEST_F(Strings, aeStringOutsideACommandThrowsInsteadOfWritingThroughNull) {
  context.reset();
  aeString small("short");  // fits the string's own buffer, takes no memory
  EXPECT_THROW(aeString("a text long enough to need an allocation from the host"), std::bad_alloc);
  context = std::make_unique<aeLibInit>(PF_Cmd_ABOUT, 0, &in_data);
}

TEST_F(Strings, aeU16stringUsesItsOwnTraits) {
  const unsigned short text[] = {0x54, 0x53, 0x59, 0xD83D, 0xDE00, 0};
  aeU16string s(text);
  // Size counts 16-bit units up to the terminating 0, which is five here.
  EXPECT_EQ(s.size(), 5u);
  EXPECT_EQ(s.c_str()[5], 0);
  aeU16string t(s);
  EXPECT_EQ(s, t);
  EXPECT_EQ(s.find(0xDE00), 4u);
  // Comparison goes unit by unit: text begins 0x54 and text + 1 begins 0x53, so the first compares
  // greater.
  EXPECT_GT(aeU16string(text).compare(aeU16string(text + 1)), 0) << "T after S";
  EXPECT_TRUE(aeU16string(static_cast<const unsigned short*>(nullptr)).empty());
  // Forty pushes grow t past its starting storage: 5 + 40 = 45 units, the last being 0x100 + 39.
  for (int i = 0; i < 40; ++i) t.push_back(static_cast<unsigned short>(0x100 + i));
  EXPECT_EQ(t.size(), 45u);
  EXPECT_EQ(t[44], 0x100 + 39);
}

TEST_F(Strings, JstStringOnTheHostAllocator) {
  _JST::_string<aeAllocator> s("a\0b", 3);
  EXPECT_EQ(s.size(), 3u);
  EXPECT_EQ(_JST::_string<aeAllocator>("plain"), _JST::_string<aeAllocator>("plain"));
}

TEST_F(Strings, VectorFindAndFastRemove) {
  aeVector<int> v;
  // find returns size() when the value is absent: 0 on an empty vector, 4 with four elements.
  EXPECT_EQ(v.find(3), 0u);
  EXPECT_FALSE(v.fast_remove(3));
  v.push_back(10);
  v.push_back(20);
  v.push_back(30);
  v.push_back(20);
  EXPECT_EQ(v.find(20), 1u);
  EXPECT_EQ(v.find(99), 4u);
  // fast_remove moves the last element into the removed slot and shrinks by one, so [10,20,30,20]
  // becomes [20,20,30].
  EXPECT_TRUE(v.fast_remove(10));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0], 20) << "the former last element takes the removed one's place";
  EXPECT_TRUE(v.fast_remove(20));
  EXPECT_EQ(v.size(), 2u);
  // Removing the first 20 from [20,20,30] moves 30 into index 0, giving [30,20], so 20 is now
  // found at 1.
  EXPECT_EQ(v.find(20), 1u) << "only the first equal element goes";
  EXPECT_TRUE(v.fast_remove(20));
  EXPECT_TRUE(v.fast_remove(30));
  EXPECT_TRUE(v.empty());
}

TEST_F(Strings, VectorOfHandlesAsTheEffectKeepsThem) {
  aeVector<char**> live;
  char* a = nullptr;
  char* b = nullptr;
  live.push_back(&a);
  live.push_back(&b);
  EXPECT_EQ(live.find(&b), 1u);
  EXPECT_TRUE(live.fast_remove(&a));
  EXPECT_EQ(live[0], &b);
}

}  // namespace
