#include "TemporaryName.h"

#include <algorithm>

namespace {

const char kSuffix[] = ".partial";
const size_t kHashDigits = 8, kNumberDigits = 16;
// What a temporary's name adds to the part of the file's name that it keeps: ".", the hash, "-", the number and
// the suffix.
const size_t kAdded = 1 + kHashDigits + 1 + kNumberDigits + sizeof kSuffix - 1;

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the character that begins at `start` ends: a lead byte and the continuation bytes after it, or a stray
// continuation byte with those after it, so that no character, well formed or not, is ever cut.
size_t characterEnd(std::string const& text, size_t start) {
  size_t end = start + 1;
  while (end < text.size() && continuation(text[end])) ++end;
  return end;
}

// The UTF-16 units of the character that begins at `start`: two for one of four bytes.
size_t units(std::string const& text, size_t start) {
  return static_cast<unsigned char>(text[start]) >= 0xF0 ? 2 : 1;
}

// FNV-1a over the name's bytes.
uint32_t hashOf(std::string const& text) {
  uint32_t h = 2166136261u;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

std::string hex(uint64_t value, size_t digits) {
  std::string text(digits, '0');
  for (size_t i = digits; i-- > 0; value >>= 4) text[i] = "0123456789abcdef"[value & 15];
  return text;
}

// The longest leading part of the name, whole characters only, that leaves room for what a temporary adds within
// the name's own length or kShortName, whichever is more, in bytes and in UTF-16 units alike.
std::string keptPart(std::string const& name) {
  size_t nameUnits = 0;
  for (size_t i = 0; i < name.size(); i = characterEnd(name, i)) nameUnits += units(name, i);
  const size_t byteRoom = std::max(name.size(), TemporaryName::kShortName) - kAdded;
  const size_t unitRoom = std::max(nameUnits, TemporaryName::kShortName) - kAdded;
  size_t end = 0, kept = 0;
  while (end < name.size()) {
    const size_t next = characterEnd(name, end);
    if (next > byteRoom || kept + units(name, end) > unitRoom) break;
    kept += units(name, end);
    end = next;
  }
  return name.substr(0, end);
}

}  // namespace

TemporaryName::TemporaryName(std::string const& fileName)
    : prefix_(keptPart(fileName) + "." + hex(hashOf(fileName), kHashDigits) + "-") {}

std::string TemporaryName::make(uint64_t number) const {
  return prefix_ + hex(number, kNumberDigits) + kSuffix;
}

bool TemporaryName::names(std::string const& name) const {
  if (name.size() != prefix_.size() + kNumberDigits + sizeof kSuffix - 1) return false;
  if (name.compare(0, prefix_.size(), prefix_) != 0) return false;
  if (name.compare(prefix_.size() + kNumberDigits, std::string::npos, kSuffix) != 0) return false;
  const auto digits = name.begin() + static_cast<std::ptrdiff_t>(prefix_.size());
  return std::all_of(digits, digits + kNumberDigits,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
