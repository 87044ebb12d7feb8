// The command-line host: runs the plug-in as a user of the compositing host would, on image files.
//
// Whatever the plug-in reports as going wrong while it loads the file or renders (a message on the Info panel, an
// entry in its error log) fails the run: one line on the standard error names the file and the first error, no image
// is written (of several frames, those finished before the failing one stay), and the exit status is 1. So does a
// file the plug-in could not be given at all, and a graph whose wiring names something it does not hold, which the
// plug-in would drop without a word.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "EffectSession.h"
#include "ImageFile.h"
#include "KernelFileInfo.h"
#include "PluginDriver.h"
#include "PluginReport.h"
#include "ReplaceFile.h"
#include "SimHost.h"
#include "TestPattern.h"
#include "TsyhostOptions.h"

namespace {

using namespace tsyhost;

int fail(const std::string& message) {
  std::fprintf(stderr, "tsyhost: %s\n", message.c_str());
  return 1;
}

// The plug-in prints the texts of the shaders that failed on the standard output. While tsyhost runs, that output
// goes to a temporary file instead of the terminal; tsyhost's own output goes to `own()`, the standard output as
// it was, and --error-log hands the plug-in's on.
class CapturedOutput {
 public:
  CapturedOutput() {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    own_ = saved >= 0 ? fdopen(saved, "w") : nullptr;
    file_ = std::tmpfile();
    active_ = own_ && file_ && dup2(fileno(file_), STDOUT_FILENO) >= 0;
  }
  ~CapturedOutput() {
    std::fflush(stdout);
    if (active_) dup2(fileno(own_), STDOUT_FILENO);
    if (own_) std::fclose(own_);
    if (file_) std::fclose(file_);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  FILE* own() const { return active_ ? own_ : stdout; }
  std::string text() const {
    std::string t;
    if (!active_) return t;
    std::fflush(stdout);
    std::rewind(file_);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) t.append(buf, n);
    return t;
  }

 private:
  FILE* own_ = nullptr;
  FILE* file_ = nullptr;
  bool active_ = false;
};

// Loads the plug-in, runs global set-up, one instance's set-up, flatten, re-set-up and set-down, then global
// set-down, and checks that every host ledger balances.
int selfCheck(const std::string& path, FILE* out) {
  SimHost host;
  PluginDriver driver(host, path);
  if (!driver.loaded()) return fail("cannot load " + path + ": " + driver.loadError());
  PluginDriver::Instance instance;
  const PF_Cmd cmds[] = {PF_Cmd_GLOBAL_SETUP,     PF_Cmd_SEQUENCE_SETUP,   PF_Cmd_SEQUENCE_FLATTEN,
                         PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_GLOBAL_SETDOWN};
  for (PF_Cmd cmd : cmds) {
    const PF_Err err = driver.run(cmd, &instance);
    std::fprintf(out, "command %d: result %d\n", static_cast<int>(cmd), static_cast<int>(err));
    if (err) return 1;
  }
  const std::string faults = driver.faultReport();
  if (!faults.empty()) return fail(faults);
  std::fprintf(out, "self-check passed: %s\n", path.c_str());
  return 0;
}

bool loadInput(const TsyhostOptions& o, Image& image, std::string& error) {
  if (o.input.empty()) {
    image = makeTestPattern(o.inputWidth, o.inputHeight);
    return true;
  }
  if (!readImage(o.input, image, error)) {
    error = o.input + ": " + error;
    return false;
  }
  return true;
}

void printInfo(EffectSession& session, const std::string& file, FILE* out) {
  std::fprintf(out, "%s\n", file.c_str());
  std::fprintf(out, "effect name: %s\n", session.effectName().c_str());
  for (const EffectSession::SlotRun& r : session.slotRuns()) {
    if (r.first < 0) {
      std::fprintf(out, "  %-24s %-9s no slot (block full)\n", r.name.c_str(), r.typeWord.c_str());
      continue;
    }
    std::fprintf(out, "  %-24s %-9s slot%s %d", r.name.c_str(), r.typeWord.c_str(), r.count > 1 ? "s" : "", r.first);
    if (r.count > 1) std::fprintf(out, "-%d", r.first + r.count - 1);
    std::fprintf(out, " \"%.31s\"\n", session.slot(r.first).name);
  }
  for (int i = 1; i <= 3; ++i) {
    const char* name = session.slot(i).name;
    if (std::string(name) != "layer2") std::fprintf(out, "  layer input %-12s slot %d\n", name, i);
  }
}

// What the plug-in reported during one run: the first error it showed since the last look, and the whole error
// log, which is exported as the user would (the plug-in empties it on every export, so the exports add up).
class Reports {
 public:
  Reports(SimHost& host, PluginDriver& driver) : host_(host), driver_(driver) {}

