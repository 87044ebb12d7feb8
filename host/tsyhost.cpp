// The command-line host: runs the plug-in as the compositing host would.
#include <cstdio>
#include <cstring>
#include <string>

#include "PluginLibrary.h"
#include "SimHost.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: tsyhost --self-check [--plugin PATH]\n");
  return 2;
}

// Loads the plug-in, runs global set-up and set-down, and checks that every host ledger balances.
int selfCheck(const std::string& path) {
  tsyhost::SimHost host;
  tsyhost::PluginLibrary plugin(path);
  if (!plugin.loaded()) {
    std::fprintf(stderr, "tsyhost: cannot load %s: %s\n", path.c_str(), plugin.error().c_str());
    return 1;
  }
  const PF_Cmd cmds[] = {PF_Cmd_GLOBAL_SETUP, PF_Cmd_GLOBAL_SETDOWN};
  PF_Handle global = nullptr;
  for (PF_Cmd cmd : cmds) {
    PF_InData in = host.makeInData();
    in.global_data = global;
    PF_OutData out;
    std::memset(&out, 0, sizeof out);
    out.global_data = global;
    PF_Err err = plugin.entry()(cmd, &in, &out, nullptr, nullptr, nullptr);
    std::printf("command %d: result %d\n", static_cast<int>(cmd), static_cast<int>(err));
    if (err) return 1;
    global = out.global_data;
  }
  std::string ledger = host.ledgerReport();
  if (!ledger.empty()) {
    std::fprintf(stderr, "tsyhost: host ledger out of balance:\n%s\n", ledger.c_str());
    return 1;
  }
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
