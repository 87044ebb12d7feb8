/*
 * Pins down UTFConvert's conversions between aeString bytes and aeU16string units, including how
 * malformed input is handled. The count each conversion returns is the number of values decoded,
 * including those that append nothing, and the target is replaced rather than appended to.
 * Well-formed text must round trip with equal counts, and a sweep of short inputs lets the
 * sanitizer build catch any read past the source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "UTFConvert.h"

namespace {

using Units = std::vector<unsigned short>;
using Bytes = std::vector<unsigned char>;

// Built with an explicit length so zero bytes in a row stay in the input.
aeString bytes(const Bytes& b) { return aeString(reinterpret_cast<const char*>(b.data()), b.size()); }
Units units(const aeU16string& s) { return Units(s.begin(), s.end()); }
aeU16string u16(const Units& u) {
  aeU16string s;
  for (auto c : u) s.push_back(c);
  return s;
}
Bytes bytesOf(const aeString& s) { return Bytes(s.begin(), s.end()); }

using UTF = HostFixture;

TEST_F(UTF, EightToSixteen) {
  const struct {
    const char* why;
    Bytes in;
    Units out;
    unsigned long count;
  } rows[] = {
      {"empty", {}, {}, 0},
      {"ascii", {0x61, 0x62, 0x63}, {0x61, 0x62, 0x63}, 3},
      {"two-byte", {0xC3, 0xA9}, {0xE9}, 1},
      {"three-byte", {0xE2, 0x82, 0xAC}, {0x20AC}, 1},
      {"four-byte becomes a surrogate pair", {0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}, 1},
      {"stray continuation dropped, not counted", {0x41, 0x80, 0x42}, {0x41, 0x42}, 2},
      {"FE and FF dropped", {0xFE, 0x41, 0xFF}, {0x41}, 1},
      {"a lead byte takes the next byte whatever it is", {0xC3, 0x41}, {0xC1}, 1},
      {"overlong NUL counted, adds nothing", {0xC0, 0x80, 0x41}, {0x41}, 2},
      {"NUL byte counted, adds nothing", {0x00, 0x41}, {0x41}, 2},
      {"five-byte form by the pair formula", {0xF9, 0x80, 0x80, 0x80, 0x80}, {0x17C0, 0xDC00}, 1},
      {"six-byte form", {0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, {0xD7BF, 0xDFFF}, 1},
      // The high unit of 0xA10000 to 0xA103FF wraps to zero, and a zero unit ends what a value appends.
      {"five-byte value whose high unit is zero appends nothing", {0xF8, 0xA8, 0x90, 0x80, 0x80, 0x41}, {0x41}, 2},
      {"the last such value", {0xF8, 0xA8, 0x90, 0x8F, 0xBF}, {}, 1},
      {"the first value past them", {0xF8, 0xA8, 0x90, 0x90, 0x80}, {0x0001, 0xDC00}, 1},
      {"six-byte value whose high unit is zero", {0xFC, 0x84, 0xA8, 0x90, 0x80, 0x80}, {}, 1},
      {"encoded surrogate kept as one unit", {0xED, 0xA0, 0x80}, {0xD800}, 1},
      {"cut short at the end: missing bytes are zero", {0xE2, 0x82}, {0x2080}, 1},
      {"lead byte alone at the end", {0x41, 0xF0}, {0x41}, 2},
  };
  for (auto& r : rows) {
    aeU16string out = u16({0x99, 0x98});  // a target that held text before is cleared
    // The out-parameter form, which returns the count, and the returning form with explicit
    // template arguments must give the same units.
    EXPECT_EQ(UTFConvert::_8to16(bytes(r.in), out), r.count) << r.why;
    EXPECT_EQ(units(out), r.out) << r.why;
    EXPECT_EQ(units(UTFConvert::_8to16<aeString, aeU16string>(bytes(r.in))), r.out) << r.why;
  }
}

TEST_F(UTF, SixteenToEight) {
  const struct {
    const char* why;
    Units in;
    Bytes out;
    unsigned long count;
  } rows[] = {
      {"empty", {}, {}, 0},
      {"ascii", {0x61, 0x62, 0x63}, {0x61, 0x62, 0x63}, 3},
      {"two bytes", {0xE9}, {0xC3, 0xA9}, 1},
      {"three bytes", {0x20AC}, {0xE2, 0x82, 0xAC}, 1},
      {"surrogate pair", {0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80}, 1},
      {"zero unit counted, adds nothing", {0x41, 0x0000, 0x42}, {0x41, 0x42}, 3},
      {"lone low surrogate swallows the next unit", {0xDC00, 0x0041}, {0xF4, 0x82, 0x91, 0x81}, 1},
      {"high surrogate at the end pairs with zero", {0xD800}, {0xE2, 0x90, 0x80}, 1},
      {"two high surrogates", {0xDBFF, 0xDBFF}, {0xF4, 0x8F, 0xAF, 0xBF}, 1},
  };
  for (auto& r : rows) {
    // Prefilled so that a conversion that appended instead of replacing would fail.
    aeString out("previous");
    EXPECT_EQ(UTFConvert::_16to8(u16(r.in), out), r.count) << r.why;
    EXPECT_EQ(bytesOf(out), r.out) << r.why;
  }
}

TEST_F(UTF, WellFormedTextRoundTrips) {
  const char* texts[] = {"", "TSY:invert", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE4\xB8\xAD\xE6\x96\x87"};
  for (const char* t : texts) {
    aeU16string mid;
    aeString back;
    unsigned long n1 = UTFConvert::_8to16(aeString(t), mid);
    unsigned long n2 = UTFConvert::_16to8(mid, back);
    // Equal counts mean neither direction split or merged a value.
    EXPECT_EQ(n1, n2) << t;
    EXPECT_EQ(back, aeString(t));
  }
}

// Every short byte sequence decodes without reading outside its source; the sanitizer build checks the reads.
TEST_F(UTF, NoInputReadsPastItsEnd) {
  // Every lead byte followed by zero, one or two continuation bytes. Only the sanitizer's view of
  // the reads is checked, not the output.
  for (unsigned lead = 0; lead < 256; ++lead)
    for (unsigned len = 1; len <= 3; ++len) {
      std::string heap(len, '\x80');
      heap[0] = static_cast<char>(lead);
      aeString src(heap.data(), len);
      aeU16string out;
      UTFConvert::_8to16(src, out);
      aeString back;
      UTFConvert::_16to8(out, back);
    }
  // Steps through the surrogate range 0x3F at a time; each lone surrogate standing alone is one
  // value.
  for (unsigned u = 0xD800; u <= 0xDFFF; u += 0x3F) {
    aeString out;
    EXPECT_EQ(UTFConvert::_16to8(u16({static_cast<unsigned short>(u)}), out), 1u);
  }
}

}  // namespace