  // The first new Info panel notice, with the first error line of the log unless the notice holds it; or the log's
  // first error line when there is no notice; empty when neither says anything went wrong.
  std::string firstNewError() {
    const std::vector<std::string> notices = errorNotices(host_.infoPanel(), seen_);
    const std::string exported = exportErrorLog(host_, driver_);
    log_ += exported;
    const std::string logError = firstLogError(logEntries(exported));
    // The export shows the driver's versions on the Info panel; those are tsyhost's doing, not news.
    seen_ = host_.infoPanel().draws().size();
    if (notices.empty()) return logError;
    // A notice that says it all already (a kernel past a limit of the compiler) is not followed by its log line.
    const bool toldAlready = logError.empty() || notices.front().find(logError) != std::string::npos;
    return notices.front() + (toldAlready ? "" : ": " + logError);
  }
  const std::string& log() const { return log_; }

 private:
  SimHost& host_;
  PluginDriver& driver_;
  size_t seen_ = 0;
  std::string log_;
};

// The error log and what the plug-in printed, where --error-log asks for them.
bool writeErrorLog(const std::string& path, const std::string& log, const std::string& printed, FILE* out,
                   std::string& error) {
  std::string text = log;
  if (!printed.empty()) text += (text.empty() ? "" : "\n") + std::string("What the plug-in printed:\n") + printed;
  if (path == "-") {
    std::fwrite(text.data(), 1, text.size(), out);
    return true;
  }
  return replaceFile(
      path,
      [&](const std::string& temp, std::string& why) {
        FILE* f = std::fopen(temp.c_str(), "wb");
        const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if ((f && std::fclose(f) != 0) || !written) {
          why = "cannot write the error log";
          return false;
        }
        return true;
      },
      error);
}

int run(const TsyhostOptions& o, const CapturedOutput& captured) {
  FILE* out = captured.own();
  if (o.mode == TsyhostOptions::SelfCheck) return selfCheck(o.plugin, out);
  std::string error;
  Image input;
  if (!loadInput(o, input, error)) return fail(error);
  if (o.mode == TsyhostOptions::Pattern) {
    if (!writeImage(o.output, input, 8, error)) return fail(o.output + ": " + error);
    std::fprintf(out, "wrote %s\n", o.output.c_str());
    return 0;
  }

  if (const std::string problem = fileProblem(o.file); !problem.empty()) return fail(o.file + ": " + problem);
  SimHost host;
  PluginDriver driver(host, o.plugin);
  if (!driver.loaded()) return fail("cannot load " + o.plugin + ": " + driver.loadError());
  if (const std::string fault = contentFault(host, o.file); !fault.empty()) return fail(o.file + ": " + fault);

  const Depth depth = o.depth == 32 ? Depth::Float32 : (o.depth == 16 ? Depth::Bits16 : Depth::Bits8);
  EffectSession session(host, driver, depth);
  Reports reports(host, driver);
  // Every way out goes through here, so the log is written whatever happened.
  auto finish = [&](int status, const std::string& message) {
    if (!message.empty()) fail(message);
    if (!o.errorLog.empty()) {
      std::string logError;
      if (!writeErrorLog(o.errorLog, reports.log(), captured.text(), out, logError))
        status = fail(o.errorLog + ": " + logError);
    }
    session.finish();
    const std::string faults = driver.faultReport();
    if (!faults.empty()) status = fail(faults);
    return status;
  };

  const auto choose = o.choose == TsyhostOptions::ByDialog ? EffectSession::Choose::ByDialog
                                                            : EffectSession::Choose::ByMarker;
  const bool started = session.start(o.file, choose, input, error);
  const std::string loadError = reports.firstNewError();
  if (started && o.mode == TsyhostOptions::Info) printInfo(session, o.file, out);
  if (!loadError.empty()) return finish(1, o.file + ": " + loadError);
  if (!started) return finish(1, o.file + ": " + oneLine(error));
  if (o.mode == TsyhostOptions::Info) return finish(0, "");

  for (const auto& layer : o.layers) {
    Image img;
    if (!readImage(layer.second, img, error)) return finish(1, layer.second + ": " + error);
    if (!session.setLayer(layer.first, img, error)) return finish(1, error);
  }
  for (const auto& set : o.sets)
    if (!session.setParameter(set.first, set.second, error)) return finish(1, error);
  for (int f = 0; f < o.frames; ++f) {
    Image frame;
    if (!session.render(f, frame, error)) return finish(1, o.file + ": " + error);
    if (const std::string renderError = reports.firstNewError(); !renderError.empty())
      return finish(1, o.file + ": frame " + std::to_string(f) + ": " + renderError);
    const std::string path = frameFileName(o.output, f, o.frames);
    if (!writeImage(path, frame, o.depth == 16 ? 16 : 8, error)) return finish(1, path + ": " + error);
    std::fprintf(out, "wrote %s\n", path.c_str());
  }
  return finish(0, "");
}

}  // namespace

int main(int argc, char** argv) {
  TsyhostOptions options;
  options.plugin = PluginLibrary::defaultPath();
  std::string error;
  if (!parseTsyhostOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "tsyhost: %s\n%s", error.c_str(), tsyhostUsage());
    return 2;
  }
  const CapturedOutput captured;
  return run(options, captured);
}
