// The plug-in's shader probe: one probe process kept running while the plug-in's global data lives (started again
// when it dies or is ended), the verdicts it gave kept per shader text for as long as the plug-in's library is
// loaded, and for each file loaded its share of the probe's time.
//
// Everything here lives on the ordinary heap, as the graph's parameter records do: a verdict must not be lost, nor an
// exchange with the probe cut in half, because the host's memory ran out.
#pragma once
#include <cstddef>
#include <string>

#include "ProbeGate.h"
#include "ProbeProcess.h"

namespace probe {

// The limits of the probe's work, set from measurement (README): the heaviest real kernels and the largest that the
// shader check keeps take well under them.
struct ProbeLimits {
  double seconds = 40;     // of processor time, for all of one file's shaders
  size_t megabytes = 512;  // for one pair, above what the probe held before it
};
// The plug-in waits for the probe's work on a pair at most this many times the processor time it has left, and a
// second: a probe on a machine busy with other work may get a third of a processor. One that stops using any (a
// driver waiting on itself) is ended there. A probe that is still starting is waited for as for a pair of the whole
// limit, before the pair's time begins.
constexpr double kWaitFactor = 3;
// The limits, each lowered (never raised) by TSY_PROBE_SECONDS and TSY_PROBE_MEGABYTES in the environment, a
// diagnosis that makes the refusals of the probe quick to see.
ProbeLimits probeLimits();

// The probe program beside the plug-in's own library (its executable, in a macOS bundle).
std::string probeProgramPath();

class ShaderProbe {
 public:
  explicit ShaderProbe(std::string program = probeProgramPath(), ProbeLimits limits = probeLimits());
  ShaderProbe(const ShaderProbe&) = delete;
  ShaderProbe& operator=(const ShaderProbe&) = delete;

  // Starts the probe process unless it runs or has been given up. Never waits for it: it makes its context while
  // the host goes on.
  void start();
  // Starts the probe ahead of the first pair, so that the first file loaded does not wait for its start; unless
  // verdicts are kept from an earlier set-up of the plug-in in this process: a host that sets the plug-in up again
  // mostly loads what it loaded before, and the first pair that needs the probe starts it.
  void startEarly();
  // False once the probe has been given up (it could not be started, or could not work): shaders then have the
  // shader check alone.
  bool available() const { return note_.empty(); }
  // Why the probe was given up, once: the first call after that returns it, every other call nothing.
  std::string takeNote();

  // The verdict kept for this exact pair under these limits, or null. Verdicts outlive the probe and the plug-in's
  // global data: a host that sets the plug-in up again asks about no pair twice.
  const ProbeVerdict* kept(const char* vertex, const char* fragment) const;
  // The probe's verdict on the pair, given `seconds` of processor time (the whole limit, or what a file has left of
  // it); `spent` receives what it took. When the probe cannot be had, the verdict is Compile and available() turns
  // false.
  ProbeVerdict ask(const char* vertex, const char* fragment, double seconds, double& spent);

  const ProbeLimits& limits() const { return limits_; }
  // A verdict of failure: `what` happened, at `phase` (0 for none).
  ProbeVerdict failed(const std::string& what, char phase) const;
  // What a pair that passes the time limit is told.
  std::string timeText() const;
  // What a pair is told when the probe gave no verdict in the time the plug-in waits, from `began` on, having begun
  // the step `phase` (0 for none).
  std::string waitText(Clock::time_point began, char phase) const;
  // How many pairs the probe was asked about, and its process (0 when none runs): for tests and diagnosis.
  size_t asked() const { return asked_; }
  long processId() const { return process_.id(); }

 private:
  enum class Exchange { Answered, NotBegun, Ended, TimedOut, Malformed };

  // Waits for a started probe to say it is ready, as long as it would wait for a pair of the whole limit; gives the
  // probe up when it cannot be had.
  bool awaitReady();
  Exchange exchange(const char* vertex, const char* fragment, double seconds, Clock::time_point deadline,
                    DriverVerdict& answer, char& phase);
  void giveUp(const std::string& why);
  void keep(const char* vertex, const char* fragment, const ProbeVerdict& verdict);

  std::string program_;
  ProbeLimits limits_;
  ProbeProcess process_;
  bool ready_ = false;  // the running probe has said it is ready
  std::string note_;
  bool noted_ = false;
  size_t asked_ = 0;
};

// One file's gate: the probe's verdict on each of its shader pairs, within one time limit for the whole file, and
// no probe for its pairs once one of them has ended the driver's compiler (crashed, or passed the time or memory).
class ProbedFile : public ProbeGate {
 public:
  explicit ProbedFile(ShaderProbe& probe) : probe_(probe) {}

  ProbeVerdict judge(const char* who, const char* vertex, const char* fragment) override;

 private:
  ShaderProbe& probe_;
  double spent_ = 0;     // seconds of processor time the probe took for the file's pairs
  std::string refused_;  // who ended the driver's compiler first
};

}  // namespace probe
