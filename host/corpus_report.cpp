// The corpus report: every kernel file of a folder applied through the plug-in in the simulated host, rendered once
// at 8 bits per channel with its default parameters on the test picture, one line per file with the furthest stage
// it reached and the first error the plug-in reported, then the count per stage. Pinned counts (--at-least) make
// the run fail when fewer kernels get as far as before.
//
// Every stage is read from what the plug-in did and told the host, never from the engine directly:
//   parsed      the plug-in loaded the file and named the kernel on the Info panel ("Kernel has been loaded from
//               file:" with the kernel's name); a file it could not read or a kernel it refused never gets there.
//   translated  the plug-in's shaders compiled: it turns every kernel it loaded into shaders and hands them to the
//               driver, and a translation it got wrong shows as a shader that fails to compile, so no "failed to
//               compile" notice reached the Info panel.
//   linked      nor did a "failed to link" notice.
//   rendered    smart pre-render and smart render returned no error.
//   visible     some output pixel has alpha above 0.
// The first error is the first notice the plug-in put on the Info panel, followed by the first error line of the
// shader log that it exports from About, or the render's error code, or a fault the host saw in the plug-in's
// handling of suites, handles, OpenGL contexts or its ledgers.
//
// Each kernel runs in a child process with a host, a plug-in load and a session of its own (global set-up to
// global set-down), so a kernel that crashes or hangs the plug-in costs only its own line. Such a line, or one whose
// child ended with an error status (a sanitizer's or leak checker's report) or whose host saw a fault, fails the
// run whatever the stage counts.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "EffectSession.h"
#include "PluginReport.h"
#include "PluginDriver.h"
#include "SimHost.h"
#include "TestPattern.h"

namespace {

namespace fs = std::filesystem;
using namespace tsyhost;

const char* const kStages[] = {"-", "parsed", "translated", "linked", "rendered", "visible"};
constexpr int kStageCount = 6;
// A kernel that has not finished by then is reported as hung (llvmpipe runs a frame on the CPU, sanitizers slow it).
constexpr unsigned kSecondsPerKernel = 120;
// What the report exits with when there is no folder to read, so CTest can skip.
constexpr int kExitSkip = 77;

struct Outcome {
  int stage = 0;
  std::string error;
  bool fault = false;  // the plug-in crashed, hung, left the host a fault, or its process ended with an error
};

Outcome runKernel(const fs::path& file, const Image& picture) {
  Outcome o;
  SimHost host;
  PluginDriver driver(host);
  if (!driver.loaded()) {
    o.error = "cannot load the plug-in: " + driver.loadError();
    return o;
  }
  {
    EffectSession session(host, driver, Depth::Bits8);
    std::string error;
    const bool started = session.start(file.string(), EffectSession::Choose::ByMarker, picture, error);
    std::string kernelName, notice;
    bool compiled = true, linked = true;
    for (const InfoPanel::Draw& d : host.infoPanel().draws()) {
      const std::string first = d.lines.empty() || !d.lines[0] ? "" : *d.lines[0];
      if (first == "Kernel has been loaded from file:" && d.lines.size() > 1 && d.lines[1]) {
        kernelName = *d.lines[1];
      } else if (first.rfind("!!!", 0) == 0) {
        if (notice.empty()) notice = oneLine(first.substr(3));
        compiled = compiled && first.find(" failed to compile") == std::string::npos;
        linked = linked && first.find(" failed to link") == std::string::npos;
      }
    }
    if (started && !kernelName.empty()) o.stage = !compiled ? 1 : !linked ? 2 : notice.empty() ? 3 : 2;
    o.error = started ? notice : oneLine(error);
    const std::string logError = firstLogError(logEntries(exportErrorLog(host, driver)));
    if (!logError.empty()) o.error += (o.error.empty() ? "" : ": ") + logError;
    if (started) {
      Image out;
      if (!session.render(0, out, error)) {
        if (o.error.empty()) o.error = error;
      } else if (o.stage == 3) {
        o.stage = 4;
        for (size_t i = 3; i < out.rgba.size() && o.stage == 4; i += 4)
          if (out.rgba[i] > 0) o.stage = 5;
        if (o.stage == 4) o.error = "(the output is transparent everywhere)";
      }
    }
  }
  const std::string faults = driver.faultReport();
  if (!faults.empty()) {
    o.error = "host fault: " + oneLine(faults) + (o.error.empty() ? "" : "; " + o.error);
    o.fault = true;
  }
  return o;
}

// Runs one kernel in a child; a crash, a hang or an exit with an error (a sanitizer's report) becomes its error.
Outcome runIsolated(const fs::path& file, const Image& picture) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {0, "cannot make a pipe"};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return {0, "cannot start a process"};
  if (child == 0) {
    close(pipeEnds[0]);
    alarm(kSecondsPerKernel);
    const Outcome o = runKernel(file, picture);
    const std::string message = std::to_string(o.stage) + (o.fault ? "!" : "") + "\n" + o.error;
    ssize_t ignored = write(pipeEnds[1], message.data(), message.size());
    (void)ignored;
    close(pipeEnds[1]);
    std::exit(0);  // through exit, so a leak checker runs
  }
  close(pipeEnds[1]);
  std::string message;
  char buf[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Outcome o;
  const size_t newline = message.find('\n');
  if (newline != std::string::npos) {
    o.stage = std::atoi(message.substr(0, newline).c_str());
    o.fault = message.compare(0, newline, std::to_string(o.stage) + "!") == 0;
    o.error = message.substr(newline + 1);
  } else {
    o.fault = true;  // the child ended before it could say how far the kernel got
  }
  std::string ending;
  if (WIFSIGNALED(status))
    ending = WTERMSIG(status) == SIGALRM ? "no result within " + std::to_string(kSecondsPerKernel) + " s"
                                         : std::string("crashed: ") + strsignal(WTERMSIG(status));
  else if (WEXITSTATUS(status) != 0)
    ending = "exited with code " + std::to_string(WEXITSTATUS(status));
  if (!ending.empty()) {
    o.error = ending + (o.error.empty() ? "" : "; " + o.error);
    o.fault = true;
  }
  return o;
}

int stageIndex(const std::string& name) {
  for (int i = 1; i < kStageCount; ++i)
    if (name == kStages[i]) return i;
  return -1;
}

// "linked=70,visible=60" into minimum counts per stage; false on anything else.
bool parsePins(const std::string& text, std::map<int, int>& pins) {
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const size_t eq = item.find('=');
    const int stage = eq == std::string::npos ? -1 : stageIndex(item.substr(0, eq));
    char* end = nullptr;
    const long n = stage < 0 ? -1 : std::strtol(item.c_str() + eq + 1, &end, 10);
    if (stage < 0 || n < 0 || end == item.c_str() + eq + 1 || *end) return false;
    pins[stage] = static_cast<int>(n);
  }
  return !pins.empty();
}

