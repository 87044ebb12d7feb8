// The portable C helpers. This file is built into the Linux tests and into the Windows test program, where the
// C runtime's size-bounded forms and UTF-16 paths stand behind the same names.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FileBytes.h"
#include "PortableC.h"
#include "TempFolder.h"
#include "TemporaryName.h"
#include "UTFConvert.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ChildProcess.h"
#endif

namespace {

// A block from the C heap, released at the end of the scope.
struct Block {
  explicit Block(char const* p) : p(p) {}
  ~Block() { std::free(const_cast<char*>(p)); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  char const* p;
};

TEST(PortableC, SubstringClampsItsEnds) {
  const struct {
    int start, end;
    const char* want;  // null: no block
  } rows[] = {
      {-3, 2, "ab"},  {2, 100, "cde"}, {4, 2, nullptr}, {3, 3, ""},      {0, 5, "abcde"},      {5, 5, ""},
      {6, 10, nullptr}, {-1, -1, nullptr}, {0, -2, nullptr}, {INT_MIN, 1, "a"}, {1, INT_MAX, "bcde"},
  };
  for (const auto& r : rows) {
    Block b(substring("abcde", r.start, r.end));
    if (r.want)
      EXPECT_STREQ(b.p, r.want) << r.start << ".." << r.end;
    else
      EXPECT_EQ(b.p, nullptr) << r.start << ".." << r.end;
  }
  EXPECT_EQ(Block(substring(nullptr, 0, 1)).p, nullptr);
  EXPECT_STREQ(Block(substring("", 0, 0)).p, "");
}

// A buffer whose bytes past `size` are watched: nothing may be written beyond the size a call is given.
struct Guarded {
  explicit Guarded(const char* start) {
    std::memset(bytes, '#', sizeof bytes);
    std::memcpy(bytes, start, std::strlen(start) + 1);
  }
  std::string from(unsigned size) const { return std::string(bytes + size, bytes + sizeof bytes); }
  char bytes[24];
};

TEST(PortableC, BoundedCopyCutsAtTheSize) {
  const struct {
    unsigned size;
    const char *source, *want;
  } rows[] = {
      {4, "0123456789", "012"}, {4, "xyz", "xyz"}, {4, "wxyz", "wxy"}, {5, "wxyz", "wxyz"}, {1, "abc", ""},
      {4, "", ""},
  };
  for (const auto& r : rows) {
    Guarded g("~~~~~~~~");
    const std::string after = g.from(r.size);
    MP_strcpy(g.bytes, r.size, r.source);
    EXPECT_STREQ(g.bytes, r.want) << r.size << " " << r.source;
    EXPECT_EQ(g.from(r.size), after) << r.size << " " << r.source;
  }
  Guarded untouched("kept");
  MP_strcpy(untouched.bytes, 0, "anything");
  EXPECT_STREQ(untouched.bytes, "kept");
}

TEST(PortableC, BoundedAppendKeepsTheNulInside) {
  const struct {
    const char* start;
    unsigned size;
    const char *source, *want;
  } rows[] = {
      {"abcde", 8, "12345", "abcde12"}, {"abcde", 8, "12", "abcde12"}, {"abcde", 8, "1", "abcde1"},
      {"abcde", 6, "12", "abcde"},      {"", 3, "xyz", "xy"},          {"ab", 1, "x", "ab"},
      {"abcde", 0, "x", "abcde"},
      // No NUL within the size: there is no end of text to append at.
      {"abcdefgh", 4, "xyz", "abcdefgh"},
  };
  for (const auto& r : rows) {
    Guarded g(r.start);
    const unsigned watched = std::strlen(r.start) + 1 > r.size ? unsigned(std::strlen(r.start) + 1) : r.size;
    const std::string after = g.from(watched);
    EXPECT_EQ(MP_strcat(g.bytes, r.size, r.source), g.bytes);
    EXPECT_STREQ(g.bytes, r.want) << r.start << " + " << r.source << " in " << r.size;
    EXPECT_EQ(g.from(watched), after) << r.start << " + " << r.source << " in " << r.size;
  }
}

TEST(PortableC, BoundedFormattingCountsTheWholeOutput) {
  const struct {
    unsigned size;
    const char* want;
  } rows[] = {{0, "~~~~~~~~"}, {1, ""}, {5, "7-ab"}, {6, "7-abc"}, {7, "7-abc"}};
  for (const auto& r : rows) {
    Guarded g("~~~~~~~~");
    const std::string after = g.from(r.size);
    EXPECT_EQ(MP_sprintf(g.bytes, r.size, "%d-%s", 7, "abc"), 5) << r.size;
    EXPECT_STREQ(g.bytes, r.want) << r.size;
    EXPECT_EQ(g.from(r.size), after) << r.size;
  }
  EXPECT_EQ(MP_sprintf(nullptr, 0, "%s", "counted"), 7);
}

std::string repeat(const std::string& piece, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += piece;
  return text;
}

// Characters of three bytes (one UTF-16 unit) and of four (two units).
const std::string kEuro = "\xe2\x82\xac", kSmile = "\xf0\x9f\x98\x80";

bool continuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t utf16Units(const std::string& text) {
  return UTFConvert::_8to16<std::string, std::u16string>(text).size();
}

TEST(TemporaryNames, FitWhereTheirFilesNameFitsAndTellTheirFile) {
  // What a temporary adds to the part of the name it keeps: ".", 8 digits of hash, "-", 16 of number, ".partial".
  const size_t added = 34;
  const struct {
    std::string name;
    size_t kept;  // bytes of it that the temporary begins with
  } rows[] = {
      {"a", 1},
      {std::string(94, 'n'), 94},  // the longest kept whole
      {std::string(95, 'n'), 94},
      {std::string(128, 'n'), 94},
      {std::string(129, 'n'), 95},
      {std::string(244, 'n'), 210},
      {std::string(255, 'n'), 221},
      // Three bytes each: cut between characters, below the bytes' room.
      {repeat(kEuro, 85), 219},
      {"ab" + repeat(kEuro, 84), 218},
      // Four bytes, two UTF-16 units each: 129 units, so the units leave room for 47 of them.
      {repeat(kSmile, 63) + "abc", 188},
      // On Windows the units count: 200 units in 400 bytes keep 166 units.
      {repeat("\xc3\xa9", 200), 332},
      // Not UTF-8 at all: a run of continuation bytes is never cut, and counts as one character.
      {"x" + std::string(250, '\x80'), 0},
      {std::string(200, 'n') + "\xe2" + std::string(60, '\x82'), 167},
  };
  for (const auto& r : rows) {
    const TemporaryName names(r.name);
    const std::string temp = names.make(0x0123456789abcdefull);
    ASSERT_GE(temp.size(), added) << r.name;
    const size_t kept = temp.size() - added;
    EXPECT_EQ(kept, r.kept) << r.name;
    EXPECT_EQ(temp.compare(0, kept, r.name, 0, kept), 0) << r.name;
    EXPECT_TRUE(kept == r.name.size() || !continuationByte(r.name[kept])) << r.name << ": cut inside a character";
    EXPECT_LE(temp.size(), std::max(r.name.size(), TemporaryName::kShortName)) << r.name;
    EXPECT_LE(utf16Units(temp), std::max(utf16Units(r.name), TemporaryName::kShortName)) << r.name;
    EXPECT_EQ(temp.substr(kept, 1), ".") << r.name;
    EXPECT_EQ(temp.substr(kept + 9), "-0123456789abcdef.partial") << r.name;
    EXPECT_TRUE(names.names(temp)) << r.name;
    EXPECT_TRUE(names.names(names.make(0))) << r.name;
    EXPECT_TRUE(names.names(names.make(UINT64_MAX))) << r.name;
    EXPECT_FALSE(names.names(r.name)) << r.name;
    // Neither a longer name that begins with this one nor one named as this one's temporary shares them.
    const std::string sibling = r.name + "x";
    EXPECT_FALSE(names.names(TemporaryName(sibling).make(0x0123456789abcdefull))) << r.name;
    EXPECT_FALSE(TemporaryName(sibling).names(temp)) << r.name;
    EXPECT_FALSE(names.names(TemporaryName(temp).make(1))) << r.name;
  }
  // Two long names that differ only past the part they keep still have temporaries of their own.
  const std::string one(250, 'n'), two = std::string(249, 'n') + "m";
  ASSERT_EQ(TemporaryName(one).make(7).substr(0, 216), TemporaryName(two).make(7).substr(0, 216));
  EXPECT_FALSE(TemporaryName(one).names(TemporaryName(two).make(7)));
  // Only numbers as a save writes them: 16 lowercase hexadecimal digits.
  const TemporaryName names("kept");
  const std::string temp = names.make(0xabcdefull);
  std::string upper = temp, shorter = temp;
  upper[upper.size() - 9] = 'F';
  shorter.erase(shorter.size() - 9, 1);
  EXPECT_FALSE(names.names(upper));
  EXPECT_FALSE(names.names(shorter));
  EXPECT_FALSE(names.names(temp + ".partial"));
  EXPECT_FALSE(names.names("kept.partial"));
}

class PortableFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.made()); }
  std::string path(const std::string& name) const { return dir.path() + "/" + name; }
  // The names in the folder at `relative` (the test's own folder when empty): a save leaves no file of its own
  // behind, whatever it names it.
  std::set<std::string> names(const std::string& relative = "") const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(path(relative))))
      found.insert(entry.path().filename().u8string());
    return found;
  }
  tsyhost::TempFolder dir{"tsy-portable-"};
};

