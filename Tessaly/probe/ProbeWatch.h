// The probe's watch, on a thread of its own beside the one that does the driver's work: it ends the process when the
// driver's work on a pair has taken more memory than the probe's cap allows or more processor time than the pair
// was given, or when the plug-in that started the probe is gone (a probe stuck in the driver's compiler would
// otherwise outlive its host).
//
// Processor time rather than the clock's: a compiler's work is the same on a busy machine and an idle one, so a
// kernel the probe lets through on one it lets through on the other.
#pragma once
#include <cstddef>
#include <mutex>

namespace probe {

// The resident memory of this process in bytes; 0 when it cannot be read.
size_t residentBytes();
// The processor time this process has taken, all its threads, in seconds.
double processorSeconds();

class ProbeWatch {
 public:
  // Starts the watch; `capBytes` is the most a pair may add to what the process holds when the pair begins.
  void start(size_t capBytes);
  // A pair begins, with that many seconds of processor time: memory and time are counted from its beginning.
  void begin(double seconds);
  // The pair has ended; the processor time it took.
  double end();

 private:
  void run();

  size_t cap_ = 0;
  // The pair under way, read by the watch as one.
  std::mutex mutex_;
  bool busy_ = false;
  size_t baseline_ = 0;
  double started_ = 0, seconds_ = 0;
#if !defined(_WIN32)
  long parent_ = 0;
#endif
};

}  // namespace probe
