#include "ShaderProbe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

#include "pbPrint.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#endif

namespace probe {

namespace {

// How long a probe that has closed its channel or broken the protocol is given to end by itself.
constexpr auto kEndingGrace = std::chrono::seconds(1);

#if defined(_WIN32)
#if defined(_WIN64)
constexpr wchar_t kProgram[] = L"TessalyProbe.exe";
#else
constexpr wchar_t kProgram[] = L"TessalyProbe_x86.exe";
#endif
#else
constexpr char kProgram[] = "TessalyProbe";
#endif

// A positive number from the environment, or 0.
double fromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return 0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  return *end == '\0' && v > 0 ? v : 0;
}

const char* phaseText(char phase) {
  switch (phase) {
    case kPhaseVertex:
      return " while compiling the vertex shader";
    case kPhaseFragment:
      return " while compiling the fragment shader";
    case kPhaseLink:
      return " while linking the program";
    case kPhaseDraw:
      return " while drawing with the program";
    default:
      return "";
  }
}

// A verdict given under some limits (a pair refused for its time or memory under lower ones might pass higher
// ones, and one that passed might not pass lower ones).
struct Kept {
  size_t hash;
  std::string vertex, fragment;
  ProbeLimits limits;
  ProbeVerdict verdict;
};

// Every verdict of the probe, for as long as the library is loaded.
std::vector<Kept>& keptVerdicts() {
  static std::vector<Kept> kept;
  return kept;
}

size_t pairHash(const char* vertex, const char* fragment) {
  const std::hash<std::string_view> h;
  return h(vertex) * 31 + h(fragment);
}

Clock::duration asDuration(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Seconds as a person reads them: "60", "2.5", "0.3".
std::string number(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

}  // namespace

ProbeLimits probeLimits() {
  ProbeLimits l;
  const double seconds = fromEnvironment("TSY_PROBE_SECONDS");
  const double megabytes = fromEnvironment("TSY_PROBE_MEGABYTES");
  // Up to an hour, and a terabyte: what a wait and a count can hold.
  if (seconds > 0 && seconds <= 3600) l.seconds = seconds;
  if (megabytes >= 1 && megabytes <= 1 << 20) l.megabytes = static_cast<size_t>(megabytes);
  return l;
}

std::string probeProgramPath() {
#if defined(_WIN32)
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&probeProgramPath), &self))
    return std::string();
  std::wstring path(32768, L'\0');
  const DWORD n = GetModuleFileNameW(self, &path[0], static_cast<DWORD>(path.size()));
  if (n == 0 || n >= path.size()) return std::string();
  path.resize(n);
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + kProgram;
  // Kept as UTF-8, as every path of the plug-in is; turned back into UTF-16 where the process is made.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, &utf8[0], bytes, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8;
#else
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&probeProgramPath), &info) || !info.dli_fname) return std::string();
  char resolved[PATH_MAX];
  std::string self = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
  return self.substr(0, self.find_last_of('/') + 1) + kProgram;
#endif
}

ShaderProbe::ShaderProbe(std::string program, ProbeLimits limits) : program_(std::move(program)), limits_(limits) {}

void ShaderProbe::start() {
  if (!available() || process_.started()) return;
  ready_ = false;
  std::string why;
  if (!process_.start(program_, limits_.megabytes, why)) giveUp("it could not be started (" + why + ")");
  startedAt_ = Clock::now();
}

void ShaderProbe::startEarly() {
  if (keptVerdicts().empty()) start();
}

void ShaderProbe::giveUp(const std::string& why) {
  process_.end();
  ready_ = false;
  note_ = "The shader probe (" + program_ + ") is not in use: " + why + ". ";
  note_ += shaderModelOn() ? "Shaders are checked by the model of the driver's compiler alone.\n\n"
                           : "The model of the driver's compiler is off: nothing checks shaders.\n\n";
}

std::string ShaderProbe::takeNote() {
  if (note_.empty() || noted_) return std::string();
  noted_ = true;
  return note_;
}

const ProbeVerdict* ShaderProbe::kept(const char* vertex, const char* fragment) const {
  const size_t hash = pairHash(vertex, fragment);
  // The texts themselves decide: two pairs of one hash never share a verdict.
  for (const Kept& k : keptVerdicts())
    if (k.hash == hash && k.limits.seconds == limits_.seconds && k.limits.megabytes == limits_.megabytes &&
        k.vertex == vertex && k.fragment == fragment)
      return &k.verdict;
  return nullptr;
}

