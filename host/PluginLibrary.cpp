/*
 * Opens the plug-in library with the platform's loader and looks up EntryPointFunc. loaded() is
 * true only when both steps worked; otherwise error_ holds the reason. The destructor closes the
 * library whenever it was opened, even if the symbol lookup failed.
 */
#include "PluginLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <string>

#ifndef TSY_PLUGIN_PATH
// The default when the build does not define TSY_PLUGIN_PATH.
#define TSY_PLUGIN_PATH "Tessaly.so"
#endif

namespace tsyhost {

#if defined(_WIN32)
namespace {
void* openLibrary(const std::string& path, std::string& error) {
  // With -1 as the length, the count includes the terminating NUL. On failure n is 0, the wide
  // string is a single NUL, and LoadLibraryW then fails with its own error.
  int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(n > 0 ? n : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], n);
  HMODULE lib = LoadLibraryW(wide.c_str());
  if (!lib) error = "LoadLibrary failed with Windows error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(lib);
}
void* findSymbol(void* lib, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), name));
}
void closeLibrary(void* lib) { FreeLibrary(static_cast<HMODULE>(lib)); }
}  // namespace
#else
namespace {
void* openLibrary(const std::string& path, std::string& error) {
  // RTLD_NOW resolves every symbol at load, so an unresolved one fails here and not in the middle
  // of a command; RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    error = e ? e : "dlopen failed";
  }
  return lib;
}
void* findSymbol(void* lib, const char* name) { return dlsym(lib, name); }
void closeLibrary(void* lib) { dlclose(lib); }
}  // namespace
#endif

PluginLibrary::PluginLibrary(const std::string& path) {
  lib_ = openLibrary(path, error_);
  if (!lib_) return;
  void* sym = findSymbol(lib_, "EntryPointFunc");
  // lib_ stays set, so the destructor still closes the library.
  if (!sym) {
    error_ = "the library exports no EntryPointFunc";
    return;
  }
  entry_ = reinterpret_cast<PF_EntryPointFunc>(sym);
}

PluginLibrary::~PluginLibrary() {
  if (lib_) closeLibrary(lib_);
}

std::string PluginLibrary::defaultPath() {
  const char* env = std::getenv("TSY_PLUGIN");
  // An empty TSY_PLUGIN counts as unset.
  return env && *env ? env : TSY_PLUGIN_PATH;
}

}  // namespace tsyhost
