// The byte string held by the script-style string type, over an allocator template.
#pragma once
#include <string>

namespace _JST {

template <template <class> class Alloc>
class _string : public std::basic_string<char, std::char_traits<char>, Alloc<char>> {
 public:
  typedef std::basic_string<char, std::char_traits<char>, Alloc<char>> base;

  _string() = default;
  _string(char const* s) : base(s ? s : "") {}
  _string(char const* s, unsigned long n) : base(s, n) {}
  _string(const base& b) : base(b) {}
};

}  // namespace _JST
