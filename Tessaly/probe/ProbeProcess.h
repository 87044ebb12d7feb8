// The plug-in's side of one probe process: started without waiting for it, spoken to in frames over a channel of its
// own, and never waited for past a deadline. The plug-in has no threads: every wait is a wait on the channel, with
// the time that is left.
//
// POSIX: the channel is one end of a socket pair, the child's end at descriptor 3; the parent's descriptors are
// close-on-exec and its writes never raise SIGPIPE; the child is started with posix_spawn, which is safe in a process
// whose driver runs threads, with every other descriptor closed and every signal at its default. Windows: the
// channel is a named pipe read and written with overlapped I/O, the child's end an inherited handle; the child runs
// in a job that kills it when the plug-in's handle to the job closes (with the host) and caps its memory.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>

#include "ProbeProtocol.h"

#if !defined(_WIN32)
#include <sys/types.h>
#endif

namespace probe {

using Clock = std::chrono::steady_clock;

// How a probe process ended, as far as the plug-in can tell.
struct ProcessEnd {
  enum Kind {
    Exited,      // by itself, with `code` as its exit status
    Crashed,     // by a signal (`code`), or on Windows an exception (`code` the exception's)
    Killed,      // by the plug-in
    OverMemory,  // by its watch, or its job's limit, for holding too much memory
    OverTime,    // by its watch, for taking longer on the clock than the pair was given
    Unknown,     // it could not be waited for (someone else reaped it)
  };
  Kind kind = Unknown;
  unsigned long code = 0;
};

// Milliseconds from now to the deadline, rounded up so that a wait never ends before it, and at most a day; 0 once it
// has passed.
inline int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  const long long ms = (left + 999) / 1000, day = 24LL * 60 * 60 * 1000;
  return static_cast<int>(ms < day ? ms : day);
}

// "SIGSEGV", or on Windows "exception 0xC00000FD (stack overflow)".
std::string crashName(unsigned long code);

class ProbeProcess {
 public:
  ProbeProcess() = default;
  // Ends the process if it still runs.
  ~ProbeProcess() { end(); }
  ProbeProcess(const ProbeProcess&) = delete;
  ProbeProcess& operator=(const ProbeProcess&) = delete;

  // Starts `program` with its channel and the memory cap given to its watch. Returns at once; false, with the
  // reason, when it could not be started.
  bool start(const std::string& program, size_t megabytes, std::string& why);
  bool started() const;
  // The process's id, 0 when none runs.
  long id() const;

  enum class Io { Done, TimedOut, Closed, Malformed };
  // Writes all of `bytes`, waiting no later than `deadline`.
  Io send(const std::string& bytes, Clock::time_point deadline);
  // The payload of the next frame, waiting no later than `deadline`.
  Io receive(std::string& payload, Clock::time_point deadline);

  // Kills the process if it still runs and collects how it ended; afterwards nothing is started.
  ProcessEnd end();
  // Lets the process end by itself until `deadline` (it has closed its channel or broken the protocol), then ends it.
  ProcessEnd finish(Clock::time_point deadline);

 private:
  // Whether the process has ended; if so, how.
  bool ended(ProcessEnd& how);
  void closeChannel();

  FrameReader reader_{kMaxProbeFrame};
#if defined(_WIN32)
  // The system's handles (HANDLE), kept untyped so that the plug-in's headers need not include the system's.
  void* process_ = nullptr;
  void* job_ = nullptr;
  void* pipe_ = nullptr;
  void* event_ = nullptr;  // for one overlapped operation at a time
  size_t jobLimit_ = 0;
#else
  pid_t pid_ = -1;
  int channel_ = -1;
#endif
};

}  // namespace probe
