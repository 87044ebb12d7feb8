// The plug-in's side of the shader probe, against the real probe program and Mesa: a pair that compiles is let
// through, one the driver refuses comes back with the driver's logs, and one that crashes the driver's compiler,
// passes the time or the memory it may take, is refused with its cause while this process goes on; the probe is
// started again after each, verdicts are kept, and nothing of the probe's outlives it. Against a fake probe, a
// file's pairs share its time, and every way the protocol can break ends in an answer within the time the plug-in
// waits.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ChildProcess.h"
#include "ScopedVariable.h"
#include "ShaderProbe.h"
#include "TempFolder.h"

namespace {

using namespace probe;

const char kVertex[] = "void main() { gl_Position = ftransform(); }\n";

// Each test's own texts: verdicts are kept for as long as the library is loaded.
std::string own(const std::string& text) {
  return text + "// " + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\n";
}

std::string sumOf(int terms) {
  std::string sum = "a";
  for (int i = 1; i < terms; ++i) sum += " + a";
  return "uniform float a;\nvoid main() { gl_FragColor = vec4(" + sum + "); }\n";
}

// Loops of two turns nested `depth` deep: unrolled, 2^depth copies of the body. Some 0.5 s at 14 here, and about
// three times as long for each level more.
std::string nestedLoops(int depth = 30) {
  std::string body = "uniform float a;\nvoid main() {\nfloat r = 0.0;\n";
  for (int i = 0; i < depth; ++i)
    body +=
        "for (int i" + std::to_string(i) + " = 0; i" + std::to_string(i) + " < 2; i" + std::to_string(i) + "++) {\n";
  body += "r += a;\n";
  for (int i = 0; i < depth; ++i) body += "}\n";
  return body + "gl_FragColor = vec4(r);\n}\n";
}

// Macros each twice the one before: 2^26 tokens once expanded.
std::string doublingMacros() {
  std::string text = "uniform float a;\n#define A0 a\n";
  for (int i = 1; i <= 26; ++i)
    text += "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + " + A" + std::to_string(i - 1) + ")\n";
  return text + "void main() { gl_FragColor = vec4(A26); }\n";
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The most the plug-in may wait for a pair given `seconds`, and a moment for ending the probe.
double longestWait(double seconds) { return seconds + kGraceSeconds + 0.5; }

// A probe made ready, with all the time its start may take, so that the pairs asked next have theirs to themselves.
void makeReady(ShaderProbe& p) {
  double spent = 0;
  ASSERT_EQ(p.ask(kVertex, own("void main() { gl_FragColor = vec4(0.5); }\n").c_str(), 60, spent).kind,
            ProbeVerdict::Compile);
}

long openDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}

