// The probe's watch, on a thread of its own beside the one that does the driver's work: it ends the process when the
// driver's work on a pair has taken more memory than the probe's cap allows or more time than the pair was given,
// or when the plug-in that started the probe is gone (a probe stuck in the driver's compiler would otherwise outlive
// its host).
//
// Time on the clock, as the plug-in waits for the probe on the clock: the probe ends itself when a pair has taken
// what it was given, and the plug-in need wait only a moment longer.
#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>

namespace probe {

// The resident memory of this process in bytes; 0 when it cannot be read.
size_t residentBytes();

class ProbeWatch {
 public:
  // Starts the watch; `capBytes` is the most a pair may add to what the process holds when the pair begins.
  void start(size_t capBytes);
  // A pair begins, and may take that many seconds: memory and time are counted from now.
  void begin(double seconds);
  // The pair has ended.
  void end();

 private:
  using Clock = std::chrono::steady_clock;

  void run();

  size_t cap_ = 0;
  // The pair under way, read by the watch as one.
  std::mutex mutex_;
  bool busy_ = false;
  size_t baseline_ = 0;
  Clock::time_point deadline_;
#if !defined(_WIN32)
  long parent_ = 0;
#endif
};

}  // namespace probe