// A name with characters outside ASCII, so that the Windows forms must hand the system the path's UTF-16.
const char* const kWideName = "\xc3\xa9t\xc3\xa9 \xe2\x82\xac.txt";

TEST_F(PortableFiles, OpenAndPrintThroughUtf8Paths) {
  FILE* out = reinterpret_cast<FILE*>(&out);
  EXPECT_EQ(MP_fopen(&out, path("missing.txt").c_str(), "rb"), nullptr);
  EXPECT_EQ(out, nullptr);
  FILE* f = MP_fopen(&out, path(kWideName).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(out, f);
  EXPECT_EQ(MP_fprintf(f, "%s %d", "n", 42), 4);
  std::fclose(f);
  EXPECT_TRUE(pathExists(path(kWideName)));
  Block b(loadFromFile(path(kWideName).c_str(), "rb"));
  EXPECT_STREQ(b.p, "n 42");
}

TEST_F(PortableFiles, LoadingAWholeFileEndsItWithANul) {
  EXPECT_EQ(Block(loadFromFile(path("missing").c_str(), "rb")).p, nullptr);
  writeBytes(path("empty"), "");
  Block empty(loadFromFile(path("empty").c_str(), "rb"));
  ASSERT_NE(empty.p, nullptr);
  EXPECT_EQ(empty.p[0], '\0');
  const std::string binary("a\0b\xff\n\r\x01", 7);
  writeBytes(path("binary"), binary);
  Block b(loadFromFile(path("binary").c_str(), "rb"));
  ASSERT_NE(b.p, nullptr);
  EXPECT_EQ(std::string(b.p, 8), binary + '\0');
}

TEST_F(PortableFiles, SavingWritesEveryByteAndReplacesAFileWhole) {
  const std::string binary("a\0b\xff\n\r\x01", 7);
  EXPECT_TRUE(saveToFile(path(kWideName).c_str(), binary.data(), binary.size()));
  EXPECT_EQ(readBytes(path(kWideName)), binary);
  EXPECT_TRUE(saveToFile(path(kWideName).c_str(), "ab", 2));
  EXPECT_EQ(readBytes(path(kWideName)), "ab");
  EXPECT_TRUE(saveToFile(path("empty").c_str(), nullptr, 0));
  EXPECT_TRUE(pathExists(path("empty")));
  EXPECT_EQ(readBytes(path("empty")), "");
  EXPECT_EQ(names(), (std::set<std::string>{kWideName, "empty"}));
}

// What a leftover of `file` is: a temporary of its name that no save holds.
std::string leftoverOf(const std::string& file, uint64_t number) {
  return TemporaryName(file).make(number);
}

TEST_F(PortableFiles, ASaveRemovesItsFilesLeftoversAndNothingElse) {
  writeBytes(path("kept"), "the old content");
  // As saves cut short leave them, however many.
  std::set<std::string> left;
  for (uint64_t n = 0; n < 150; ++n) left.insert(leftoverOf("kept", n * 0x0123456789abcdefull));
  for (const std::string& name : left) writeBytes(path(name), "left behind");
  // A leftover of a name as long as this one's, and of one that begins with it.
  const std::string other = leftoverOf("kelp", 1), longer = leftoverOf("kept2", 1);
  std::string shaped = leftoverOf("kept", 1);
  shaped.replace(shaped.size() - 12, 4, "ABCD");  // not a number a save draws
  const std::set<std::string> others{
      other, longer, shaped, "kept.partial", "kept.123-1.partial", "kept.txt", "kept2", leftoverOf("kept", 2) + ".x",
  };
  for (const std::string& name : others) writeBytes(path(name), "another file");
  namespace fs = std::filesystem;
  const std::string folder = leftoverOf("kept", 3);
  ASSERT_TRUE(fs::create_directory(fs::u8path(path(folder))));
  EXPECT_TRUE(saveToFile(path("kept").c_str(), "new", 3));
  EXPECT_EQ(readBytes(path("kept")), "new");
  std::set<std::string> want = others;
  want.insert({"kept", folder});
  EXPECT_EQ(names(), want);
  for (const std::string& name : others) EXPECT_EQ(readBytes(path(name)), "another file") << name;
}

// Holds the file as a save under way holds its temporary.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) {
#ifdef _WIN32
    h_ = CreateFileW(std::filesystem::u8path(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
#else
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) release();
#endif
  }
  ~HeldFile() { release(); }
  bool held() const {
#ifdef _WIN32
    return h_ != INVALID_HANDLE_VALUE;
#else
    return fd_ >= 0;
#endif
  }
  void release() {
#ifdef _WIN32
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
#else
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
#endif
  }

 private:
#ifdef _WIN32
  HANDLE h_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
};