// Gone, and waited for: no process of that id, not even one that has ended and waits to be reaped.
bool reaped(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// The state letter of a process ('S', 'R', 'Z' for one that has ended and waits to be reaped), or 0 when there is none.
char stateOf(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// Waits, a few seconds at the most, until the process has ended (and waits to be reaped).
bool awaitEnd(long pid) {
  for (int i = 0; i < 500 && stateOf(pid) != 'Z' && stateOf(pid) != 0; ++i) usleep(10 * 1000);
  return stateOf(pid) == 'Z' || stateOf(pid) == 0;
}

// Every compile a real one.
const bool kNoShaderCache = setenv("MESA_SHADER_CACHE_DISABLE", "true", 1) == 0;

// The environment sets either limit, for diagnosis; what is not a number in range leaves it as it is.
TEST(ShaderProbe, TheEnvironmentSetsTheLimitsWithinRange) {
  const ProbeLimits standard;
  const struct {
    const char* text;
    double seconds;
    size_t megabytes;
  } kCases[] = {
      {"10", 10, 10},
      {"600", 600, 600},
      {"0.5", 0.5, standard.megabytes},
      {"3600", 3600, 3600},
      {"3601", standard.seconds, 3601},
      {"1048577", standard.seconds, standard.megabytes},
      {"0", standard.seconds, standard.megabytes},
      {"-5", standard.seconds, standard.megabytes},
      {"inf", standard.seconds, standard.megabytes},
      {"nan", standard.seconds, standard.megabytes},
      {"10s", standard.seconds, standard.megabytes},
      {"", standard.seconds, standard.megabytes},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    ScopedVariable seconds("TSY_PROBE_SECONDS", c.text), megabytes("TSY_PROBE_MEGABYTES", c.text);
    const ProbeLimits l = probeLimits();
    EXPECT_EQ(l.seconds, c.seconds);
    EXPECT_EQ(l.megabytes, c.megabytes);
  }
}

TEST(ShaderProbe, APairThatCompilesIsLetThroughAndItsVerdictKept) {
  ASSERT_TRUE(kNoShaderCache);
  ShaderProbe p(TSY_PROBE_PROGRAM);
  p.start();
  const std::string fragment =
      own("uniform sampler2D src;\nvoid main() { gl_FragColor = texture2D(src, vec2(0.5)); }\n");
  double spent = -1;
  const ProbeVerdict v = p.ask(kVertex, fragment.c_str(), p.limits().seconds, spent);
  EXPECT_EQ(v.kind, ProbeVerdict::Compile) << v.cause;
  EXPECT_GT(spent, 0);
  EXPECT_LT(spent, longestWait(p.limits().seconds));
  EXPECT_TRUE(p.available());
  EXPECT_EQ(p.takeNote(), "");
  const ProbeVerdict* kept = p.kept(kVertex, fragment.c_str());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->kind, ProbeVerdict::Compile);
  // Another probe of the same limits, as after the plug-in is set up again, finds it; one of other limits does not.
  EXPECT_NE(ShaderProbe(TSY_PROBE_PROGRAM).kept(kVertex, fragment.c_str()), nullptr);
  EXPECT_EQ(ShaderProbe(TSY_PROBE_PROGRAM, ProbeLimits{1, 64}).kept(kVertex, fragment.c_str()), nullptr);
  // A text that differs by one character is another pair.
  std::string other = fragment;
  other.back() = ' ';
  EXPECT_EQ(p.kept(kVertex, other.c_str()), nullptr);
}

TEST(ShaderProbe, APairTheDriverRefusesComesBackWithTheDriversLogs) {
  ShaderProbe p(TSY_PROBE_PROGRAM);
  const std::string fragment = own("void main() { gl_FragColor = vec4(x); }\n");
  double spent = 0;
  const ProbeVerdict v = p.ask(kVertex, fragment.c_str(), p.limits().seconds, spent);
  ASSERT_EQ(v.kind, ProbeVerdict::Refused);
  EXPECT_TRUE(v.vertexOk);
  EXPECT_FALSE(v.fragmentOk);
  EXPECT_NE(v.fragmentLog.find("error: `x' undeclared"), std::string::npos) << v.fragmentLog;
  // A program of one stage links; the plug-in reads the driver's word for it.
  EXPECT_TRUE(v.linkOk);
  EXPECT_EQ(p.kept(kVertex, fragment.c_str())->kind, ProbeVerdict::Refused);
}

// A sum of 3,000 terms overflows the driver's stack on the probe's thread of 256 KiB: the probe dies of it, the pair
// is refused naming the signal and the step, the dead probe is waited for, and a new one takes the next pair.
TEST(ShaderProbe, APairThatCrashesTheCompilerIsRefusedAndTheProbeStartedAgain) {
  ShaderProbe p(TSY_PROBE_PROGRAM);
  p.start();
  const long first = p.processId();
  ASSERT_GT(first, 0);
  const std::string deep = own(sumOf(3000));
  double spent = 0;
  const ProbeVerdict v = p.ask(kVertex, deep.c_str(), p.limits().seconds, spent);
  ASSERT_EQ(v.kind, ProbeVerdict::Failed);
  EXPECT_EQ(v.cause, "the driver's compiler crashed (SIGSEGV) while compiling the fragment shader");
  EXPECT_EQ(v.stage, 'f');
  EXPECT_TRUE(reaped(first));
  EXPECT_NE(p.processId(), 0);
  EXPECT_NE(p.processId(), first);
  EXPECT_EQ(p.kept(kVertex, deep.c_str())->cause, v.cause);
  const std::string good = own("void main() { gl_FragColor = vec4(0.25); }\n");
  EXPECT_EQ(p.ask(kVertex, good.c_str(), p.limits().seconds, spent).kind, ProbeVerdict::Compile);
}

// Unrolling loops nested 30 deep takes the compiler far past two seconds: the probe ends itself there, before the
// second more the plug-in would wait.
TEST(ShaderProbe, APairPastTheTimeLimitIsRefusedForItsTime) {
  ShaderProbe p(TSY_PROBE_PROGRAM, ProbeLimits{2, 512});
  makeReady(p);
  const std::string slow = own(nestedLoops());
  const Clock::time_point began = Clock::now();
  double spent = 0;
  const ProbeVerdict v = p.ask(kVertex, slow.c_str(), 2, spent);
  const double waited = secondsSince(began);
  ASSERT_EQ(v.kind, ProbeVerdict::Failed);
  EXPECT_EQ(v.cause, "the driver's compiler did not finish within 2 s while compiling the fragment shader");
  EXPECT_GE(spent, 2);
  EXPECT_LT(waited, 2 + kGraceSeconds) << "the plug-in had to end the probe";
  EXPECT_NE(p.kept(kVertex, slow.c_str()), nullptr);
}

TEST(ShaderProbe, APairPastTheMemoryCapIsRefusedForItsMemory) {
  ShaderProbe p(TSY_PROBE_PROGRAM, ProbeLimits{20, 64});
  const std::string big = own(doublingMacros());
  double spent = 0;
  const ProbeVerdict v = p.ask(kVertex, big.c_str(), 20, spent);
  ASSERT_EQ(v.kind, ProbeVerdict::Failed);
  EXPECT_EQ(v.cause.rfind("the driver's compiler took more than 64 MB while ", 0), 0u) << v.cause;
  EXPECT_NE(p.kept(kVertex, big.c_str()), nullptr);
}

TEST(ShaderProbe, AMissingProgramLeavesTheModelAloneAndSaysWhyOnce) {
  tsyhost::TempFolder folder("tsy-probe-");
  const std::string program = folder.path() + "/TessalyProbe";
  ShaderProbe p(program);
  p.start();
  EXPECT_FALSE(p.available());
  const std::string note = p.takeNote();
  EXPECT_EQ(note.rfind("The shader probe (" + program + ") is not in use: it could not be started (" + program +
                           ": No such file or directory). ",
                       0),
            0u)
      << note;
  EXPECT_NE(note.find("checked by the model of the driver's compiler alone"), std::string::npos) << note;
  EXPECT_EQ(p.takeNote(), "");
  double spent = 0;
  EXPECT_EQ(p.ask(kVertex, own("void main() {}\n").c_str(), 20, spent).kind, ProbeVerdict::Compile);
  EXPECT_EQ(p.takeNote(), "");
}

// The probe's channel and process are gone with it: as many descriptors open as before, its process waited for,
// whether it ended by itself or was ended.
TEST(ShaderProbe, NothingOfTheProbeOutlivesIt) {
  const long open = openDescriptors();
  long pid = 0, crashed = 0;
  {
    ShaderProbe p(TSY_PROBE_PROGRAM);
    p.start();
    crashed = p.processId();
    double spent = 0;
    p.ask(kVertex, own(sumOf(3000)).c_str(), 20, spent);
    EXPECT_EQ(p.ask(kVertex, own("void main() { gl_FragColor = vec4(1.0); }\n").c_str(), 20, spent).kind,
              ProbeVerdict::Compile);
    pid = p.processId();
    EXPECT_GT(openDescriptors(), open);
  }
  EXPECT_EQ(openDescriptors(), open);
  EXPECT_TRUE(reaped(crashed));
  EXPECT_TRUE(reaped(pid));
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child is left";
}

// The probe holds none of the host's descriptors, not even those the host left open across programs it starts: a
// probe holding, say, the write end of a host's pipe would keep that pipe from ever ending.
TEST(ShaderProbe, TheProbeHoldsNoneOfTheHostsDescriptors) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);  // inherited by every program the host starts, unless it is kept from them
  ShaderProbe p(TSY_PROBE_PROGRAM);
  p.start();
  const long pid = p.processId();
  const std::string ours = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(ends[1])).string();
  std::vector<std::string> held;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code ec;
    held.push_back(std::filesystem::read_symlink(fd.path(), ec).string());
  }
  close(ends[0]);
  close(ends[1]);
  EXPECT_FALSE(held.empty());
  for (const std::string& h : held) EXPECT_NE(h, ours);
}

