/*
 * Table tests for _JST::String and Array on aeAllocator. They cover split with a separator and a
 * part limit, substring with clamped or empty bounds, indexOf with a start, join, and byte-wise
 * case mapping. They also cover concatenation, comparison with C strings and Number::toString in
 * several radixes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "_JST_Number.h"
#include "_JST_String.h"
#include "aeAllocator.h"

namespace {

typedef _JST::String<aeAllocator> S;
typedef _JST::Array<aeAllocator> Arr;

std::vector<std::string> parts(const Arr& a) {
  std::vector<std::string> v;
  // Each part is copied with its length, so empty parts and parts with NULs compare exactly.
  for (unsigned long i = 0; i < a.length(); ++i) v.emplace_back(a[i].c_str(), a[i].length());
  return v;
}

typedef HostFixture JSTString;

TEST_F(JSTString, SplitTable) {
  typedef std::vector<std::string> V;
  const struct {
    const char* text;
    const char* sep;
    unsigned long limit;
    V expected;
  } rows[] = {
      {"a,b,", ",", S::npos, V{"a", "b", ""}},
      {",a", ",", S::npos, V{"", "a"}},
      {"a,b,c", ",", 1, V{"a"}},
      {"a,b,c", ",", 2, V{"a", "b"}},
      {"a,b,c", ",", 0, V{}},
      {"", ",", S::npos, V{""}},
      {"abc", ",", S::npos, V{"abc"}},
      {"a::b::::c", "::", S::npos, V{"a", "b", "", "c"}},
      {"abc", "", S::npos, V{"abc"}},  // an empty separator never advances: the whole text is one part
      {"abc", "", 0, V{}},
  };
  // A leading or trailing separator gives an empty part, and an empty text gives one empty part.
  // The limit caps the number of parts, with 0 giving none.
  for (auto& r : rows) EXPECT_EQ(parts(S(r.text).split(S(r.sep), r.limit)), r.expected) << r.text << " / " << r.sep;
}

TEST_F(JSTString, SubstringTable) {
  const struct {
    unsigned long start, end;
    const char* expected;
  } rows[] = {{2, 0, "cde"}, {3, 1, ""}, {1, 3, "bc"}, {0, 99, "abcde"}, {2, 2, ""}, {5, 0, ""}, {0, 5, "abcde"}};
  for (auto& r : rows) EXPECT_TRUE(S("abcde").substring(r.start, r.end) == r.expected) << r.start << "," << r.end;
}

TEST_F(JSTString, IndexOfJoinCaseAndConcatenation) {
  S s("abcabc");
  EXPECT_EQ(s.indexOf(S("c")), 2u);
  EXPECT_EQ(s.indexOf(S("c"), 3), 5u);
  EXPECT_EQ(s.indexOf(S("x")), S::npos);
  // A start beyond the length finds nothing and gives npos.
  EXPECT_EQ(s.indexOf(S("a"), 100), S::npos);
  Arr one;
  one.push(S("only"));
  EXPECT_TRUE(one.join(S(", ")) == "only");
  EXPECT_TRUE(Arr().join(S(",")) == "");
  // push returns the array's new length.
  EXPECT_EQ(one.push(S("two")), 2u);
  EXPECT_TRUE(one.join(S("--")) == "only--two");
  // Bytes from 0x80 up reach the case mapping as unsigned values and stay as they are.
  S mixed(std::string("AbC\0\xC3\xA9\xFF", 7).c_str(), 7);
  // The expected six bytes show that the mapped result no longer holds the NUL at index 3.
  EXPECT_EQ(std::string(mixed.toLowerCase().c_str()), "abc\xC3\xA9\xFF");
  EXPECT_EQ(std::string(mixed.toUpperCase().c_str()), "ABC\xC3\xA9\xFF");
  S t("x");
  t += "y";
  t += S("z");
  EXPECT_TRUE((t + S("!")) == "xyz!");
  t = "new";
  EXPECT_TRUE(t == "new");
  EXPECT_FALSE(t == "ne");
  // Comparison with a C string takes the length into account, so "a\0b" of length 3 is not equal
  // to "a".
  EXPECT_FALSE(S("a\0b", 3) == "a");
  EXPECT_EQ(S().getType(), 3);
  EXPECT_EQ(Arr().getType(), 1);
}

TEST_F(JSTString, NumberText) {
  typedef _JST::Number<aeAllocator> N;
  EXPECT_EQ(N().getType(), 2);
  EXPECT_TRUE(N(255L).toString(16) == "ff");
  EXPECT_TRUE(N(-42L).toString(10) == "-42");
  EXPECT_TRUE(N(0.1).toString(10) == "0.1");
  // A fraction in radix 16 keeps only its integer part: 2.5 gives "2". A default Number prints
  // "undefined", and radix 1 gives an empty text.
  EXPECT_TRUE(N(2.5).toString(16) == "2");
  EXPECT_TRUE(N().toString(10) == "undefined");
  EXPECT_TRUE(N(5L).toString(1) == "");
}

}  // namespace
