// The probe's watch on its own, each case in a child process of its own (the watch lives as long as its process,
// as in the probe): it ends the process with its own exit status when a pair has taken more time on the clock or
// more memory than it was given, lets a pair within both go on, and watches nothing between pairs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "ProbeProtocol.h"
#include "ProbeWatch.h"

namespace {

using std::chrono::milliseconds;

// Takes that many megabytes, touched, a few at a time, with time for the watch to look between them.
std::vector<std::vector<char>> take(size_t megabytes) {
  std::vector<std::vector<char>> blocks;
  for (size_t i = 0; i < megabytes; ++i) {
    blocks.emplace_back(size_t(1) << 20);
    std::memset(blocks.back().data(), 1, blocks.back().size());
    if (i % 8 == 0) std::this_thread::sleep_for(milliseconds(2));
  }
  return blocks;
}

TEST(ProbeWatch, EndsAPairPastItsTimeOrMemoryAndOnlySuchAPair) {
  const struct {
    const char* what;
    double seconds;      // the pair is given
    milliseconds sleep;  // the pair takes, on the clock and using no processor
    size_t megabytes;    // the pair takes, with a cap of 64
    bool between;        // taken after the pair has ended, before the next
    int status;          // the process's exit status
  } kCases[] = {
      {"time on the clock", 0.5, milliseconds(20000), 0, false, probe::kExitTime},
      {"memory", 100, milliseconds(0), 512, false, probe::kExitMemory},
      {"within both", 60, milliseconds(300), 32, false, 0},
      // What the process does between pairs is its own.
      {"after the pair", 0.1, milliseconds(500), 128, true, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const ChildResult r = runInChild([&] {
      probe::ProbeWatch watch;
      watch.start(size_t(64) << 20);
      watch.begin(c.seconds);
      if (c.between) watch.end();
      std::this_thread::sleep_for(c.sleep);
      take(c.megabytes);
      watch.end();
      return 0;
    });
    EXPECT_EQ(r.exitStatus, c.status);
  }
}

}  // namespace
