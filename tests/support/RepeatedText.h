// Texts that grow with a count, for the tests and the compiler sweep that take a construct to a size: the same
// text n times, or n texts made from their index.
#pragma once
#include <functional>
#include <string>

inline std::string repeated(long n, const std::string& text) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(n > 0 ? n : 0));
  for (long i = 0; i < n; ++i) out += text;
  return out;
}

inline std::string numbered(long n, const std::function<std::string(long)>& text) {
  std::string out;
  for (long i = 0; i < n; ++i) out += text(i);
  return out;
}
