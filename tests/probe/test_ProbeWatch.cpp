// The probe's watch on its own, each case in a child process of its own (the watch lives as long as its process,
// as in the probe): it ends the process with its own exit status when a pair has taken more processor time or more
// memory than it was given, tells the processor time a pair took, and watches nothing between pairs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "ProbeProtocol.h"
#include "ProbeWatch.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps a processor busy for that long on the clock.
void burn(std::chrono::milliseconds span) {
  volatile unsigned long turns = 0;
  for (const Clock::time_point until = Clock::now() + span; Clock::now() < until;) ++turns;
}

// Takes that many megabytes, touched, a few at a time, with time for the watch to look between them.
std::vector<std::vector<char>> take(size_t megabytes) {
  std::vector<std::vector<char>> blocks;
  for (size_t i = 0; i < megabytes; ++i) {
    blocks.emplace_back(size_t(1) << 20);
    std::memset(blocks.back().data(), 1, blocks.back().size());
    if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return blocks;
}

TEST(ProbeWatch, APairPastItsProcessorTimeEndsTheProcess) {
  const ChildResult r = runInChild([] {
    probe::ProbeWatch watch;
    watch.start(size_t(1) << 30);
    watch.begin(0.2);
    burn(std::chrono::seconds(20));
    return 0;
  });
  EXPECT_EQ(r.exitStatus, probe::kExitTime);
}

TEST(ProbeWatch, APairPastItsMemoryEndsTheProcess) {
  const ChildResult r = runInChild([] {
    probe::ProbeWatch watch;
    watch.start(size_t(64) << 20);
    watch.begin(100);
    take(512);
    return 0;
  });
  EXPECT_EQ(r.exitStatus, probe::kExitMemory);
}

// What the process does between pairs is its own: neither its processor time nor its memory counts.
TEST(ProbeWatch, NothingIsWatchedBetweenPairs) {
  const ChildResult r = runInChild([] {
    probe::ProbeWatch watch;
    watch.start(size_t(64) << 20);
    watch.begin(0.1);
    watch.end();
    burn(std::chrono::milliseconds(500));
    take(128);
    return 0;
  });
  EXPECT_EQ(r.exitStatus, 0);
}

TEST(ProbeWatch, APairsProcessorTimeIsToldAtItsEnd) {
  const ChildResult r = runInChild([] {
    probe::ProbeWatch watch;
    watch.start(size_t(1) << 30);
    const double before = probe::processorSeconds();
    watch.begin(100);
    burn(std::chrono::milliseconds(300));
    const double spent = watch.end();
    const double all = probe::processorSeconds() - before;
    std::printf("%f of %f\n", spent, all);
    return spent > 0.05 && spent <= all ? 0 : 1;
  });
  EXPECT_EQ(r.exitStatus, 0) << r.out;
}

}  // namespace