TEST_F(PortableFiles, ASaveLeavesTheTemporaryOfASaveUnderWay) {
  const std::string live = leftoverOf("kept", 42);
  HeldFile writer(path(live));
  ASSERT_TRUE(writer.held());
  EXPECT_TRUE(saveToFile(path("kept").c_str(), "new", 3));
  EXPECT_EQ(names(), (std::set<std::string>{"kept", live}));
  // Once the save that held it is gone, it is a leftover.
  writer.release();
  EXPECT_TRUE(saveToFile(path("kept").c_str(), "newer", 5));
  EXPECT_EQ(names(), std::set<std::string>{"kept"});
  EXPECT_EQ(readBytes(path("kept")), "newer");
}

// What another save finds of a temporary when it tries to take it for a leftover.
enum class Found { held, taken, gone };

Found tryToTake(const std::string& path) {
#ifdef _WIN32
  // Deleting a file opens it for deleting first.
  const HANDLE h = CreateFileW(std::filesystem::u8path(path).c_str(), DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? Found::held : Found::gone;
  CloseHandle(h);
  return Found::taken;
#else
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Found::gone;
  const Found found = flock(fd, LOCK_EX | LOCK_NB) == 0 ? Found::taken : Found::held;
  close(fd);
  return found;
#endif
}

TEST_F(PortableFiles, ASaveHoldsItsTemporaryWhileAnotherSavesTheFile) {
  writeBytes(path("shared"), "the old content");
  const std::string target = path("shared");
  const std::string big(8 << 20, 'b');
  // The other save must meet this one's temporary while it is being written: it is looked for until seen.
  int met = 0;
  for (int attempt = 0; attempt < 20 && met == 0; ++attempt) {
    std::atomic<bool> done{false};
    bool saved = false;
    std::thread writer([&] {
      saved = saveToFile(target.c_str(), big.data(), big.size());
      done = true;
    });
    std::string temp;
    Found found = Found::gone;
    while (!done && found == Found::gone) {
      for (const std::string& name : names()) {
        std::error_code ec;
        // Bytes in it show that its save holds it: it writes only once it does.
        if (name != "shared" && std::filesystem::file_size(std::filesystem::u8path(path(name)), ec) > 0 && !ec) {
          temp = name;
          found = tryToTake(path(name));
        }
      }
    }
    const bool savedToo = saveToFile(target.c_str(), "small", 5);
    const bool stillThere = !temp.empty() && pathExists(path(temp));
    writer.join();
    EXPECT_TRUE(saved);
    EXPECT_TRUE(savedToo);
    EXPECT_NE(found, Found::taken) << temp;
    met += stillThere;
    const std::string last = readBytes(target);
    EXPECT_TRUE(last == "small" || last == big) << last.size() << " bytes";
    EXPECT_EQ(names(), std::set<std::string>{"shared"});
  }
  EXPECT_GT(met, 0) << "no save met another's temporary";
}

TEST_F(PortableFiles, NamesUpToTheSystemsLimitSave) {
  const std::set<std::string> long_{std::string(244, 'n'), std::string(255, 'n'), repeat(kEuro, 85),
                                    repeat(kSmile, 63) + "abc"};
  for (const std::string& name : long_) {
    EXPECT_TRUE(saveToFile(path(name).c_str(), name.data(), name.size())) << name;
    EXPECT_EQ(readBytes(path(name)), name);
  }
  EXPECT_EQ(names(), long_);
}

TEST_F(PortableFiles, SavesOfOneFileFromThreadsAtOnceLeaveOneOfThemWhole) {
  writeBytes(path("shared"), "the old content");
  const std::string target = path("shared");
  // Different lengths too, so that one cut to the other's length is seen.
  const std::string a(256 * 1024, 'a'), b(260 * 1024, 'b');
  std::atomic<bool> go{false};
  auto saves = [&](const std::string& bytes) {
    while (!go) std::this_thread::yield();
    int failed = 0;
    for (int n = 0; n < 40; ++n) failed += !saveToFile(target.c_str(), bytes.data(), bytes.size());
    return failed;
  };
  int failedB = 0;
  std::thread other([&] { failedB = saves(b); });
  go = true;
  EXPECT_EQ(saves(a), 0);
  other.join();
  EXPECT_EQ(failedB, 0);
  const std::string last = readBytes(target);
  EXPECT_TRUE(last == a || last == b) << last.size() << " bytes";
  EXPECT_EQ(names(), std::set<std::string>{"shared"});
}

TEST_F(PortableFiles, ASaveThatCannotBeMadeLeavesNothing) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(fs::create_directory(fs::u8path(path("folder"))));
  ASSERT_TRUE(fs::create_directory(fs::u8path(path("working"))));
  const struct {
    std::string target;
    const void* data;
    size_t bytes;
  } rows[] = {
      {path("missing/one"), "x", 1},
      // A folder cannot be replaced by a file.
      {path("folder"), "x", 1},
      {path("no data"), nullptr, 1},
  };
  for (const auto& r : rows) {
    EXPECT_FALSE(saveToFile(r.target.c_str(), r.data, r.bytes)) << r.target;
    EXPECT_EQ(names(), (std::set<std::string>{"folder", "working"})) << r.target;
  }
  EXPECT_TRUE(fs::is_directory(fs::u8path(path("folder"))));
  EXPECT_TRUE(names("folder").empty());
  // An empty path names no file: nothing is made in the working folder either.
  const fs::path working = fs::current_path();
  fs::current_path(fs::u8path(path("working")));
  EXPECT_FALSE(saveToFile("", "x", 1));
  fs::current_path(working);
  EXPECT_TRUE(names("working").empty());
  EXPECT_FALSE(saveToFile(nullptr, "x", 1));
}

