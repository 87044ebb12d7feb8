// The names of the temporaries that saves of one file write beside it (see saveToFile): the file's name, or as much
// of it as leaves room, a hash of the whole name, a number of the save's own and ".partial", as in
// "notes.txt.5f0a31c2-7d3e9b0c4a1f6e28.partial". Each name tells the file it belongs to, so a save knows which
// leftovers are its file's; and it fits wherever the file's own name fits: never longer than that name where the
// name is long, counted in bytes and in UTF-16 units alike, and cut between characters only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class TemporaryName {
 public:
  // Names up to this long, in bytes or units, get temporaries at most this long; longer ones no longer than
  // themselves.
  static constexpr size_t kShortName = 128;

  // For the file of this name (without its folder), in UTF-8.
  explicit TemporaryName(std::string const& fileName);
  // The name of a temporary of the file, for a save that drew this number.
  std::string make(uint64_t number) const;
  // Whether the name is that of a temporary of the file, whichever save made it.
  bool names(std::string const& name) const;

 private:
  std::string prefix_;  // what every temporary of the file begins with
};