// A host without standard error (closed, as some hosts start) gives the probe /dev/null for what the driver prints:
// a file the driver opens must not take the place of either, and have the driver's messages written into it.
TEST(ShaderProbe, AHostWithoutStandardErrorGivesTheProbeNowhereToPrint) {
  ShaderProbe p(TSY_PROBE_PROGRAM);
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
  ASSERT_GE(saved, 0);
  close(STDERR_FILENO);
  p.start();
  dup2(saved, STDERR_FILENO);
  close(saved);
  const std::string fds = "/proc/" + std::to_string(p.processId()) + "/fd/";
  for (const char* fd : {"1", "2"}) {
    SCOPED_TRACE(fd);
    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink(fds + fd, ec).string(), "/dev/null");
  }
  double spent = 0;
  EXPECT_EQ(p.ask(kVertex, own("void main() { gl_FragColor = vec4(0.375); }\n").c_str(), 20, spent).kind,
            ProbeVerdict::Compile);
}

// A host that forks a copy of itself (which then ends the copy of the plug-in) leaves the probe to the original.
TEST(ShaderProbe, AForkedCopyOfTheHostDoesNotEndTheProbe) {
  ShaderProbe p(TSY_PROBE_PROGRAM);
  p.start();
  const long pid = p.processId();
  const ChildResult copy = runInChild([&] {
    p.~ShaderProbe();
    return 0;
  });
  EXPECT_EQ(copy.exitStatus, 0);
  EXPECT_NE(stateOf(pid), 'Z');
  EXPECT_NE(stateOf(pid), 0);
  double spent = 0;
  EXPECT_EQ(p.ask(kVertex, own("void main() { gl_FragColor = vec4(0.125); }\n").c_str(), 20, spent).kind,
            ProbeVerdict::Compile);
  EXPECT_EQ(p.processId(), pid);
}

