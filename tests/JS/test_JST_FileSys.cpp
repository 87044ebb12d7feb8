/*
 * Tests for _JST File and Folder on aeAllocator, run against a temporary folder the fixture makes
 * for each test. They cover path splitting, the open modes 'r', 'w' and 'a' and the mode numbers
 * each leaves, reading, seeking and line reading. They also cover how closed or failed files and
 * paths containing a NUL are refused, and folder creation, listing and removal. The last test
 * refuses host memory at each successive request during a listing. It counts open descriptors to
 * check that the listing closes its folder however far it got.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "TempFolder.h"
#include "_JST_FileSys.h"
#include "aeAllocator.h"

namespace {

typedef _JST::String<aeAllocator> S;
typedef _JST::File<aeAllocator> File;
typedef _JST::Folder<aeAllocator> Folder;

// Builds the copy from pointer and length, so embedded NULs survive the comparison.
std::string str(const S& s) { return std::string(s.c_str(), s.length()); }

class JSTFileSys : public HostFixture {
 protected:
  void SetUp() override {
    // The base SetUp creates the context first, since every _JST string takes host memory.
    HostFixture::SetUp();
    ASSERT_TRUE(temp.made());
    dir = temp.path();
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  void put(const std::string& name, const std::string& bytes) const {
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the test opens the file.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string contents(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  tsyhost::TempFolder temp{"tsy-jst-"};
  std::string dir;
};

TEST_F(JSTFileSys, NameAndParentTakeTheLaterSeparator) {
  const struct {
    const char *path, *name, *parent;
  } rows[] = {{"a/b/c.txt", "c.txt", "a/b"}, {"c.txt", "c.txt", ""},      {"/x", "x", ""},
              {"a\\b/c", "c", "a\\b"},        {"a/b\\c", "c", "a/b"},      {"a/", "", "a"},
              {"", "", ""}};
  // Name and parent split at whichever of '/' and '\\' comes last: "a\\b/c" splits at '/', and
  // "a/b\\c" at '\\'. A trailing separator leaves an empty name. A leading separator, or none at
  // all, leaves an empty parent.
  for (auto& r : rows) {
    File f{S(r.path)};
    EXPECT_EQ(str(f.name()), r.name) << r.path;
    EXPECT_EQ(str(f.parent().fullName()), r.parent) << r.path;
    EXPECT_EQ(str(f.fullName()), r.path);
  }
  EXPECT_FALSE(File(S("c.txt")).parent().exists());
  // Files and folders report different getType values, 4 and 5.
  EXPECT_EQ(File(S("x")).getType(), 4);
  EXPECT_EQ(Folder(S("x")).getType(), 5);
}

TEST_F(JSTFileSys, WriteThenReadTheWholeFile) {
  File f{S(path("out.txt").c_str())};
  EXPECT_FALSE(f.exists());
  ASSERT_TRUE(f.open('w'));
  // Mode is 2 after 'w', 0 after close, and 1 after 'r', as later tests show.
  EXPECT_EQ(f.mode(), 2);
  EXPECT_TRUE(f.write(S("hello ")));
  EXPECT_TRUE(f.write(S("world")));
  EXPECT_FALSE(f.write(S(""))) << "an empty text writes nothing and says so";
  EXPECT_TRUE(f.close());
  EXPECT_EQ(f.mode(), 0);
  EXPECT_TRUE(f.exists());
  EXPECT_EQ(contents("out.txt"), "hello world");
  ASSERT_TRUE(f.open('r'));
  EXPECT_FALSE(f.write(S("x"))) << "read mode does not write";
  EXPECT_EQ(str(f.read()), "hello world");
  // Having read everything, the file is either at eof or positioned at 11, the length of "hello
  // world".
  EXPECT_TRUE(f.eof() || f.tell() == 11);
  // Opening in 'a' succeeds while the file is open for reading, and writes then go after the
  // existing bytes.
  EXPECT_TRUE(f.open('a'));
  EXPECT_TRUE(f.write(S("!")));
  f.close();
  EXPECT_EQ(contents("out.txt"), "hello world!");
}

TEST_F(JSTFileSys, ReadCutsAtNulAndClampsHugeCounts) {
  put("nul.bin", std::string("ab\0cd", 5));
  put("plain.txt", "0123456789");
  File n{S(path("nul.bin").c_str())};
  ASSERT_TRUE(n.open('r'));
  // A count of 0 reads the rest of the file, but the result stops at the first NUL, giving "ab".
  EXPECT_EQ(str(n.read(0)), "ab");
  File p{S(path("plain.txt").c_str())};
  ASSERT_TRUE(p.open('r'));
  EXPECT_EQ(str(p.read(3)), "012");
  // A huge count is clamped to the 7 remaining bytes, so the read after it, at the end of the
  // file, is empty.
  EXPECT_EQ(str(p.read(~0ul)), "3456789") << "a count beyond the file reads what is there";
  EXPECT_EQ(str(p.read(5)), "");
  // A positive offset from the end counts backward: 10 - 4 = 6, so the next two bytes are "67".
  // Then -1 from position 8 lands on 7.
  EXPECT_TRUE(p.seek(4, File::SEEK_FROM_END));
  EXPECT_EQ(str(p.read(2)), "67");
  EXPECT_TRUE(p.seek(-1, File::SEEK_FROM_CURRENT));
  EXPECT_EQ(str(p.read(1)), "7");
  // A seek mode outside the enum is refused.
  EXPECT_FALSE(p.seek(0, static_cast<File::SEEK_MODE>(3)));
}

TEST_F(JSTFileSys, SeekFromTheEndSeesUnflushedWrites) {
  File f{S(path("grow.txt").c_str())};
  ASSERT_TRUE(f.open('w'));
  ASSERT_TRUE(f.write(S("abcdef")));
  ASSERT_TRUE(f.seek(2, File::SEEK_FROM_END));
  // Seeking from the end counts the 6 bytes not yet flushed: 6 - 2 = 4.
  EXPECT_EQ(f.tell(), 4);
}

TEST_F(JSTFileSys, ReadlineLineEndings) {
  typedef std::vector<std::string> V;
  const struct {
    std::string bytes;
    V lines;
  } rows[] = {
      {"a\r\nb", V{"a\r", "b"}},
      {"a\n\rb", V{"a", "b"}},
      {"a\n\nb\n", V{"a", "", "b"}},
      {std::string("x\0y\nz", 5), V{"xy", "z"}},
      {"only", V{"only"}},
  };
  for (auto& r : rows) {
    put("lines.txt", r.bytes);
    File f{S(path("lines.txt").c_str())};
    ASSERT_TRUE(f.open('r'));
    V got;
    while (!f.eof()) got.push_back(str(f.readln()));
    EXPECT_EQ(got, r.lines) << r.bytes;
  }
}

TEST_F(JSTFileSys, ClosedAndFailedFilesActClosed) {
  File f{S(path("missing.txt").c_str())};
  // An unknown mode letter fails and leaves mode at 0. 'r' on a missing file also fails, yet mode
  // becomes 1.
  EXPECT_FALSE(f.open('x'));
  EXPECT_EQ(f.mode(), 0);
  EXPECT_FALSE(f.open('r'));
  EXPECT_EQ(f.mode(), 1) << "the mode stays set when the stream does not open";
  // A file whose stream is not open reports tell -1, eof true and empty reads, and refuses seek
  // and write; close still returns true.
  EXPECT_EQ(f.tell(), -1);
  EXPECT_TRUE(f.eof());
  EXPECT_EQ(str(f.read()), "");
  EXPECT_EQ(str(f.readln()), "");
  EXPECT_FALSE(f.seek(0));
  EXPECT_FALSE(f.write(S("x")));
  EXPECT_TRUE(f.close());
  File empty{S("")};
  // An empty path cannot be opened, does not exist and cannot be removed.
  EXPECT_FALSE(empty.open('w'));
  EXPECT_FALSE(empty.exists());
  EXPECT_FALSE(empty.remove());
}

TEST_F(JSTFileSys, PathsWithANulByteNameNothing) {
  put("a", "keep");
  // A NUL right after a real file's path: every operation refuses rather than acting on the part
  // before the NUL.
  const std::string withNul = path("a") + std::string("\0b", 2);
  File f{S(withNul.c_str(), static_cast<unsigned long>(withNul.size()))};
  EXPECT_FALSE(f.exists());
  EXPECT_FALSE(f.open('w'));
  EXPECT_FALSE(f.remove());
  EXPECT_EQ(contents("a"), "keep") << "the part before the NUL must not be touched";
  Folder d{S(withNul.c_str(), static_cast<unsigned long>(withNul.size()))};
  EXPECT_FALSE(d.create());
  EXPECT_EQ(d.getFiles().length(), 0u);
}

TEST_F(JSTFileSys, RemoveIsRefusedWhileOpen) {
  put("busy.txt", "x");
  File f{S(path("busy.txt").c_str())};
  ASSERT_TRUE(f.open('r'));
  EXPECT_FALSE(f.remove());
  EXPECT_TRUE(f.exists());
  f.close();
  EXPECT_TRUE(f.remove());
  EXPECT_FALSE(f.exists());
}

TEST_F(JSTFileSys, FolderLifeCycleAndListing) {
  Folder sub{S(path("sub").c_str())};
  // create makes one level only, and fails if the folder exists or its parent is missing.
  EXPECT_TRUE(sub.create());
  EXPECT_FALSE(sub.create()) << "exists already";
  EXPECT_FALSE(Folder(S(path("no/such").c_str())).create()) << "one level only";
  put("sub/file.txt", "x");
  EXPECT_TRUE(Folder(S(path("sub/inner").c_str())).create());
  // Listings return full paths of the form dir + "/" + name, with files and folders kept apart.
  auto files = sub.getFiles();
  ASSERT_EQ(files.length(), 1u);
  EXPECT_EQ(str(files[0]), path("sub/file.txt"));
  auto folders = sub.getFolders();
  ASSERT_EQ(folders.length(), 1u);
  EXPECT_EQ(str(folders[0]), path("sub/inner"));
  EXPECT_EQ(Folder(S(path("missing").c_str())).getFiles().length(), 0u);
  // A folder that still has entries is not removed.
  EXPECT_FALSE(sub.remove()) << "not empty";
  EXPECT_TRUE(Folder(S(path("sub/inner").c_str())).remove());
  EXPECT_TRUE(File(S(path("sub/file.txt").c_str())).remove());
  EXPECT_TRUE(sub.remove());
  EXPECT_FALSE(sub.exists());
}

// Descriptors this process holds open.
long openDescriptors() {
  // Counts entries of /proc/self/fd. The iterator's own descriptor is included in every count, so
  // comparing two counts still balances.
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}

// Each request for host memory a listing makes is refused in turn (relinking's search lists folders while memory may
// run out): however far the listing got, its folder is closed again.
TEST_F(JSTFileSys, AListingEndedByRefusedHostMemoryClosesItsFolder) {
  put("a.txt", "x");
  put("b.txt", "x");
  ASSERT_TRUE(Folder(S(path("c").c_str())).create());
  ASSERT_TRUE(Folder(S(path("d").c_str())).create());
  const Folder folder{S(dir.c_str())};
  for (bool folders : {false, true}) {
    SCOPED_TRACE(folders ? "folders" : "files");
    const long open = openDescriptors();
    size_t refused = 0;
    // Refusing request n lets the listing get one step further on each pass. The loop ends on the
    // first pass where the listing completes without meeting the refusal; the bound of 100 catches
    // a listing that never does.
    for (size_t n = 1;; ++n) {
      ASSERT_LT(n, 100u) << "the listing never finished";
      host.handles().failNthNew(n);
      try {
        const unsigned long listed = (folders ? folder.getFolders() : folder.getFiles()).length();
        // The refusal is cleared before checking, so later host requests in the test are not
        // refused.
        host.handles().failNthNew(0);
        EXPECT_EQ(listed, 2u);
        break;
      } catch (const std::bad_alloc&) {
        ++refused;
      }
      host.handles().failNthNew(0);
      // After each refused listing, the descriptor count must be back at the baseline taken before
      // the loop.
      EXPECT_EQ(openDescriptors(), open) << "request " << n << " refused";
    }
    // More than two refusals means the listing made at least three host requests before it could
    // finish.
    EXPECT_GT(refused, 2u) << "the listing asks for memory for each name it keeps";
  }
}

}  // namespace
