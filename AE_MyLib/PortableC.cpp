#include "PortableC.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <string>

#include "UTFConvert.h"
#endif

namespace {

#ifdef _WIN32
std::wstring wide(char const* s) {
  std::wstring w;
  UTFConvert::_8to16(std::string(s), w);
  return w;
}
#endif

// The stream's length in bytes, read by seeking to its end: -1 when it cannot seek or tell.
long long streamLength(FILE* f) {
#ifdef _WIN32
  if (_fseeki64(f, 0, SEEK_END) != 0) return -1;
  return _ftelli64(f);
#else
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return ftello(f);
#endif
}

}  // namespace

char const* substring(char const* text, int start, int end) {
  if (!text) return nullptr;
  const long long length = static_cast<long long>(std::strlen(text));
  const long long s = start < 0 ? 0 : start;
  const long long e = end < length ? end : length;
  if (s > e) return nullptr;
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(e - s + 1)));
  if (!copy) return nullptr;
  std::memcpy(copy, text + s, static_cast<size_t>(e - s));
  copy[e - s] = '\0';
  return copy;
}

FILE* MP_fopen(FILE** out, char const* path, char const* mode) {
  FILE* f = nullptr;
#ifdef _WIN32
  if (_wfopen_s(&f, wide(path).c_str(), wide(mode).c_str()) != 0) f = nullptr;
#else
  f = std::fopen(path, mode);
#endif
  if (out) *out = f;
  return f;
}

int MP_sprintf(char* destination, unsigned int size, char const* format, ...) {
  va_list args;
  va_start(args, format);
#ifdef _WIN32
  // The bounded form answers -1 for a cut output; the whole length comes from counting on a copy of the values.
  va_list count;
  va_copy(count, args);
  const int length = _vscprintf(format, count);
  va_end(count);
  if (size > 0) _vsnprintf_s(destination, size, _TRUNCATE, format, args);
#else
  const int length = std::vsnprintf(destination, size, format, args);
#endif
  va_end(args);
  return length;
}

char* MP_strcat(char* destination, unsigned int size, char const* source) {
  // Without a NUL inside the buffer there is no text end to append at, and no room that is known to be ours.
  if (size == 0 || ::strnlen(destination, size) == size) return destination;
#ifdef _WIN32
  strncat_s(destination, size, source, _TRUNCATE);
#else
  const size_t used = std::strlen(destination);
  const size_t n = ::strnlen(source, size - used - 1);
  std::memcpy(destination + used, source, n);
  destination[used + n] = '\0';
#endif
  return destination;
}

void MP_strcpy(char* destination, unsigned int size, char const* source) {
  if (size == 0) return;
#ifdef _WIN32
  strncpy_s(destination, size, source, _TRUNCATE);
#else
  const size_t n = ::strnlen(source, size - 1);
  std::memcpy(destination, source, n);
  destination[n] = '\0';
#endif
}

int MP_fprintf(FILE* stream, char const* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vfprintf(stream, format, args);
  va_end(args);
  return n;
}

char* loadFromFile(char const* path, char const* mode) {
  FILE* f = nullptr;
  if (!MP_fopen(&f, path, mode)) return nullptr;
  // A stream that cannot tell its length (a pipe, a file that does not seek to its end) would be read into a
  // block of the wrong size; one too long to address gets no block either.
  const long long n = streamLength(f);
  char* block = nullptr;
  if (n >= 0 && static_cast<unsigned long long>(n) < SIZE_MAX)
    block = static_cast<char*>(std::calloc(static_cast<size_t>(n) + 1, 1));
  if (block && std::fseek(f, 0, SEEK_SET) == 0) {
    std::fread(block, 1, static_cast<size_t>(n), f);
    block[n] = '\0';
  } else {
    std::free(block);
    block = nullptr;
  }
  std::fclose(f);
  return block;
}