// A file's gate: once a pair has ended the driver's compiler, the file's other pairs are refused without a probe;
// a pair the driver only refused leaves the others to the probe.
TEST(ProbedFile, AfterOnePairEndsTheCompilerTheRestAreNotTried) {
  ShaderProbe p(TSY_PROBE_PROGRAM);
  ProbedFile file(p);
  const std::string refused = own("void main() { gl_FragColor = vec4(y); }\n");
  const std::string good = own("void main() { gl_FragColor = vec4(0.5); }\n");
  const std::string deep = own(sumOf(3000));
  EXPECT_EQ(file.judge("Node a (kernel A)", kVertex, refused.c_str()).kind, ProbeVerdict::Refused);
  EXPECT_EQ(file.judge("Node b (kernel B)", kVertex, good.c_str()).kind, ProbeVerdict::Compile);
  EXPECT_EQ(file.judge("Node c (kernel C)", kVertex, deep.c_str()).kind, ProbeVerdict::Failed);
  EXPECT_EQ(p.asked(), 3u);
  const std::string later = own("void main() { gl_FragColor = vec4(0.75); }\n");
  const ProbeVerdict v = file.judge("Node d (kernel D)", kVertex, later.c_str());
  EXPECT_EQ(v.kind, ProbeVerdict::Failed);
  EXPECT_EQ(v.cause, "not tried, as Node c (kernel C) of the same file ended the driver's compiler");
  EXPECT_EQ(p.asked(), 3u);
  // Another file asks about it.
  ProbedFile next(p);
  EXPECT_EQ(next.judge("Node d (kernel D)", kVertex, later.c_str()).kind, ProbeVerdict::Compile);
  EXPECT_EQ(p.asked(), 4u);
  // And takes kept verdicts without asking: a refusal that ended the compiler is such a refusal again, and the
  // pairs after it are not tried, whatever was kept for them.
  EXPECT_EQ(next.judge("Node b (kernel B)", kVertex, good.c_str()).kind, ProbeVerdict::Compile);
  const ProbeVerdict again = next.judge("Node c (kernel C)", kVertex, deep.c_str());
  EXPECT_EQ(again.cause, "the driver's compiler crashed (SIGSEGV) while compiling the fragment shader");
  EXPECT_EQ(next.judge("Node b (kernel B)", kVertex, good.c_str()).cause,
            "not tried, as Node c (kernel C) of the same file ended the driver's compiler");
  EXPECT_EQ(p.asked(), 4u);
}

