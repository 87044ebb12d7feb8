// Text in host memory: aeString carries UTF-8 bytes, aeU16string UTF-16 units.
#pragma once
#include <cstring>
#include <cwchar>
#include <ios>
#include <string>

#include "aeAllocator.h"

class aeString : public std::basic_string<char, std::char_traits<char>, aeAllocator<char>> {
 public:
  typedef std::basic_string<char, std::char_traits<char>, aeAllocator<char>> base;

  aeString() = default;
  aeString(char const* s) : base(s ? s : "") {}
  aeString(char const* s, unsigned long n) : base(s, n) {}
  aeString(const aeString&) = default;
  aeString(aeString&&) = default;
  aeString(const base& b) : base(b) {}
  aeString(base&& b) : base(std::move(b)) {}
  aeString& operator=(const aeString&) = default;
  aeString& operator=(aeString&&) = default;
  using base::operator=;
};

// Character traits for 16-bit units (the standard's generic traits are deprecated for this type).
struct aeU16Traits {
  typedef unsigned short char_type;
  typedef unsigned int int_type;
  typedef std::streamoff off_type;
  typedef std::u16streampos pos_type;
  typedef std::mbstate_t state_type;

  static void assign(char_type& r, const char_type& a) noexcept { r = a; }
  static constexpr bool eq(char_type a, char_type b) noexcept { return a == b; }
  static constexpr bool lt(char_type a, char_type b) noexcept { return a < b; }
  static int compare(const char_type* a, const char_type* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
  }
  static size_t length(const char_type* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
  }
  static const char_type* find(const char_type* s, size_t n, const char_type& a) {
    for (size_t i = 0; i < n; ++i)
      if (s[i] == a) return s + i;
    return nullptr;
  }
  static char_type* move(char_type* d, const char_type* s, size_t n) {
    if (n) std::memmove(d, s, n * sizeof(char_type));
    return d;
  }
  static char_type* copy(char_type* d, const char_type* s, size_t n) {
    if (n) std::memcpy(d, s, n * sizeof(char_type));
    return d;
  }
  static char_type* assign(char_type* d, size_t n, char_type a) {
    for (size_t i = 0; i < n; ++i) d[i] = a;
    return d;
  }
  static constexpr int_type not_eof(int_type c) noexcept { return c == eof() ? 0 : c; }
  static constexpr char_type to_char_type(int_type c) noexcept { return static_cast<char_type>(c); }
  static constexpr int_type to_int_type(char_type c) noexcept { return c; }
  static constexpr bool eq_int_type(int_type a, int_type b) noexcept { return a == b; }
  static constexpr int_type eof() noexcept { return static_cast<int_type>(0xFFFFFFFFu); }
};

class aeU16string : public std::basic_string<unsigned short, aeU16Traits, aeAllocator<unsigned short>> {
 public:
  typedef std::basic_string<unsigned short, aeU16Traits, aeAllocator<unsigned short>> base;

  aeU16string() = default;
  aeU16string(unsigned short const* s) : base(s ? s : zeroUnit()) {}
  aeU16string(const aeU16string&) = default;
  aeU16string(aeU16string&&) = default;
  aeU16string(const base& b) : base(b) {}
  aeU16string& operator=(const aeU16string&) = default;
  aeU16string& operator=(aeU16string&&) = default;

 private:
  static const unsigned short* zeroUnit() {
    static const unsigned short z = 0;
    return &z;
  }
};
