// Conversion between UTF-8 byte strings and UTF-16 unit strings.
//
// Malformed input is decoded by fixed rules, never reported: stray continuation bytes and the bytes 0xFE and 0xFF
// are dropped, a lead byte always takes the bytes it announces (missing ones at the end count as zero bits), any
// surrogate unit is combined with the unit after it. Each value appends its units up to the first zero unit, so zero
// values are counted but append nothing.
#pragma once
#include <cstdint>

#include "aeString.h"

struct UTFConvert {
  // Source: length and indexed units; target: clear and push_back. Returns the number of code points read.
  template <class S8, class S16>
  static unsigned long _8to16(S8 const& src, S16& dst) {
    dst.clear();
    const unsigned long len = static_cast<unsigned long>(src.size());
    unsigned long p = 0, count = 0;
    while (p < len) {
      const uint32_t b = static_cast<unsigned char>(src[p]);
      unsigned n;
      if (b < 0x80) n = 1;
      else if (b < 0xC0) n = 0;
      else if (b < 0xE0) n = 2;
      else if (b < 0xF0) n = 3;
      else if (b < 0xF8) n = 4;
      else if (b < 0xFC) n = 5;
      else if (b < 0xFE) n = 6;
      else n = 0;
      if (n == 0) {
        ++p;
        continue;
      }
      uint32_t v = b;
      if (n >= 2) {
        v = (b & (0xFFu >> (n + 1))) << (6 * (n - 1));
        for (unsigned k = 1; k < n; ++k) {
          const uint32_t c = (p + k < len) ? static_cast<unsigned char>(src[p + k]) : 0u;
          v += (c & 0x3Fu) << (6 * (n - 1 - k));
        }
      }
      // A value's units are appended up to the first zero unit: a zero value appends nothing, and so does a
      // value past 0x10FFFF whose high unit wraps to zero (0xA10000 to 0xA103FF, for one).
      const uint32_t high = v <= 0xFFFF ? v : (0xD800u + ((v - 0x10000u) >> 10)) & 0xFFFFu;
      if (high) {
        dst.push_back(static_cast<typename S16::value_type>(high));
        if (v > 0xFFFF) dst.push_back(static_cast<typename S16::value_type>(0xDC00u + (v & 0x3FFu)));
      }
      p += n;
      ++count;
    }
    return count;
  }

  template <class S8, class S16>
  static S16 _8to16(S8 const& src) {
    S16 dst;
    _8to16(src, dst);
    return dst;
  }

  template <class S16, class S8>
  static unsigned long _16to8(S16 const& src, S8& dst) {
    dst.clear();
    const unsigned long len = static_cast<unsigned long>(src.size());
    unsigned long i = 0, count = 0;
    while (i < len) {
      const uint32_t u = static_cast<uint32_t>(src[i]) & 0xFFFFu;
      ++count;
      uint32_t v = u;
      unsigned long step = 1;
      if (u >= 0xD800 && u <= 0xDFFF) {
        const uint32_t w = (i + 1 < len) ? (static_cast<uint32_t>(src[i + 1]) & 0xFFFFu) : 0u;
        v = (u << 10) + w - 0x35FDC00u;
        step = 2;
      }
      unsigned n;
      if (v < 0x80) n = 1;
      else if (v < 0x800) n = 2;
      else if (v < 0x10000) n = 3;
      else if (v < 0x200000) n = 4;
      else if (v < 0x4000000) n = 5;
      else n = 6;
      if (n == 1) {
        if (v) dst.push_back(static_cast<typename S8::value_type>(v));
      } else {
        static const uint32_t lead[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        dst.push_back(static_cast<typename S8::value_type>(lead[n] | ((v >> (6 * (n - 1))) & 0x3Fu)));
        for (unsigned k = 1; k < n; ++k)
          dst.push_back(static_cast<typename S8::value_type>(0x80u | ((v >> (6 * (n - 1 - k))) & 0x3Fu)));
      }
      i += step;
    }
    return count;
  }
};
