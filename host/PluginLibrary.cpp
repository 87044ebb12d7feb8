#include "PluginLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

#ifndef TSY_PLUGIN_PATH
#define TSY_PLUGIN_PATH "Tessaly.so"
#endif

namespace tsyhost {

PluginLibrary::PluginLibrary(const std::string& path) {
  lib_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib_) {
    const char* e = dlerror();
    error_ = e ? e : "dlopen failed";
    return;
  }
  void* sym = dlsym(lib_, "EntryPointFunc");
  if (!sym) {
    error_ = "the library exports no EntryPointFunc";
    return;
  }
  entry_ = reinterpret_cast<PF_EntryPointFunc>(sym);
}

PluginLibrary::~PluginLibrary() {
  if (lib_) dlclose(lib_);
}

std::string PluginLibrary::defaultPath() {
  const char* env = std::getenv("TSY_PLUGIN");
  return env && *env ? env : TSY_PLUGIN_PATH;
}

}  // namespace tsyhost