// A file of twelve pairs that each pass the time limit costs one limit, not twelve.
TEST(ProbedFile, TwelveSlowPairsCostOneLimit) {
  ShaderProbe p(TSY_PROBE_PROGRAM, ProbeLimits{2, 512});
  makeReady(p);
  ProbedFile file(p);
  const Clock::time_point began = Clock::now();
  const ProbeVerdict first = file.judge("Node a (kernel A)", kVertex, own(nestedLoops()).c_str());
  EXPECT_EQ(first.kind, ProbeVerdict::Failed);
  EXPECT_NE(first.cause.find("did not finish within "), std::string::npos) << first.cause;
  for (int i = 0; i < 11; ++i) {
    const std::string other = own(nestedLoops()) + "// " + std::to_string(i) + "\n";
    EXPECT_EQ(file.judge("Node b (kernel B)", kVertex, other.c_str()).kind, ProbeVerdict::Failed);
  }
  EXPECT_EQ(p.asked(), 2u);
  EXPECT_LT(secondsSince(began), longestWait(2));
}

// The fake probe, in one of its ways (FakeProbe.cpp), for the life of the object.
struct Fake {
  explicit Fake(const std::string& mode, ProbeLimits limits = ProbeLimits{1, 64})
      : setting("TSY_FAKE_PROBE", mode), probe(TSY_FAKE_PROBE, limits) {}
  ProbeVerdict ask(const std::string& fragment, double& waited) {
    const Clock::time_point began = Clock::now();
    double spent = 0;
    const ProbeVerdict v = probe.ask(kVertex, own(fragment).c_str(), probe.limits().seconds, spent);
    waited = secondsSince(began);
    return v;
  }
  ScopedVariable setting;
  ShaderProbe probe;
};

