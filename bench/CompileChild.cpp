#include "CompileChild.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "BaselineStages.h"
#include "BenchFiles.h"
#include "GLHeaders.h"
#include "OnStack.h"
#include "ProbeWork.h"
#include "SweepKernels.h"

#if defined(__SANITIZE_ADDRESS__)
// A sanitized build's child must still die of the driver's stack overflow by its signal, as a release build's does,
// rather than have the sanitizer report it and exit with a status of its own. Options set in ASAN_OPTIONS still win.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() { return "handle_segv=0"; }
#endif

namespace bench {

namespace {

void report(const std::string& line) {
  const std::string text = kReportPrefix + line + "\n";
  // One write per line: a write that small to a pipe never interleaves with what the driver prints.
  if (write(STDOUT_FILENO, text.data(), text.size()) < 0) _exit(3);
}

// The processor time the process has spent: what the driver's work costs, whatever else the machine is doing (a shared
// machine stretches the time on the clock, not this).
double processorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double since(double start) { return processorSeconds() - start; }

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

// Drivers may put warnings first; the first line that names an error is the useful one. Mesa's linker runs its
// errors together on one line, so that line ends where the next error begins.
std::string firstErrorLine(const std::string& log) {
  const auto at = log.find("error");
  const auto start = at == std::string::npos ? 0 : log.rfind('\n', at) + 1;
  const auto next = at == std::string::npos ? std::string::npos : log.find("error:", at + 6);
  const auto end = std::min(log.find('\n', start), next);
  return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The first error line of the stage that failed first, named for its stage.
std::string firstError(const probe::DriverVerdict& v) {
  if (!v.vertex.ok) return "vertex: " + firstErrorLine(v.vertex.log);
  if (!v.fragment.ok) return "fragment: " + firstErrorLine(v.fragment.log);
  return "link: " + firstErrorLine(v.link.log);
}

// Runs on the thread of the requested stack: everything the driver does with the kernel happens here, as the shader
// probe does it, the probe's own render state and all. A graph's nodes are compiled, linked and drawn one after
// another, as the plug-in builds them, and measured together.
void measure(const std::vector<Shaders>& kernels) {
  report("phase context");
  // The plug-in's own kind of context, made current here for good (the child ends without tearing it down), and the
  // driver's one-time set-up done with a trivial pair, so that it is not charged to the kernel.
  probe::ProbeWork work;
  std::string why;
  if (!work.start(why)) {
    report("error " + why);
    _exit(2);
  }

  // Writing 5 to clear_refs sets the peak resident size back to the current one.
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const long before = statusKiB("VmRSS");
  report("start " + std::to_string(before));
  static const char* const kSteps[] = {"compile", "link", "draw"};
  double seconds[3] = {0, 0, 0};
  std::string outcome = "ok", error;
  for (const Shaders& kernel : kernels) {
    // Each step's processor time, from its beginning to the next one's or to the end of the pair.
    double spent[3] = {0, 0, 0}, at = 0;
    int step = -1;
    auto begin = [&](probe::Phase p) {
      const int next = p == probe::kPhaseLink ? 1 : p == probe::kPhaseDraw ? 2 : 0;
      const double now = processorSeconds();
      if (step >= 0) spent[step] += now - at;
      if (next != step) report(std::string("phase ") + kSteps[next]);
      step = next;
      at = now;
    };
    const probe::DriverVerdict v = work.judge(kernel.vertex, kernel.fragment, begin);
    if (step >= 0) spent[step] += since(at);
    // The probe links a program whose stage failed, as the plug-in does; a step after a failed one is not counted.
    const bool compiled = v.vertex.ok && v.fragment.ok;
    seconds[0] += spent[0];
    if (compiled) seconds[1] += spent[1];
    if (v.passed()) seconds[2] += spent[2];
    if (!v.passed()) {
      outcome = compiled ? "link-error" : "compile-error";
      error = firstError(v);
      break;
    }
    if (const GLenum e = glGetError()) {
      char text[32];
      std::snprintf(text, sizeof text, "draw: GL error 0x%04x", e);
      outcome = "draw-error";
      error = text;
      break;
    }
  }
  const double megabytes = (statusKiB("VmHWM") - before) / 1024.0;
  if (!error.empty()) report("error " + error);
  char line[160];
  std::snprintf(line, sizeof line, "done %s %.6f %.6f %.6f %.3f", outcome.c_str(), seconds[0], seconds[1], seconds[2],
                megabytes);
  report(line);
}

}  // namespace

std::string stackName(size_t bytes) {
  return bytes >= (1 << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

namespace {

// Measures the shaders translated from a file's text on a thread of that stack.
int measureText(const std::string& text, bool graph, size_t stackBytes) {
  report("phase translate");
  const std::vector<Shaders> shaders = translateAlone(text, graph);
  if (shaders.empty()) {
    report("error the engine translated nothing");
    return 2;
  }
  if (!runOnStack(stackBytes, [&] { measure(shaders); })) {
    report("error no thread of that stack size");
    return 2;
  }
  // Tearing the driver down measures nothing and could fail in ways of its own.
  _exit(0);
}

void prepareChild() {
  // Before the driver is loaded: a shader compiled once would otherwise come from the cache and hide the cost.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  // A child that dies of what it measures should not leave a core behind each time.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
}

}  // namespace

int compileChildMain(const std::string& dimension, long n, size_t stackBytes) {
  prepareChild();
  const testkit::SweepDimension* d = testkit::findDimension(dimension);
  if (!d) {
    report("error no dimension " + dimension);
    return 2;
  }
  return measureText(d->text(n), d->graph, stackBytes);
}

int compileFileChildMain(const std::string& path, size_t stackBytes) {
  prepareChild();
  std::string text;
  if (!readText(path, text)) {
    report("error cannot read " + path);
    return 2;
  }
  return measureText(text, isGraphFile(path), stackBytes);
}

}  // namespace bench
