// Loads the plug-in library the way the host does (dlopen, or LoadLibrary on Windows), then looks up the
// exported entry point.
#pragma once
#include <string>

#include "AE_Effect.h"

namespace tsyhost {

class PluginLibrary {
 public:
  explicit PluginLibrary(const std::string& path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool loaded() const { return entry_ != nullptr; }
  const std::string& error() const { return error_; }
  PF_EntryPointFunc entry() const { return entry_; }
  // The loaded library (a module handle on Windows), for reading its resources.
  void* handle() const { return lib_; }

  // The plug-in built beside the host, or TSY_PLUGIN from the environment when set.
  static std::string defaultPath();

 private:
  void* lib_ = nullptr;
  PF_EntryPointFunc entry_ = nullptr;
  std::string error_;
};

}  // namespace tsyhost