void ShaderProbe::keep(const char* vertex, const char* fragment, const ProbeVerdict& verdict) {
  keptVerdicts().push_back(Kept{pairHash(vertex, fragment), vertex, fragment, limits_, verdict});
}

ShaderProbe::Ready ShaderProbe::awaitReady(Clock::time_point by, bool whole) {
  std::string payload, why;
  uint32_t version = 0;
  switch (process_.receive(payload, by)) {
    case ProbeProcess::Io::Done:
      if (readHello(payload, version) && version == kProtocolVersion) {
        ready_ = true;
        return Ready::Yes;
      }
      if (readNoWork(payload, why))
        giveUp("it cannot work here (" + why + ")");
      else
        giveUp("it answered in a protocol of another version");
      return Ready::GivenUp;
    case ProbeProcess::Io::TimedOut:
      // A start takes about a second here: a probe not ready within a whole limit of it will not be.
      if (!whole && secondsSince(startedAt_) < limits_.seconds) return Ready::NotYet;
      giveUp("it did not become ready within " + number(limits_.seconds) + " s of its start");
      return Ready::GivenUp;
    default: {
      const ProcessEnd how = process_.finish(Clock::now() + asDuration(kGraceSeconds));
      giveUp(how.kind == ProcessEnd::Crashed ? "it crashed as it started (" + crashName(how.code) + ")"
                                             : "it ended as it started (exit status " + std::to_string(how.code) + ")");
      return Ready::GivenUp;
    }
  }
}

ShaderProbe::Exchange ShaderProbe::exchange(const char* vertex, const char* fragment, double seconds,
                                            Clock::time_point deadline, DriverVerdict& answer, char& phase) {
  phase = 0;
  const uint32_t milliseconds = static_cast<uint32_t>(seconds * 1000);
  switch (process_.send(compileFrame(milliseconds, vertex, fragment), deadline)) {
    case ProbeProcess::Io::Done:
      break;
    case ProbeProcess::Io::TimedOut:
      return Exchange::TimedOut;
    default:
      return Exchange::NotBegun;
  }
  std::string payload;
  for (;;) {
    switch (process_.receive(payload, deadline)) {
      case ProbeProcess::Io::Done:
        break;
      case ProbeProcess::Io::TimedOut:
        return Exchange::TimedOut;
      case ProbeProcess::Io::Malformed:
        return Exchange::Malformed;
      case ProbeProcess::Io::Closed:
        return phase ? Exchange::Ended : Exchange::NotBegun;
    }
    Phase p;
    if (readPhase(payload, p)) {
      phase = p;
    } else if (readResult(payload, answer)) {
      return Exchange::Answered;
    } else {
      return Exchange::Malformed;
    }
  }
}

std::string ShaderProbe::timeText(double seconds) const {
  const std::string limit = number(limits_.seconds);
  return seconds >= limits_.seconds
             ? "the driver's compiler did not finish within " + limit + " s"
             : "the driver's compiler did not finish within the " + number(seconds) + " s left of the file's " + limit +
                   " s";
}

ProbeVerdict ShaderProbe::failed(const std::string& what, char phase) const {
  ProbeVerdict v;
  v.kind = ProbeVerdict::Failed;
  v.cause = what + phaseText(phase);
  v.stage = phase == kPhaseVertex ? 'v' : phase == kPhaseFragment ? 'f' : 'l';
  return v;
}

ProbeVerdict ShaderProbe::ask(const char* vertex, const char* fragment, double seconds, double& spent) {
  const Clock::time_point began = Clock::now();
  ++asked_;
  const ProbeVerdict v = judge(vertex, fragment, seconds, began);
  spent = secondsSince(began);
  return v;
}

