/*
 * Builds the simulated host. The constructor fills the effect's handle callbacks, registers every
 * suite in one registry, and makes this host the active one. The handle callbacks and the suite
 * functions are free functions that find their state through SimHost::active() when they are
 * called, not through the host that built the table, so only the active host is reached. Each host
 * remembers the one that was active before it and restores it on destruction, so hosts must be
 * destroyed in reverse order of creation. makeInData gives the plug-in call data pointing at this
 * host's callbacks, and ledgerReport gathers the imbalance reports of every part.
 */
#include "SimHost.h"

#include <cstring>

#include "MemorySuite.h"
#include "UtilitySuite.h"

namespace tsyhost {

SimHost* SimHost::active_ = nullptr;

namespace {

// Uses handles(), the heap for the effect's handle callbacks, not memHandles().
HandleHeap* heap() { return SimHost::active() ? &SimHost::active()->handles() : nullptr; }

PF_Handle newHandle(A_u_long size) { return heap() ? heap()->newHandle(size) : nullptr; }
void* lockHandle(PF_Handle h) { return heap() ? heap()->lock(h) : nullptr; }
void unlockHandle(PF_Handle h) {
  if (heap()) heap()->unlock(h);
}
void disposeHandle(PF_Handle h) {
  if (heap()) heap()->dispose(h);
}
A_u_long handleSize(PF_Handle h) { return heap() ? static_cast<A_u_long>(heap()->size(h)) : 0; }
// With no active host, a resize reports out of memory and leaves *h unchanged.
PF_Err resizeHandle(A_u_long size, PF_Handle* h) { return heap() ? heap()->resize(size, h) : PF_Err_OUT_OF_MEMORY; }

}  // namespace

SimHost::SimHost() : previous_(active_) {
  // Zeroing first leaves every callback that is not set below, here or in
  // Worlds::installCallbacks, as null.
  std::memset(&utils_, 0, sizeof utils_);
  utils_.host_new_handle = newHandle;
  utils_.host_lock_handle = lockHandle;
  utils_.host_unlock_handle = unlockHandle;
  utils_.host_dispose_handle = disposeHandle;
  utils_.host_get_handle_size = handleSize;
  utils_.host_resize_handle = resizeHandle;
  Worlds::installCallbacks(utils_);
  registerMemorySuite(suites_);
  registerPersistentDataSuite(suites_);
  registerUtilitySuite(suites_);
  registerAdvAppSuite(suites_);
  project_.registerSuites(suites_);
  // Handles the project creates come from the memory-suite heap, so the memory suite and its leak
  // report account for them.
  project_.newMemHandle = [this](const void* bytes, size_t size) {
    PF_Handle h = memHandles_.newHandle(size);
    if (h && size) std::memcpy(*h, bytes, size);
    return reinterpret_cast<AEGP_MemHandle>(h);
  };
  params_.registerSuites(suites_);
  worlds_.registerSuites(suites_);
  renders_.registerSuites(suites_);
  // Set last, once every part is registered.
  active_ = this;
}

SimHost::~SimHost() { active_ = previous_; }

PF_InData SimHost::makeInData() {
  PF_InData in;
  // Fields not set below are zero, which includes the current time.
  std::memset(&in, 0, sizeof in);
  in.utils = &utils_;
  in.pica_basicP = suites_.basic();
  project_.installCallbacks(in);
  params_.installCallbacks(in);
  in.version_major_minor = 13 << 16;
  in.quality = 1;
  in.time_step = 1;
  in.local_time_step = 1;
  // With time_scale 30, total_time 300 is ten seconds and a time_step of 1 is one frame.
  in.time_scale = 30;
  in.total_time = 300;
  in.width = 1920;
  in.height = 1080;
  in.extent_hint = PF_Rect{0, 0, 1920, 1080};
  in.downsample_x = PF_RationalScale{1, 1};
  in.downsample_y = PF_RationalScale{1, 1};
  in.pixel_aspect_ratio = PF_RationalScale{1, 1};
  return in;
}

std::string SimHost::ledgerReport() const {
  std::string r;
  const std::pair<const char*, std::string> parts[] = {{"handles", handles_.leakReport()},
                                                       {"suites", suites_.imbalanceReport()},
                                                       {"memory handles", memHandles_.leakReport()},
                                                       {"undo", undoLog_.ledgerReport()},
                                                       {"scripts", scripts_.ledgerReport()},
                                                       {"project", project_.ledgerReport()},
                                                       {"worlds", worlds_.ledgerReport()},
                                                       {"renders", renders_.ledgerReport()}};
  for (auto& p : parts)
    if (!p.second.empty()) r += (r.empty() ? "" : "\n") + std::string(p.first) + ": " + p.second;
  return r;
}

}  // namespace tsyhost
