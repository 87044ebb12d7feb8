// The command-line host: runs the plug-in as the compositing host would.
#include <cstdio>
#include <cstring>
#include <string>

#include "PluginDriver.h"
#include "SimHost.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: tsyhost --self-check [--plugin PATH]\n");
  return 2;
}

// Loads the plug-in, runs global set-up, one instance's set-up, flatten, re-set-up and set-down, then global
// set-down, and checks that every host ledger balances.
int selfCheck(const std::string& path) {
  tsyhost::SimHost host;
  tsyhost::PluginDriver driver(host, path);
  if (!driver.loaded()) {
    std::fprintf(stderr, "tsyhost: cannot load %s: %s\n", path.c_str(), driver.loadError().c_str());
    return 1;
  }
  tsyhost::PluginDriver::Instance instance;
  const PF_Cmd cmds[] = {PF_Cmd_GLOBAL_SETUP,    PF_Cmd_SEQUENCE_SETUP,   PF_Cmd_SEQUENCE_FLATTEN,
                         PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_GLOBAL_SETDOWN};
  for (PF_Cmd cmd : cmds) {
    PF_Err err = driver.run(cmd, &instance);
    std::printf("command %d: result %d\n", static_cast<int>(cmd), static_cast<int>(err));
    if (err) return 1;
  }
  for (const std::string& fault : driver.faults()) std::fprintf(stderr, "tsyhost: %s\n", fault.c_str());
  std::string ledger = host.ledgerReport();
  if (!ledger.empty()) std::fprintf(stderr, "tsyhost: host ledger out of balance:\n%s\n", ledger.c_str());
  if (!ledger.empty() || !driver.faults().empty()) return 1;
  std::printf("self-check passed: %s\n", path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin = tsyhost::PluginLibrary::defaultPath();
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--self-check")) {
      check = true;
    } else if (!std::strcmp(argv[i], "--plugin") && i + 1 < argc) {
      plugin = argv[++i];
    } else {
      return usage();
    }
  }
  return check ? selfCheck(plugin) : usage();
}