#ifndef _WIN32
TEST_F(PortableFiles, AWriteCutShortLeavesTheOldFileWhole) {
  writeBytes(path("kept"), "the old content");
  const std::string bytes(64 * 1024, 'n');
  // Past the file-size limit the write fails part way, as on a full disk.
  const ChildResult r = runInChild([&] { return saveToFile(path("kept").c_str(), bytes.data(), bytes.size()); },
                                   4096);
  EXPECT_EQ(r.exitStatus, 0) << "the save answers false";
  EXPECT_EQ(readBytes(path("kept")), "the old content");
  EXPECT_EQ(names(), std::set<std::string>{"kept"});
}

// A save of `bytes` bytes whose process the system kills part way through its write, as it kills one that writes
// past its file-size limit.
ChildResult saveKilledPartWay(const std::string& target, size_t bytes) {
  const std::string data(bytes, 'k');
  return finishChild(startChild(
      [&] {
        signal(SIGXFSZ, SIG_DFL);
        return saveToFile(target.c_str(), data.data(), data.size()) ? 0 : 1;
      },
      4096));
}

TEST_F(PortableFiles, SavesCutShortThenAWholeSaveLeaveTheWholeFileAlone) {
  writeBytes(path("kept"), "the old content");
  for (int n = 0; n < 3; ++n) ASSERT_EQ(saveKilledPartWay(path("kept"), 64 * 1024).signal, SIGXFSZ);
  ASSERT_EQ(saveKilledPartWay(path("other"), 64 * 1024).signal, SIGXFSZ);
  // Each save of "kept" removed the temporary of the one before it: the last one's is left, and the other file's.
  const TemporaryName ofKept("kept"), ofOther("other");
  std::set<std::string> left = names();
  left.erase("kept");
  ASSERT_EQ(left.size(), 2u);
  std::string otherLeft;
  for (const std::string& name : left) {
    EXPECT_NE(ofKept.names(name), ofOther.names(name)) << name;
    if (ofOther.names(name)) otherLeft = name;
    EXPECT_EQ(readBytes(path(name)).size(), 4096u) << name << " holds what was written before the kill";
  }
  EXPECT_EQ(readBytes(path("kept")), "the old content");
  const std::string whole(64 * 1024, 'w');
  EXPECT_TRUE(saveToFile(path("kept").c_str(), whole.data(), whole.size()));
  EXPECT_EQ(readBytes(path("kept")), whole);
  EXPECT_EQ(names(), (std::set<std::string>{"kept", otherLeft}));
}