// A pair that passes takes the time the plug-in waited for it from what the file's later pairs are given: with
// pairs that take 1 s each and a limit of 1.5 s, the first passes and the second, given what is left, does not.
TEST(ProbedFile, APairThatPassesSpendsTheFilesTime) {
  Fake fake("costly:1000", ProbeLimits{1.5, 64});
  ProbedFile file(fake.probe);
  const Clock::time_point began = Clock::now();
  EXPECT_EQ(file.judge("Node a (kernel A)", kVertex, own("// a\n").c_str()).kind, ProbeVerdict::Compile);
  const ProbeVerdict second = file.judge("Node b (kernel B)", kVertex, own("// b\n").c_str());
  EXPECT_LT(secondsSince(began), longestWait(1.5));
  EXPECT_EQ(second.kind, ProbeVerdict::Failed);
  const std::string front = "the driver's compiler did not finish within the ",
                    back = " s left of the file's 1.5 s while compiling the vertex shader";
  EXPECT_EQ(second.cause.rfind(front, 0), 0u) << second.cause;
  ASSERT_GT(second.cause.size(), front.size() + back.size()) << second.cause;
  EXPECT_EQ(second.cause.substr(second.cause.size() - back.size()), back) << second.cause;
  EXPECT_LE(std::stod(second.cause.substr(front.size())), 0.5) << second.cause;
  EXPECT_EQ(fake.probe.asked(), 2u);
  // Another file has its whole 1.5 s again.
  ProbedFile next(fake.probe);
  EXPECT_EQ(next.judge("Node c (kernel C)", kVertex, own("// c\n").c_str()).kind, ProbeVerdict::Compile);
}

// The probe's start, when a pair waits for it, is part of the time the pair is given: a probe that takes 0.6 s to
// start and 0.6 s over the pair does not pass a limit of 1 s, which the pair alone would; given 1.5 s it passes.
TEST(ShaderProbe, AProbesStartIsPartOfThePairsTime) {
  Fake fake("late:600");
  double waited = 0;
  const ProbeVerdict v = fake.ask("void main() {}\n", waited);
  EXPECT_EQ(v.cause, "the driver's compiler did not finish within 1 s while compiling the vertex shader");
  EXPECT_LT(waited, longestWait(1));
  double spent = 0;
  EXPECT_EQ(fake.probe.ask(kVertex, own("void main() { }\n").c_str(), 1.5, spent).kind, ProbeVerdict::Compile);
  EXPECT_GT(spent, 1.2);
}

// A pair that passes the whole time limit is refused for good; one that passes what a file had left of it is not,
// for it may pass the whole.
TEST(ShaderProbe, ARefusalForTheWholeLimitIsKeptAndOneForTheTimeLeftIsNot) {
  Fake fake("costly:600", ProbeLimits{0.5, 64});
  double spent = 0;
  const std::string whole = own("// whole\n"), left = own("// left\n");
  const ProbeVerdict v = fake.probe.ask(kVertex, whole.c_str(), 0.5, spent);
  EXPECT_EQ(v.cause, "the driver's compiler did not finish within 0.5 s while compiling the vertex shader");
  EXPECT_NE(fake.probe.kept(kVertex, whole.c_str()), nullptr);
  EXPECT_EQ(fake.probe.ask(kVertex, left.c_str(), 0.4, spent).kind, ProbeVerdict::Failed);
  EXPECT_EQ(fake.probe.kept(kVertex, left.c_str()), nullptr);
}

