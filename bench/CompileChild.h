// One measurement of the compiler sweep, made in a process of its own so that whatever the driver does to it (a
// stack overflow, seconds of work, gigabytes) leaves the sweep running: the kernel of a dimension at one quantity,
// translated by the engine, then compiled, linked and drawn once by Mesa on a thread of a given stack size. The
// child tells the parent what it is doing and what it measured in lines on its standard output.
#pragma once
#include <cstddef>
#include <string>

namespace bench {

// The stack sizes a measurement runs on; the last is the default a thread gets (the process's stack limit).
constexpr size_t kStackSizes[] = {256 << 10, 512 << 10, 1 << 20, 8 << 20};
constexpr size_t kDefaultStack = 8 << 20;
// "256 KiB", "8 MiB".
std::string stackName(size_t bytes);

// What the parent learns of one measurement.
struct Measurement {
  // "ok", "compile-error", "link-error", "draw-error", "crash:SIGSEGV" (or another signal), "timeout", "memory",
  // or "failed" when the child ended without a report.
  std::string outcome;
  // The last step the child began: translate, context, warm-up, compile, link or draw.
  std::string phase;
  // The driver's first error line, or the first other line the child printed when it has none.
  std::string error;
  // Processor time of each step, so that a loaded machine measures the same as an idle one.
  double compileSeconds = 0, linkSeconds = 0, drawSeconds = 0;
  // compile + link + draw; for a child that was killed or died, the time on the clock from the start of its compile
  // to its end.
  double seconds = 0;
  // Peak resident memory above what the process held before its compile; for a child that was killed or died, the
  // most the parent saw it hold above that.
  double megabytes = 0;
};

// The lines the child writes all begin with this, so that whatever the driver prints in between is told apart.
constexpr char const* kReportPrefix = "@sweep ";

// The options that make this program the child of a measurement: `--child DIMENSION N STACK_BYTES` and
// `--child-file PATH STACK_BYTES`.
constexpr char const* kChildOption = "--child";
constexpr char const* kFileChildOption = "--child-file";

// The child's side: measures `dimension` at quantity n, or the kernel or graph file at `path` (every node of a
// graph, one after another), on a thread of `stackBytes`, reporting on standard output. Returns the process's exit
// status.
int compileChildMain(const std::string& dimension, long n, size_t stackBytes);
int compileFileChildMain(const std::string& path, size_t stackBytes);

}  // namespace bench
