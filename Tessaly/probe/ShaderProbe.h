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
// shader check keeps take well under them, on a busy machine too.
struct ProbeLimits {
  double seconds = 120;    // on the clock, for all of one file's shaders, the probe's start included
  size_t megabytes = 512;  // for one pair, above what the probe held before it
};
// The plug-in waits for the probe no longer than what a file has left of its time and this: the probe ends itself
// when a pair has taken what it was given, and the plug-in gives it that long to be seen ending.
constexpr double kGraceSeconds = 1;
// The limits, or those TSY_PROBE_SECONDS and TSY_PROBE_MEGABYTES in the environment set instead: for diagnosis, to
// see the probe's refusals quickly, or to take a machine's load out of the way of kernels that test other things.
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
  // The probe's verdict on the pair, given `seconds` (the whole limit, or what a file has left of it) for the probe's
  // start, if it is still starting, and its work; waits no longer than that and kGraceSeconds. `spent` receives the
  // time waited. When the probe cannot be had, the verdict is Compile and available() turns false.
  ProbeVerdict ask(const char* vertex, const char* fragment, double seconds, double& spent);

  const ProbeLimits& limits() const { return limits_; }
  // A verdict of failure: `what` happened, at `phase` (0 for none).
  ProbeVerdict failed(const std::string& what, char phase) const;
  // How many pairs the probe was asked about, and its process (0 when none runs): for tests and diagnosis.
  size_t asked() const { return asked_; }
  long processId() const { return process_.id(); }

 private:
  enum class Exchange { Answered, NotBegun, Ended, TimedOut, Malformed };
  enum class Ready { Yes, NotYet, GivenUp };

  // ask's work, from `began` on.
  ProbeVerdict judge(const char* vertex, const char* fragment, double seconds, Clock::time_point began);
  // Waits until `by` for a started probe to say it is ready; gives the probe up when it cannot be had, or when it is
  // not ready after a whole limit (`whole`: the wait was one).
  Ready awaitReady(Clock::time_point by, bool whole);
  Exchange exchange(const char* vertex, const char* fragment, double seconds, Clock::time_point deadline,
                    DriverVerdict& answer, char& phase);
  // The verdict on a pair whose exchange ended as `e`, the probe having ended as `how`; `lasting` tells whether it
  // is the pair's own, to be kept.
  ProbeVerdict verdictOnEnd(Exchange e, const ProcessEnd& how, char phase, double seconds, bool& lasting) const;
  // What a pair given `seconds` that did not finish in them is told.
  std::string timeText(double seconds) const;
  void giveUp(const std::string& why);
  void keep(const char* vertex, const char* fragment, const ProbeVerdict& verdict);

  std::string program_;
  ProbeLimits limits_;
  ProbeProcess process_;
  Clock::time_point startedAt_;  // of the running probe
  bool ready_ = false;           // the running probe has said it is ready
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
  double spent_ = 0;     // seconds the plug-in waited for the probe on the file's pairs
  std::string refused_;  // who ended the driver's compiler first
};

}  // namespace probe
