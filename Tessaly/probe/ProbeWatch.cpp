#include "ProbeWatch.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "ProbeProtocol.h"

#if defined(_WIN32)
// <psapi.h> needs <windows.h> before it.
#include <windows.h>

#include <psapi.h>
#elif defined(__APPLE__)
#include <mach/mach.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace probe {

namespace {

// Often enough that memory taken at the rate a compiler takes it overshoots the cap by little.
constexpr auto kInterval = std::chrono::milliseconds(5);

}  // namespace

size_t residentBytes() {
#if defined(_WIN32)
  // What the job's memory limit counts: the memory committed to the process alone.
  PROCESS_MEMORY_COUNTERS_EX counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters))
    return 0;
  return counters.PrivateUsage;
#elif defined(__APPLE__)
  mach_task_basic_info_data_t info{};
  mach_msg_type_number_t count = MACH_TASK_BASIC_INFO_COUNT;
  if (task_info(mach_task_self(), MACH_TASK_BASIC_INFO, reinterpret_cast<task_info_t>(&info), &count) != KERN_SUCCESS)
    return 0;
  return info.resident_size;
#else
  // Opened once: the watch reads it hundreds of times a second.
  static const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  char text[128] = "";
  const ssize_t n = statm >= 0 ? pread(statm, text, sizeof text - 1, 0) : -1;
  unsigned long pages = 0, resident = 0;
  if (n <= 0 || std::sscanf(text, "%lu %lu", &pages, &resident) != 2) return 0;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

void ProbeWatch::start(size_t capBytes) {
  cap_ = capBytes;
#if !defined(_WIN32)
  parent_ = static_cast<long>(getppid());
#endif
  std::thread([this] { run(); }).detach();
}

void ProbeWatch::begin(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  baseline_ = residentBytes();
  deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  busy_ = true;
}

void ProbeWatch::end() {
  std::lock_guard<std::mutex> lock(mutex_);
  busy_ = false;
}

void ProbeWatch::run() {
  for (;;) {
    std::this_thread::sleep_for(kInterval);
#if !defined(_WIN32)
    // Orphaned: the host is gone (on Windows the job the probe runs in ends it with the host).
    if (static_cast<long>(getppid()) != parent_) std::_Exit(0);
#endif
    std::lock_guard<std::mutex> lock(mutex_);
    if (!busy_) continue;
    if (residentBytes() > baseline_ + cap_) std::_Exit(kExitMemory);
    if (Clock::now() > deadline_) std::_Exit(kExitTime);
  }
}

}  // namespace probe