ProbeVerdict ShaderProbe::judge(const char* vertex, const char* fragment, double seconds, Clock::time_point began) {
  const Clock::time_point deadline = began + asDuration(seconds + kGraceSeconds);
  // A probe that ends before it has begun the pair (it had died while idle, say) is started again once; the pair
  // cannot have ended it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    start();
    if (!available()) return ProbeVerdict{};
    if (!ready_) {
      const Ready ready = awaitReady(began + asDuration(seconds), seconds >= limits_.seconds);
      if (ready == Ready::GivenUp) return ProbeVerdict{};
      // Still starting, with the file's time gone: the pair is not tried, and the probe goes on starting.
      if (ready == Ready::NotYet) return failed("the shader probe was not ready within " + number(seconds) + " s", 0);
    }
    DriverVerdict answer;
    char phase = 0;
    const double left = std::max(seconds - secondsSince(began), 0.001);
    const Exchange e = exchange(vertex, fragment, left, deadline, answer, phase);
    if (e == Exchange::Answered) {
      ProbeVerdict v;
      if (!answer.passed()) {
        v.kind = ProbeVerdict::Refused;
        v.vertexOk = answer.vertex.ok;
        v.fragmentOk = answer.fragment.ok;
        v.linkOk = answer.link.ok;
        v.vertexLog = answer.vertex.log;
        v.fragmentLog = answer.fragment.log;
        v.linkLog = answer.link.log;
      }
      keep(vertex, fragment, v);
      return v;
    }
    // A probe that has not answered is given what is left of the wait to be seen ending, and is ended after it.
    const Clock::time_point endBy = std::min(deadline, Clock::now() + asDuration(kGraceSeconds));
    if (e == Exchange::NotBegun) {
      process_.finish(endBy);
      continue;
    }
    const ProcessEnd how = e == Exchange::Ended ? process_.finish(endBy) : process_.end();
    bool lasting = false;
    const ProbeVerdict v = verdictOnEnd(e, how, phase, seconds, lasting);
    if (lasting) keep(vertex, fragment, v);
    // The next pair finds its probe started.
    start();
    return v;
  }
  giveUp("it ended twice before it began a shader");
  return ProbeVerdict{};
}

ProbeVerdict ShaderProbe::verdictOnEnd(Exchange e, const ProcessEnd& how, char phase, double seconds,
                                       bool& lasting) const {
  lasting = true;
  switch (how.kind) {
    case ProcessEnd::Crashed:
      return failed("the driver's compiler crashed (" + crashName(how.code) + ")", phase);
    case ProcessEnd::OverMemory:
      return failed("the driver's compiler took more than " + std::to_string(limits_.megabytes) + " MB", phase);
    case ProcessEnd::OverTime:
      // Refused for good only when it had the whole limit: with more of it, it might have passed.
      lasting = seconds >= limits_.seconds;
      return failed(timeText(seconds), phase);
    default:
      break;
  }
  // Ended by the plug-in or by something else: what it would have said is unknown.
  lasting = false;
  if (e == Exchange::Malformed) return failed("the shader probe gave no verdict: its answer was malformed", phase);
  // A probe that did not end itself in its time: starved of processors, or stuck where its watch cannot end it.
  if (e == Exchange::TimedOut)
    return failed(phase ? timeText(seconds) : "the shader probe gave no verdict within " + number(seconds) + " s",
                  phase);
  return failed(how.kind == ProcessEnd::Exited
                    ? "the shader probe ended without a verdict (exit status " + std::to_string(how.code) + ")"
                    : "the shader probe ended without a verdict",
                phase);
}

ProbeVerdict ProbedFile::judge(const char* who, const char* vertex, const char* fragment) {
  ProbeVerdict v;
  // Whether or not a verdict is kept for them, so that what a file renders does not depend on what was loaded
  // before it.
  if (!refused_.empty()) {
    v.kind = ProbeVerdict::Failed;
    v.cause = "not tried, as " + refused_ + " of the same file ended the driver's compiler";
    return v;
  }
  if (const ProbeVerdict* kept = probe_.kept(vertex, fragment)) {
    if (kept->kind == ProbeVerdict::Failed) refused_ = who;
    return *kept;
  }
  if (probe_.available()) {
    const double limit = probe_.limits().seconds, left = limit - spent_;
    if (left <= 0)
      return probe_.failed("not tried, as the shaders before it took the file's whole " + number(limit) + " s", 0);
    double spent = 0;
    v = probe_.ask(vertex, fragment, left, spent);
    spent_ += spent;
    if (v.kind == ProbeVerdict::Failed) refused_ = who;
  }
  const std::string note = probe_.takeNote();
  if (!note.empty()) pbPrint(note.c_str(), PrintErrorLog);
  return v;
}

}  // namespace probe