// A probe that cannot start or speaks another protocol is given up at once: the pair goes to the model alone, and
// the note says why.
TEST(ShaderProbe, AProbeThatCannotStartIsGivenUpWithItsReason) {
  const struct {
    const char* mode;
    const char* why;
  } kCases[] = {
      {"silent", "it did not become ready within 1 s of its start"},
      {"nowork", "it cannot work here (no OpenGL here)"},
      {"version", "it answered in a protocol of another version"},
      {"dies", "it ended as it started (exit status 3)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    Fake fake(c.mode);
    double waited = 0;
    EXPECT_EQ(fake.ask("void main() {}\n", waited).kind, ProbeVerdict::Compile);
    EXPECT_LT(waited, longestWait(fake.probe.limits().seconds));
    EXPECT_FALSE(fake.probe.available());
    EXPECT_NE(fake.probe.takeNote().find(std::string(": ") + c.why + ". "), std::string::npos);
  }
}

// A probe that breaks off its answer, answers what is not an answer, or never answers, leaves the pair refused
// without a verdict kept, within the time the plug-in waits; the next pair has a probe of its own.
TEST(ShaderProbe, AnAnswerCutShortMalformedOrMissingRefusesThePairInTime) {
  const struct {
    const char* mode;
    const char* cause;
  } kCases[] = {
      {"cut", "the shader probe ended without a verdict (exit status 0) while compiling the vertex shader"},
      {"garbage", "the shader probe gave no verdict: its answer was malformed while compiling the vertex shader"},
      {"overlong", "the shader probe gave no verdict: its answer was malformed while compiling the vertex shader"},
      {"hang", "the driver's compiler did not finish within 1 s while compiling the vertex shader"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    Fake fake(c.mode);
    double waited = 0;
    const ProbeVerdict v = fake.ask("void main() {}\n", waited);
    EXPECT_EQ(v.kind, ProbeVerdict::Failed);
    EXPECT_EQ(v.cause, c.cause);
    EXPECT_LT(waited, longestWait(fake.probe.limits().seconds));
    EXPECT_EQ(fake.probe.kept(kVertex, own("void main() {}\n").c_str()), nullptr);
    EXPECT_TRUE(fake.probe.available());
    EXPECT_NE(fake.probe.processId(), 0);
  }
}

// A probe that ended while it waited for work, before it began the pair, is started again for it, without a
// SIGPIPE for writing to what is gone; one that keeps ending so is given up.
TEST(ShaderProbe, AProbeThatEndedIdleIsStartedAgainForThePair) {
  tsyhost::TempFolder folder("tsy-probe-");
  {
    Fake once("dies-once:" + folder.path() + "/ended");
    double waited = 0;
    EXPECT_EQ(once.ask("void main() {}\n", waited).kind, ProbeVerdict::Compile);
    EXPECT_TRUE(once.probe.available());
    EXPECT_EQ(once.probe.asked(), 1u);
  }
  // The probe gone before the pair is written: writing it meets a closed channel.
  Fake always("idle-death");
  always.probe.start();
  ASSERT_TRUE(awaitEnd(always.probe.processId()));
  double waited = 0;
  EXPECT_EQ(always.ask("void main() {}\n", waited).kind, ProbeVerdict::Compile);
  EXPECT_FALSE(always.probe.available());
  EXPECT_NE(always.probe.takeNote().find("it ended twice before it began a shader"), std::string::npos);
}

// A host whose signals interrupt the plug-in's waits (a timer, here every millisecond, with a handler that does not
// restart calls): a pair that takes 0.3 s still passes, and one that never ends is still given its whole second.
TEST(ShaderProbe, SignalsDuringAWaitNeitherCutItShortNorEndIt) {
  struct Interrupting {
    Interrupting() {
      struct sigaction on {};
      on.sa_handler = [](int) {};
      sigemptyset(&on.sa_mask);
      sigaction(SIGALRM, &on, &before);
      const itimerval every{{0, 1000}, {0, 1000}};
      setitimer(ITIMER_REAL, &every, nullptr);
    }
    ~Interrupting() {
      const itimerval off{};
      setitimer(ITIMER_REAL, &off, nullptr);
      sigaction(SIGALRM, &before, nullptr);
    }
    struct sigaction before {};
  };
  double waited = 0;
  {
    Fake costly("costly:300");
    Interrupting signals;
    const ProbeVerdict v = costly.ask("void main() {}\n", waited);
    EXPECT_EQ(v.kind, ProbeVerdict::Compile) << v.cause;
    // Passed by the probe, not let through by one given up.
    EXPECT_TRUE(costly.probe.available()) << costly.probe.takeNote();
    EXPECT_NE(costly.probe.kept(kVertex, own("void main() {}\n").c_str()), nullptr);
  }
  Fake hang("hang");
  Interrupting signals;
  const ProbeVerdict v = hang.ask("void main() {}\n", waited);
  EXPECT_EQ(v.cause, "the driver's compiler did not finish within 1 s while compiling the vertex shader");
  EXPECT_GE(waited, 1.0);
  EXPECT_LT(waited, longestWait(1));
}

}  // namespace
