// Frames through the real plug-in in the simulated host against the hand-written baseline on the same frame:
// a one-node kernel (examples/twirl.pbk) and a three-node graph at 1920x1080 and 8, 16 and 32 bits, then frame
// time against render size (twirl, 8 bits, 512 to 4096 square) and against graph length (1 to 16 nodes, 8 bits).
// Every baseline checks that it rendered the plug-in's pixels; the plug-in's runs also count the resident memory
// the process gained and the page faults it took per frame. One frame of the plug-in is smart pre-render, smart
// render (parameter values written, the graph rendered, the output read back into the host's buffer) and the end
// of the frame, which releases the render-size textures. A long render (the graph at 1920x1080 and 16 bits, 200
// frames through the same frame path) compares resident memory after the 20th frame with that after the 200th
// and fails when the process grew.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BaselineStages.h"
#include "BenchFiles.h"
#include "GLBaseline.h"
#include "PluginFrame.h"
#include "RatioReporter.h"

namespace {

using bench::GLBaseline;
using bench::PluginFrame;
using tsyhost::Depth;

struct Case {
  std::string name;  // what follows "plugin/" and "baseline/"
  std::string file;
  int width, height;
  Depth depth;
  std::function<std::vector<GLBaseline::Stage>(tsyhost::SimHost&)> stages;
};

void pluginFrames(benchmark::State& state, const Case& c) {
  PluginFrame frame(c.file, c.width, c.height, c.depth);
  // The first frame also pays for the plug-in's first use of its context, and the second for memory: the driver
  // still holds the first frame's released textures while the second makes its own, so the second takes fresh
  // pages (a page fault each). From the third frame on a frame reuses what the one before released; the benchmark
  // times those.
  for (int warm = 0; warm < 2; ++warm)
    if (!frame.render()) return state.SkipWithError(frame.error().c_str());
  const double before = static_cast<double>(bench::residentBytes());
  const long faultsBefore = bench::pageFaults();
  for (auto _ : state)
    if (!frame.render()) return state.SkipWithError(frame.error().c_str());
  state.SetItemsProcessed(state.iterations() * c.width * c.height);
  const double frames = static_cast<double>(state.iterations());
  // Memory the process keeps per frame rendered, and the fresh pages a frame touches, whether it keeps them or not.
  state.counters["MB/frame"] = (static_cast<double>(bench::residentBytes()) - before) / (1 << 20) / frames;
  state.counters["faults/frame"] = static_cast<double>(bench::pageFaults() - faultsBefore) / frames;
}

void baselineFrames(benchmark::State& state, const Case& c) {
  PluginFrame frame(c.file, c.width, c.height, c.depth);
  if (!frame.error().empty()) return state.SkipWithError(frame.error().c_str());
  PF_EffectWorld& out = *frame.host().worlds().create(c.width, c.height, c.depth);
  GLBaseline baseline(c.stages(frame.host()), c.width, c.height, static_cast<uint32_t>(tsyhost::channelBytes(c.depth)));
  if (!baseline.error().empty()) return state.SkipWithError(baseline.error().c_str());
  baseline.render(frame.input(), out);
  for (auto _ : state) baseline.render(frame.input(), out);
  state.SetItemsProcessed(state.iterations() * c.width * c.height);
  // A baseline that renders other pixels would compare nothing.
  if (!frame.render()) return state.SkipWithError(frame.error().c_str());
  if (!bench::samePixels(out, frame.output(), c.depth)) state.SkipWithError("the baseline's pixels differ");
}

// Resident memory may wander by a few pages between two reads; anything beyond this over 180 frames is growth
// that a long render pays for.
constexpr double kLongRenderSlack = 1.02;

void longRender(benchmark::State& state, const Case& c) {
  PluginFrame frame(c.file, c.width, c.height, c.depth);
  if (!frame.error().empty()) return state.SkipWithError(frame.error().c_str());
  double at20 = 0, at200 = 0;
  for (auto _ : state) {
    for (int n = 1; n <= 200; ++n) {
      if (!frame.render()) return state.SkipWithError(frame.error().c_str());
      if (n == 20) at20 = static_cast<double>(bench::residentBytes());
    }
    at200 = static_cast<double>(bench::residentBytes());
  }
  state.counters["MB@20"] = at20 / (1 << 20);
  state.counters["MB@200"] = at200 / (1 << 20);
  state.counters["200/20"] = at20 > 0 ? at200 / at20 : 0;
  if (!(at200 <= at20 * kLongRenderSlack)) {
    char message[128];
    std::snprintf(message, sizeof message,
                  "resident memory grew over a long render: %.1f MB after 20 frames, %.1f after 200",
                  at20 / (1 << 20), at200 / (1 << 20));
    state.SkipWithError(message);
  }
}

std::string bitsName(Depth d) { return std::to_string(static_cast<int>(d)) + "bit"; }

void add(const Case& c) {
  for (auto [prefix, run] : {std::pair{"plugin/", &pluginFrames}, std::pair{"baseline/", &baselineFrames}})
    benchmark::RegisterBenchmark((prefix + c.name).c_str(), run, c)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
}

void registerCases() {
  const std::string twirl = bench::exampleFile("twirl.pbk");
  for (Depth d : {Depth::Bits8, Depth::Bits16, Depth::Float32}) {
    add({"twirl/1920x1080/" + bitsName(d), twirl, 1920, 1080, d, [](tsyhost::SimHost& h) { return bench::twirlStages(h, 1920, 1080); }});
    add({"chain3/1920x1080/" + bitsName(d), bench::chainGraphFile(3), 1920, 1080, d,
         [](tsyhost::SimHost& h) { return bench::chainStages(h, 3); }});
  }
  for (int size : {512, 1024, 2048, 4096})
    add({"size/" + std::to_string(size), twirl, size, size, Depth::Bits8,
         [size](tsyhost::SimHost& h) { return bench::twirlStages(h, size, size); }});
  for (int nodes : {1, 2, 4, 8, 16})
    add({"nodes/" + std::to_string(nodes), bench::chainGraphFile(nodes), 1920, 1080, Depth::Bits8,
         [nodes](tsyhost::SimHost& h) { return bench::chainStages(h, nodes); }});
  const Case longCase{"chain3/1920x1080/16bit", bench::chainGraphFile(3), 1920, 1080, Depth::Bits16, nullptr};
  benchmark::RegisterBenchmark(("long/" + longCase.name).c_str(), longRender, longCase)
      ->Unit(benchmark::kSecond)
      ->UseRealTime()
      ->Iterations(1)
      ->Repetitions(1);
}

}  // namespace

int main(int argc, char** argv) {
  registerCases();
  return bench::runWithMedians(argc, argv);
}