TEST_F(PortableFiles, AShortNameSavesWhereItsPathIsAsLongAsAPathMayBe) {
  // Folders nested until the file's path, with a name of 20 bytes, is PATH_MAX less its NUL: a temporary's longer
  // name would take a path past that.
  const size_t nameBytes = 20, folderBytes = PATH_MAX - 1 - 1 - nameBytes;
  std::string folder = dir.path();
  while (folder.size() < folderBytes) {
    size_t n = std::min<size_t>(200, folderBytes - folder.size() - 1);
    // Never leave room for a separator alone.
    if (folderBytes - folder.size() - 1 - n == 1) --n;
    folder += "/" + std::string(n, 'd');
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder.size();
  }
  const std::string target = folder + "/" + std::string(nameBytes, 'f');
  ASSERT_EQ(target.size(), size_t(PATH_MAX - 1));
  EXPECT_TRUE(saveToFile(target.c_str(), "deep", 4));
  EXPECT_EQ(readBytes(target), "deep");
  EXPECT_EQ(names(folder.substr(dir.path().size() + 1)), std::set<std::string>{std::string(nameBytes, 'f')});
}

TEST_F(PortableFiles, AFolderThatMayNotBeReadStillTakesSaves) {
  // Write and search permission alone: the folder cannot be opened to be searched for leftovers or synced. Root may
  // read any folder, so as root the saves are made as another user, whose folder it is.
  const std::string folder = path("drop");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const bool root = geteuid() == 0;
  const uid_t nobody = 65534;
  if (root) {
    ASSERT_EQ(chown(folder.c_str(), nobody, nobody), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
  }
  ASSERT_EQ(chmod(folder.c_str(), 0300), 0);
  const ChildResult r = runInChild([&] {
    if (root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) return 3;
    const std::string target = folder + "/one";
    return saveToFile(target.c_str(), "in", 2) && saveToFile(target.c_str(), "again", 5) ? 0 : 1;
  });
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  if (r.exitStatus == 3) GTEST_SKIP() << "no other user to save as";
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(readBytes(folder + "/one"), "again");
  EXPECT_EQ(names("drop"), std::set<std::string>{"one"});
}

// One process's saves of a file, `rounds` of them, each of which should answer `saves`. The file-size limit makes
// its writes fail part way, as on a full disk.
struct Saver {
  std::string bytes;
  bool saves;
  rlim_t fileSizeLimit;
  int rounds;
};

// Every saver in a process of its own, all saving the file at once: each starts only once all are ready. One whose
// saves succeed reads the file back after each, where it must find one of `whole` and nothing else. The result
// counts the processes that met a save answering otherwise or a file that is none of them.
int saveAtOnce(const std::string& target, const std::vector<Saver>& savers, const std::set<std::string>& whole) {
  int ready[2], go[2];
  if (pipe(ready) != 0) return -1;
  if (pipe(go) != 0) return -1;
  std::vector<StartedChild> children;
  for (const Saver& s : savers) {
    children.push_back(startChild(
        [&] {
          close(ready[0]);
          close(go[1]);
          char c = 0;
          const bool started = write(ready[1], &c, 1) == 1 && close(ready[1]) == 0 && read(go[0], &c, 1) == 1;
          if (!started) return 2;
          bool right = true;
          for (int n = 0; n < s.rounds; ++n) {
            right = saveToFile(target.c_str(), s.bytes.data(), s.bytes.size()) == s.saves && right;
            if (s.saves) right = whole.count(readBytes(target)) == 1 && right;
          }
          return right ? 0 : 1;
        },
        s.fileSizeLimit));
  }
  close(ready[1]);
  close(go[0]);
  // Every child has said it is ready (or ended) before any is let go.
  char c;
  for (size_t n = 0; n < savers.size() && read(ready[0], &c, 1) == 1;) ++n;
  const std::string letGo(savers.size(), 'g');
  const bool released = write(go[1], letGo.data(), letGo.size()) == static_cast<ssize_t>(letGo.size());
  close(ready[0]);
  close(go[1]);
  int wrong = released ? 0 : 1;
  for (const StartedChild& child : children) wrong += finishChild(child).exitStatus != 0;
  return wrong;
}

TEST_F(PortableFiles, ASaveFailingPartWayNeverSpoilsAnotherOfTheSameFile) {
  writeBytes(path("shared"), "the old content");
  const std::string good(256 * 1024, 'g');
  // The failing one writes more than its file-size limit lets it, and fails well before the other is done: it
  // tries more often, so that its tries last as long as the other's.
  const std::vector<Saver> savers{{good, true, 0, 40}, {std::string(64 * 1024, 'f'), false, 4096, 2000}};
  EXPECT_EQ(saveAtOnce(path("shared"), savers, {"the old content", good}), 0);
  EXPECT_EQ(readBytes(path("shared")), good);
  EXPECT_EQ(names(), std::set<std::string>{"shared"});
}

TEST_F(PortableFiles, TwoSavesOfOneFileAtOnceLeaveOneOfThemWhole) {
  writeBytes(path("shared"), "the old content");
  // Different lengths too, so that one cut to the other's length is seen.
  const std::string a(256 * 1024, 'a'), b(260 * 1024, 'b');
  const std::vector<Saver> savers{{a, true, 0, 40}, {b, true, 0, 40}};
  EXPECT_EQ(saveAtOnce(path("shared"), savers, {"the old content", a, b}), 0);
  const std::string last = readBytes(path("shared"));
  EXPECT_TRUE(last == a || last == b) << last.size() << " bytes";
  EXPECT_EQ(names(), std::set<std::string>{"shared"});
}

TEST_F(PortableFiles, AStreamWithoutALengthLoadsNothing) {
  // A pipe opened by its name cannot seek to its end, so its size cannot be told.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "data", 4), 4);
  const std::string name = "/proc/self/fd/" + std::to_string(fds[0]);
  EXPECT_EQ(Block(loadFromFile(name.c_str(), "rb")).p, nullptr);
  close(fds[0]);
  close(fds[1]);
}
#endif

}  // namespace
