// Script-style strings and arrays of strings. Texts are bytes (UTF-8), positions are byte positions.
#pragma once
#include <climits>
#include <vector>

#include "_JST_Object.h"
#include "_JST_StringBase.h"

namespace _JST {

template <template <class> class Alloc>
class Array;

template <template <class> class Alloc>
class String : public Object<Alloc> {
 public:
  static constexpr unsigned long npos = ULONG_MAX;

  String() = default;
  String(char const* text) : text_(text) {}
  String(char const* text, unsigned long bytes) : text_(text, bytes) {}
  String(const String&) = default;
  String& operator=(const String&) = default;

  int getType() const override { return kString; }

  char const* c_str() const { return text_.c_str(); }
  unsigned long length() const { return static_cast<unsigned long>(text_.size()); }
  const _string<Alloc>& str() const { return text_; }

  // Position of the first occurrence at or after `from`; npos when there is none.
  unsigned long indexOf(String const& what, unsigned long from = 0) const;
  // Bytes [start, end): an end of 0 means the end of the text, an end past it is the text's length, and an end
  // below the start gives the empty text.
  String substring(unsigned long start, unsigned long end = 0) const;
  // The parts between separators, at most `limit`. An empty separator gives the whole text as one part.
  Array<Alloc> split(String const& separator, unsigned long limit = npos) const;
  // Byte by byte through the C library's case mapping; NUL bytes are left out.
  String toLowerCase() const;
  String toUpperCase() const;

  String operator+(String const& other) const;
  String& operator+=(char const* text);
  String& operator+=(String const& other);
  String& operator=(char const* text);
  bool operator==(char const* text) const;

 private:
  _string<Alloc> text_;
};

template <template <class> class Alloc>
class Array : public Object<Alloc> {
 public:
  Array() = default;
  int getType() const override { return kArray; }

  unsigned long length() const { return static_cast<unsigned long>(items_.size()); }
  // The index must be below length().
  String<Alloc>& operator[](unsigned long i) { return items_[i]; }
  String<Alloc> const& operator[](unsigned long i) const { return items_[i]; }
  unsigned long push(String<Alloc> const& s);
  // The elements with the separator between each two; empty for an empty array.
  String<Alloc> join(String<Alloc> const& separator) const;

 private:
  std::vector<String<Alloc>, Alloc<String<Alloc>>> items_;
};

}  // namespace _JST
