/*
 * Drives the plug-in in the simulated host for one layer and adds helpers that read memory, page
 * faults and pixels. Construction loads the library, starts the effect session on a test pattern,
 * and creates the output world only when both steps succeed.
 */
#include "PluginFrame.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "TestPattern.h"

namespace bench {

PluginFrame::PluginFrame(const std::string& file, int width, int height, tsyhost::Depth depth,
                         const std::string& plugin)
    : driver_(host_, plugin), session_(host_, driver_, depth) {
  if (!driver_.loaded()) {
    error_ = "cannot load the plug-in: " + driver_.loadError();
    return;
  }
  // On failure start fills error_ and output_ stays null; render checks error_ first, so the null
  // output is never used.
  if (!session_.start(file, tsyhost::EffectSession::Choose::ByMarker, tsyhost::makeTestPattern(width, height), error_))
    return;
  output_ = host_.worlds().create(width, height, depth);
}

PluginFrame::~PluginFrame() { session_.finish(); }

bool PluginFrame::render() { return error_.empty() && session_.renderInto(0, *output_, error_); }

size_t residentBytes(long pid) {
  const std::string statm = pid ? "/proc/" + std::to_string(pid) + "/statm" : std::string("/proc/self/statm");
  std::FILE* f = std::fopen(statm.c_str(), "r");
  if (!f) return 0;
  unsigned long pages = 0, resident = 0;
  const int read = std::fscanf(f, "%lu %lu", &pages, &resident);
  std::fclose(f);
  // The second field of statm counts resident pages: 1000 pages at a 4096-byte page size give
  // 4,096,000 bytes.
  return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

long pageFaults() {
  rusage usage{};
  // Minor faults are counted as well as major ones, so pages that only had to be mapped also add
  // to the total.
  return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt + usage.ru_majflt : 0;
}

bool samePixels(const PF_EffectWorld& a, const PF_EffectWorld& b, tsyhost::Depth depth) {
  if (a.width != b.width || a.height != b.height) return false;
  // Only the pixel bytes of each row are compared, so padding is skipped: at 1920 pixels and 1
  // byte per channel each row compares 7680 bytes.
  const size_t rowBytes = static_cast<size_t>(a.width) * 4 * tsyhost::channelBytes(depth);
  for (A_long y = 0; y < a.height; ++y) {
    const char* ra = reinterpret_cast<const char*>(a.data) + static_cast<size_t>(y) * a.rowbytes;
    const char* rb = reinterpret_cast<const char*>(b.data) + static_cast<size_t>(y) * b.rowbytes;
    if (std::memcmp(ra, rb, rowBytes) != 0) return false;
  }
  return true;
}

}  // namespace bench
