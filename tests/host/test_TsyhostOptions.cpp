// The command line of tsyhost: what it accepts and the message for what it does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TsyhostOptions.h"

namespace {

using tsyhost::TsyhostOptions;

// Puts the program name first, so each test lists only the arguments after "tsyhost", and argc
// counts it.
bool parse(std::vector<const char*> args, TsyhostOptions& o, std::string& error) {
  args.insert(args.begin(), "tsyhost");
  return tsyhost::parseTsyhostOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(TsyhostOptions, RenderWithEverything) {
  TsyhostOptions o;
  std::string error;
  // "--layer 2=b.exr" gives index 2 as layers[0].first; the sets keep their order, and the second
  // value, "1,2", is kept whole with its comma.
  ASSERT_TRUE(parse({"render", "k.pbk", "--dialog", "--input", "in.png", "--layer", "2=b.exr", "--set",
                     "amount=0.5", "--set", "centre=1,2", "--depth", "16", "--frames", "3", "--error-log", "log.txt",
                     "--output", "o.png"},
                    o, error))
      << error;
  EXPECT_EQ(o.mode, TsyhostOptions::Render);
  EXPECT_EQ(o.choose, TsyhostOptions::ByDialog);
  EXPECT_EQ(o.file, "k.pbk");
  EXPECT_EQ(o.input, "in.png");
  ASSERT_EQ(o.layers.size(), 1u);
  EXPECT_EQ(o.layers[0].first, 2);
  ASSERT_EQ(o.sets.size(), 2u);
  EXPECT_EQ(o.sets[1].second, "1,2");
  EXPECT_EQ(o.depth, 16);
  EXPECT_EQ(o.frames, 3);
  EXPECT_EQ(o.errorLog, "log.txt");
}

// Each case must both fail and leave a non-empty message. They include a depth of 12, zero frames,
// a layer without "=", a set with no name, a size of 0x5, two kernel files and "--error-log" with
// no value after it.
TEST(TsyhostOptions, MalformedCommandLinesSayWhy) {
  const std::vector<std::vector<const char*>> bad = {
      {},
      {"paint"},
      {"render", "--output", "o.png"},
      {"render", "k.pbk"},
      {"render", "k.pbk", "--output", "o.jpg"},
      {"render", "k.pbk", "--output", "o.png", "--depth", "12"},
      {"render", "k.pbk", "--output", "o.png", "--frames", "0"},
      {"render", "k.pbk", "--output", "o.png", "--layer", "4=x.png"},
      {"render", "k.pbk", "--output", "o.png", "--layer", "1"},
      {"render", "k.pbk", "--output", "o.png", "--set", "=3"},
      {"render", "k.pbk", "--output", "o.png", "--size", "0x5"},
      {"render", "k.pbk", "extra.pbk", "--output", "o.png"},
      {"info"},
      {"pattern", "p.png", "--error-log", "log.txt"},
      {"render", "k.pbk", "--output", "o.png", "--error-log"},
  };
  for (const auto& args : bad) {
    TsyhostOptions o;
    std::string error;
    // An empty argument list has no args[0], so its trace is empty.
    EXPECT_FALSE(parse(args, o, error)) << (args.empty() ? "" : args[0]);
    EXPECT_FALSE(error.empty());
  }
}

// With one frame the name is unchanged; with more, a four-digit index goes before the extension,
// so frame 7 of 10 gives a_0007.png. The dot in "out.d" belongs to a directory, so "out.d/a" takes
// _0002 at its end.
TEST(TsyhostOptions, FrameFilesAreNumberedOnlyForSeveralFrames) {
  EXPECT_EQ(tsyhost::frameFileName("out/a.png", 0, 1), "out/a.png");
  EXPECT_EQ(tsyhost::frameFileName("out/a.png", 7, 10), "out/a_0007.png");
  EXPECT_EQ(tsyhost::frameFileName("out.d/a", 2, 3), "out.d/a_0002");
}

}  // namespace