int usage(const char* message) {
  std::fprintf(stderr,
               "corpus_report: %s\nusage: corpus_report [FOLDER] [--at-least STAGE=N,...]\n"
               "  FOLDER     the kernels to render (default: the shared corpus beside the repository)\n"
               "  --at-least fail when fewer kernels reach a stage (parsed, translated, linked, rendered, visible)\n",
               message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path folder = fs::path(TSY_SOURCE_DIR) / ".." / "shared" / "corpus" / "pbk";
  std::map<int, int> pins;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--at-least") {
      if (i + 1 >= argc || !parsePins(argv[++i], pins)) return usage("bad --at-least (expected STAGE=N,...)");
    } else if (!a.empty() && a[0] != '-') {
      folder = a;
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  if (!fs::is_directory(folder)) {
    std::printf("corpus_report: no kernel folder at %s; skipped\n", folder.c_str());
    return kExitSkip;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".pbk") files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  // The plug-in prints failing shaders on its standard output; the report keeps that stream to itself (the same
  // text is in the exported log).
  FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  const int null = open("/dev/null", O_WRONLY);
  if (!report || null < 0 || dup2(null, STDOUT_FILENO) < 0) {
    std::fprintf(stderr, "corpus_report: cannot set up its output\n");
    return 1;
  }
  close(null);

  const Image picture = makeTestPattern(256, 192);
  int reached[kStageCount] = {};
  int faults = 0;
  for (const fs::path& file : files) {
    const Outcome o = runIsolated(file, picture);
    for (int s = 1; s <= o.stage && s < kStageCount; ++s) ++reached[s];
    if (o.fault) ++faults;
    std::fprintf(report, "%-36s %-10s %s\n", file.filename().c_str(), kStages[std::clamp(o.stage, 0, kStageCount - 1)],
                 o.error.c_str());
    std::fflush(report);
  }
  std::fprintf(report, "%zu files:", files.size());
  for (int s = 1; s < kStageCount; ++s) std::fprintf(report, "%s %d %s", s > 1 ? "," : "", reached[s], kStages[s]);
  std::fprintf(report, "\n");

  int status = 0;
  if (faults) {
    std::fprintf(report, "corpus_report: %d kernels crashed, hung, left the host a fault or ended with an error\n",
                 faults);
    status = 1;
  }
  for (const auto& pin : pins) {
    if (reached[pin.first] < pin.second) {
      std::fprintf(report, "corpus_report: %d kernels reached '%s', fewer than the pinned %d\n", reached[pin.first],
                   kStages[pin.first], pin.second);
      status = 1;
    } else if (reached[pin.first] > pin.second) {
      std::fprintf(report, "more kernels reached '%s' than pinned: raise its pin to %d\n", kStages[pin.first],
                   reached[pin.first]);
    }
  }
  std::fclose(report);
  return status;
}
