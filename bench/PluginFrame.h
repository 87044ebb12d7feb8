// The plug-in as the host runs it for one layer: the real library loaded into the simulated host, the effect
// applied to a layer of a test picture with its file named by a layer marker, and frames rendered through smart
// pre-render and smart render into one output buffer the host keeps.
#pragma once
#include <string>

#include "EffectSession.h"
#include "PluginDriver.h"
#include "PluginLibrary.h"
#include "SimHost.h"

namespace bench {

class PluginFrame {
 public:
  PluginFrame(const std::string& file, int width, int height, tsyhost::Depth depth,
              const std::string& plugin = tsyhost::PluginLibrary::defaultPath());
  ~PluginFrame();
  PluginFrame(const PluginFrame&) = delete;
  PluginFrame& operator=(const PluginFrame&) = delete;

  // Empty when the effect is ready to render; otherwise what went wrong.
  const std::string& error() const { return error_; }
  // One frame; false (and error() says why) when the plug-in refused it.
  bool render();

  const PF_EffectWorld& input() const { return *session_.inputWorld(); }
  const PF_EffectWorld& output() const { return *output_; }
  tsyhost::SimHost& host() { return host_; }
  tsyhost::PluginDriver& driver() { return driver_; }
  tsyhost::EffectSession& session() { return session_; }

 private:
  tsyhost::SimHost host_;
  tsyhost::PluginDriver driver_;
  tsyhost::EffectSession session_;
  PF_EffectWorld* output_ = nullptr;
  std::string error_;
};

// The resident memory in bytes of the process `pid`, or of this one when it is 0; 0 when it cannot be read.
size_t residentBytes(long pid = 0);
// The page faults the process has taken so far (all threads): a frame that takes fresh pages pays one per page.
long pageFaults();

// True when the two worlds hold the same pixels (row padding aside).
bool samePixels(const PF_EffectWorld& a, const PF_EffectWorld& b, tsyhost::Depth depth);

}  // namespace bench
