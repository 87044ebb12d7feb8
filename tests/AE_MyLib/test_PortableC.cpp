// The portable C helpers. This file is built into the Linux tests and into the Windows test program, where the
// C runtime's size-bounded forms and UTF-16 paths stand behind the same names.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "PortableC.h"
#include "FileBytes.h"
#include "TempFolder.h"

#ifndef _WIN32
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

class PortableFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.made()); }
  std::string path(const std::string& name) const { return dir.path() + "/" + name; }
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
  EXPECT_FALSE(pathExists(path(std::string(kWideName) + ".partial")));
}

TEST_F(PortableFiles, ASaveThatCannotBeMadeLeavesNothing) {
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(path("folder"))));
  const struct {
    std::string target;
    const void* data;
    size_t bytes;
    std::string partial;  // where the new file would have gone
  } rows[] = {
      {path("missing/one"), "x", 1, path("missing/one.partial")},
      // A folder cannot be replaced by a file.
      {path("folder"), "x", 1, path("folder.partial")},
      {path("no data"), nullptr, 1, path("no data.partial")},
      {"", "x", 1, ".partial"},
  };
  for (const auto& r : rows) {
    EXPECT_FALSE(saveToFile(r.target.c_str(), r.data, r.bytes)) << r.target;
    EXPECT_FALSE(pathExists(r.partial)) << r.target;
  }
  EXPECT_FALSE(saveToFile(nullptr, "x", 1));
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(path("folder"))));
  EXPECT_FALSE(pathExists(path("no data")));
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
  EXPECT_FALSE(pathExists(path("kept.partial")));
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
