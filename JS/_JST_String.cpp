/*
 * Carries out the string and array operations on a byte string in host memory. Positions and
 * lengths are byte counts. Searches turn the standard library's npos into this type's own npos.
 */
#include "_JST_String.h"

#include <cctype>
#include <cstring>

#include "aeAllocator.h"

namespace _JST {

template <template <class> class A>
unsigned long String<A>::indexOf(String const& what, unsigned long from) const {
  const size_t at = text_.find(what.text_, from);
  // size_t and unsigned long can differ in width, so the not-found value is converted explicitly.
  return at == _string<A>::npos ? npos : static_cast<unsigned long>(at);
}

template <template <class> class A>
String<A> String<A>::substring(unsigned long start, unsigned long end) const {
  const unsigned long len = length();
  // For "hello", substring(1, 3) gives "el" and substring(3, 1) gives the empty text, as does any
  // start at or past the end.
  if (end == 0 || end > len) end = len;
  if (end <= start) return String();
  return String(text_.data() + start, end - start);
}

template <template <class> class A>
Array<A> String<A>::split(String const& separator, unsigned long limit) const {
  Array<A> parts;
  if (separator.text_.empty()) {
    // The position would never advance; the whole text is the one part.
    if (limit > 0) parts.push(*this);
    return parts;
  }
  size_t p = 0;
  // With npos there is no limit. "a,b,c" split on "," with a limit of 2 gives "a" and "b", and the
  // rest is dropped.
  while (limit == npos || parts.length() < limit) {
    const size_t q = text_.find(separator.text_, p);
    if (q == _string<A>::npos) {
      parts.push(String(text_.data() + p, static_cast<unsigned long>(text_.size() - p)));
      break;
    }
    parts.push(String(text_.data() + p, static_cast<unsigned long>(q - p)));
    // The search resumes after the whole separator, so separators never overlap.
    p = q + separator.text_.size();
  }
  return parts;
}

namespace {
template <class S, class Map>
S mapBytes(const S& in, Map map) {
  S out;
  for (char c : in)
    if (c) out.push_back(static_cast<char>(map(static_cast<unsigned char>(c))));
  return out;
}
}  // namespace

template <template <class> class A>
String<A> String<A>::toLowerCase() const {
  String r;
  r.text_ = mapBytes(text_, [](unsigned char c) { return std::tolower(c); });
  return r;
}

template <template <class> class A>
String<A> String<A>::toUpperCase() const {
  String r;
  r.text_ = mapBytes(text_, [](unsigned char c) { return std::toupper(c); });
  return r;
}

template <template <class> class A>
String<A> String<A>::operator+(String const& other) const {
  String r(*this);
  r.text_ += other.text_;
  return r;
}

template <template <class> class A>
String<A>& String<A>::operator+=(char const* text) {
  if (text) text_ += text;
  return *this;
}

template <template <class> class A>
String<A>& String<A>::operator+=(String const& other) {
  text_ += other.text_;
  return *this;
}

template <template <class> class A>
String<A>& String<A>::operator=(char const* text) {
  text_ = _string<A>(text);
  return *this;
}

template <template <class> class A>
bool String<A>::operator==(char const* text) const {
  const size_t n = text ? std::strlen(text) : 0;
  // A null text compares like the empty text; memcmp is skipped when there are no bytes to
  // compare.
  return text_.size() == n && (n == 0 || std::memcmp(text_.data(), text, n) == 0);
}

template <template <class> class A>
unsigned long Array<A>::push(String<A> const& s) {
  items_.push_back(s);
  return length();
}

template <template <class> class A>
String<A> Array<A>::join(String<A> const& separator) const {
  String<A> r;
  for (size_t i = 0; i < items_.size(); ++i) {
    // The separator goes before every element except the first.
    if (i) r += separator;
    r += items_[i];
  }
  return r;
}

template class String<aeAllocator>;
template class Array<aeAllocator>;

}  // namespace _JST
