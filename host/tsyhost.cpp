// The command-line host: runs the plug-in as a user of the compositing host would, on image files.
#include <cstdio>
#include <string>

#include "EffectSession.h"
#include "ImageFile.h"
#include "PluginDriver.h"
#include "SimHost.h"
#include "TestPattern.h"
#include "TsyhostOptions.h"

namespace {

using namespace tsyhost;

int fail(const std::string& message) {
  std::fprintf(stderr, "tsyhost: %s\n", message.c_str());
  return 1;
}

// Loads the plug-in, runs global set-up, one instance's set-up, flatten, re-set-up and set-down, then global
// set-down, and checks that every host ledger balances.
int selfCheck(const std::string& path) {
  SimHost host;
  PluginDriver driver(host, path);
  if (!driver.loaded()) return fail("cannot load " + path + ": " + driver.loadError());
  PluginDriver::Instance instance;
  const PF_Cmd cmds[] = {PF_Cmd_GLOBAL_SETUP,     PF_Cmd_SEQUENCE_SETUP,   PF_Cmd_SEQUENCE_FLATTEN,
                         PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_GLOBAL_SETDOWN};
  for (PF_Cmd cmd : cmds) {
    const PF_Err err = driver.run(cmd, &instance);
    std::printf("command %d: result %d\n", static_cast<int>(cmd), static_cast<int>(err));
    if (err) return 1;
  }
  const std::string faults = driver.faultReport();
  if (!faults.empty()) return fail(faults);
  std::printf("self-check passed: %s\n", path.c_str());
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

void printInfo(EffectSession& session, const std::string& file) {
  std::printf("%s\n", file.c_str());
  std::printf("effect name: %s\n", session.effectName().c_str());
  for (const EffectSession::SlotRun& r : session.slotRuns()) {
    if (r.first < 0) {
      std::printf("  %-24s %-9s no slot (block full)\n", r.name.c_str(), r.typeWord.c_str());
      continue;
    }
    std::printf("  %-24s %-9s slot%s %d", r.name.c_str(), r.typeWord.c_str(), r.count > 1 ? "s" : "", r.first);
    if (r.count > 1) std::printf("-%d", r.first + r.count - 1);
    std::printf(" \"%.31s\"\n", session.slot(r.first).name);
  }
  for (int i = 1; i <= 3; ++i) {
    const char* name = session.slot(i).name;
    if (std::string(name) != "layer2") std::printf("  layer input %-12s slot %d\n", name, i);
  }
}

int run(const TsyhostOptions& o) {
  if (o.mode == TsyhostOptions::SelfCheck) return selfCheck(o.plugin);
  std::string error;
  Image input;
  if (!loadInput(o, input, error)) return fail(error);
  if (o.mode == TsyhostOptions::Pattern) {
    if (!writeImage(o.output, input, 8, error)) return fail(o.output + ": " + error);
    std::printf("wrote %s\n", o.output.c_str());
    return 0;
  }

  SimHost host;
  PluginDriver driver(host, o.plugin);
  if (!driver.loaded()) return fail("cannot load " + o.plugin + ": " + driver.loadError());
  const Depth depth = o.depth == 32 ? Depth::Float32 : (o.depth == 16 ? Depth::Bits16 : Depth::Bits8);
  EffectSession session(host, driver, depth);
  const auto choose = o.choose == TsyhostOptions::ByDialog ? EffectSession::Choose::ByDialog
                                                            : EffectSession::Choose::ByMarker;
  if (!session.start(o.file, choose, input, error)) return fail(error);
  if (o.mode == TsyhostOptions::Info) {
    printInfo(session, o.file);
    session.finish();
    return 0;
  }
  for (const auto& layer : o.layers) {
    Image img;
    if (!readImage(layer.second, img, error)) return fail(layer.second + ": " + error);
    if (!session.setLayer(layer.first, img, error)) return fail(error);
  }
  for (const auto& set : o.sets)
    if (!session.setParameter(set.first, set.second, error)) return fail(error);
  for (int f = 0; f < o.frames; ++f) {
    Image out;
    if (!session.render(f, out, error)) return fail(error);
    const std::string path = frameFileName(o.output, f, o.frames);
    if (!writeImage(path, out, o.depth == 16 ? 16 : 8, error)) return fail(path + ": " + error);
    std::printf("wrote %s\n", path.c_str());
  }
  session.finish();
  const std::string faults = driver.faultReport();
  if (!faults.empty()) return fail(faults);
  return 0;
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
  return run(options);
}
