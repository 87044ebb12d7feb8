// Kernels through the plug-in and its shader probe, with the check of shader texts off (TSY_SHADER_MODEL=off), so
// that the probe alone stands between the driver's compiler and the host's process: a kernel that crashes the
// compiler, or passes the probe's time or memory, is refused with its cause, on the host's thread of any stack,
// and the host goes on with its ledgers balanced; with the check on, a kernel it misses is refused so too; a good
// kernel renders through the probe, whose verdicts are kept; a graph's nodes after one that ended the compiler are
// not tried; without its probe the plug-in works with the check alone and says so once.
#include <EGL/egl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "GlobalData.h"
#include "OnStack.h"
#include "PluginReport.h"
#include "ScopedVariable.h"
#include "SessionFixture.h"
#include "SweepKernels.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
using tsyhost::EffectSession;
using Clock = std::chrono::steady_clock;

// Every compile a real one.
const bool kNoShaderCache = setenv("MESA_SHADER_CACHE_DISABLE", "true", 1) == 0;

std::string sumOf(int terms) {
  std::string sum = "a";
  for (int i = 1; i < terms; ++i) sum += " + a";
  return sum;
}

long openDescriptors() { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()); }

class ProbedLoading : public SessionFixture {
 protected:
  // A kernel whose body is its own (verdicts are kept for as long as the plug-in's library is loaded): `body`
  // after `a`, the red of the input at the pixel.
  std::string kernel(const std::string& name, const std::string& body) {
    return writeKernel(name, "",
                       "    float a = sampleNearest(src, outCoord()).r;\n    float " + name +
                           "Mark = " + std::to_string(++marks) + ".0;\n" + body);
  }

  struct Outcome {
    bool started = false, rendered = false;
    std::string error, log;
    std::vector<std::string> notices;
    tsyhost::Image image;
    double seconds = 0;  // the load
    size_t asked = 0;    // pairs the probe was asked about
    long probe = 0;      // its process
  };

  // The file applied to a layer in a plug-in set up for it, rendered once, and ended with the plug-in's global data;
  // with a stack size, every command on a thread of that stack. `more` runs before the end.
  Outcome run(const std::string& file, size_t stackBytes = 0,
              const std::function<void(EffectSession&)>& more = nullptr) {
    Outcome o;
    const size_t shown = host.infoPanel().draws().size();
    std::function<void()> work = [&] {
      EffectSession& s = session(tsyhost::Depth::Float32);
      const Clock::time_point began = Clock::now();
      o.started = s.start(file, EffectSession::Choose::ByMarker, flat(4, 4, 0.5f, 0.25f, 0.125f, 1.0f), o.error);
      o.seconds = std::chrono::duration<double>(Clock::now() - began).count();
      o.rendered = o.started && s.render(0, o.image, o.error);
      if (more) more(s);
      o.notices = tsyhost::errorNotices(host.infoPanel(), shown);
      o.log = tsyhost::logEntries(tsyhost::exportErrorLog(host, driver));
      if (driver.globalData()) {
        o.asked = probe().asked();
        o.probe = probe().processId();
      }
      s.finish();
      // The host's context goes with the thread: left current on it, the driver could never free it.
      if (stackBytes) eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    };
    if (stackBytes)
      EXPECT_TRUE(runOnStack(stackBytes, work));
    else
      work();
    return o;
  }

  // Another instance of the effect on the session's layer, its file named by the layer's marker, and its end.
  static void applyAgain(tsyhost::SimHost& h, tsyhost::PluginDriver& d, EffectSession& s, const std::string& path) {
    h.project().addMarker(*s.layer(), 0, std::u16string(path.begin(), path.end()));
    tsyhost::PluginDriver::Instance instance;
    instance.effectRef = s.instance().effectRef;
    EXPECT_EQ(d.sequenceSetup(instance), PF_Err_NONE);
    EXPECT_EQ(d.sequenceSetdown(instance), PF_Err_NONE);
  }

  std::string copyOf(const std::string& file, const std::string& name) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return writeFile(name, text.str());
  }

  probe::ShaderProbe& probe() { return GlobalData::fromHandle(driver.globalData())->shaderProbe; }

  int marks = 0;
  ScopedVariable modelOff{"TSY_SHADER_MODEL", "off"};
};

// A sum of 3,000 terms overflows the stack of the driver's compiler on the probe's thread: the kernel is refused
// as one that does not compile, naming the crash, on the host's main thread and on one of 512 KiB of stack; it draws
// transparent black, and the host's ledgers balance (the fixture's teardown).
TEST_F(ProbedLoading, AKernelThatCrashesTheCompilerIsRefusedWithItsSignal) {
  ASSERT_TRUE(kNoShaderCache);
  // The thread first: it gives the host's context back as it ends, which the main thread then takes.
  for (size_t stack : {size_t(512 * 1024), size_t(0)}) {
    SCOPED_TRACE(stack);
    const Outcome o = run(kernel("Deep", "    dst = pixel4(" + sumOf(3000) + ");"), stack);
    ASSERT_TRUE(o.started) << o.error;
    EXPECT_TRUE(o.rendered) << o.error;
    ASSERT_EQ(o.notices.size(), 1u);
    EXPECT_EQ(o.notices[0],
              "Kernel Deep not compiled: the driver's compiler crashed (SIGSEGV) while compiling the vertex shader");
    EXPECT_EQ(o.log, "Deep(v)\nthe driver's compiler crashed (SIGSEGV) while compiling the vertex shader\n\n");
    EXPECT_EQ(o.image.at(1, 1)[3], 0.0f);
  }
}

// With the model on, a kernel it does not count: 246 calls of clamp each fed the last one's result, which the
// compiler substitutes into one tree within the model's 256 levels but recurses through deeper than a stack of
// 256 KiB holds. The model lets it through; the probe dies of it on its own thread of that size, and the host goes on
// on a thread no larger, where compiling it would have ended the host's process.
TEST_F(ProbedLoading, WithTheModelOnAKernelItMissesIsRefusedByTheProbe) {
  ScopedVariable modelOn("TSY_SHADER_MODEL", "on");
  const std::string file = writeFile("Clamps.pbk", testkit::findDimension("chain-clamp")->text(246));
  const Outcome o = run(file, 256 * 1024);
  ASSERT_TRUE(o.started) << o.error;
  EXPECT_TRUE(o.rendered) << o.error;
  ASSERT_EQ(o.notices.size(), 1u);
  EXPECT_EQ(o.notices[0],
            "Kernel Sweep not compiled: the driver's compiler crashed (SIGSEGV) while linking the program");
}

// Loops of two turns nested 30 deep take the compiler minutes; the probe ends them at its limit, lowered here to ten
// seconds (which its start, charged to the file, leaves room for), and the host has waited no longer than that and
// a second.
TEST_F(ProbedLoading, AKernelPastTheTimeLimitIsRefusedForItsTime) {
  ScopedVariable seconds("TSY_PROBE_SECONDS", "10");
  std::string loops = "    float r = 0.0;\n";
  for (int i = 0; i < 30; ++i)
    loops += "    for (int i" + std::to_string(i) + " = 0; i" + std::to_string(i) + " < 2; i" + std::to_string(i) +
             "++) {\n";
  loops += "    r += a;\n" + std::string(30, '}') + "\n    dst = pixel4(r);";
  const Outcome o = run(kernel("Slow", loops));
  ASSERT_TRUE(o.started) << o.error;
  ASSERT_EQ(o.notices.size(), 1u);
  EXPECT_EQ(o.notices[0],
            "Kernel Slow not compiled: the driver's compiler did not finish within 10 s while compiling the vertex "
            "shader");
  // The wait, and a moment for the rest of the load.
  EXPECT_LT(o.seconds, 10 + probe::kGraceSeconds + 0.5);
}

// Macros each twice the one before make 2^26 terms; the probe ends them at its memory cap, lowered here to 64 MB.
TEST_F(ProbedLoading, AKernelPastTheMemoryCapIsRefusedForItsMemory) {
  ScopedVariable megabytes("TSY_PROBE_MEGABYTES", "64");
  std::string macros = "\n#define A0 a\n";
  for (int i = 1; i <= 26; ++i)
    macros += "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + " + A" + std::to_string(i - 1) + ")\n";
  const Outcome o = run(kernel("Big", macros + "    dst = pixel4(A26);"));
  ASSERT_TRUE(o.started) << o.error;
  ASSERT_EQ(o.notices.size(), 1u);
  EXPECT_EQ(o.notices[0].rfind("Kernel Big not compiled: the driver's compiler took more than 64 MB while ", 0), 0u)
      << o.notices[0];
}

// A good kernel goes to the probe first and renders its pixels; loaded again under another name, by another
// instance, or after the plug-in was set up anew, its verdict is taken without asking the probe again.
TEST_F(ProbedLoading, AGoodKernelRendersThroughTheProbeWhichIsAskedOnce) {
  const std::string file = kernel("Good", "    dst = pixel4(a, a * 0.5, 0.25, 1.0);");
  const std::string copy = copyOf(file, "Copy.pbk");
  size_t askedAgain = 0;
  const Outcome o = run(file, 0, [&](EffectSession& s) {
    applyAgain(host, driver, s, copy);
    askedAgain = probe().asked();
  });
  ASSERT_TRUE(o.rendered) << o.error;
  EXPECT_TRUE(o.notices.empty()) << o.notices.front();
  EXPECT_EQ(o.log, "");
  EXPECT_EQ(o.image.at(2, 2)[0], 0.5f);
  EXPECT_EQ(o.image.at(2, 2)[1], 0.25f);
  EXPECT_EQ(o.asked, 1u);
  EXPECT_EQ(askedAgain, 1u) << "a copy of the file";
  const Outcome anew = run(copyOf(file, "Another.pbk"));
  EXPECT_TRUE(anew.rendered) << anew.error;
  EXPECT_EQ(anew.asked, 0u) << "the plug-in set up anew";
}

// Two nodes of one kernel with the same parameters are one pair: one question.
TEST_F(ProbedLoading, AGraphsRepeatedNodeIsAskedAboutOnce) {
  const std::string body =
      "dst = sampleNearest(src, outCoord()) * 0.5; float repeatedMark = " + std::to_string(++marks) + ".0;";
  const std::string g = writeGraph("Twice",
                                   "  <inputImage type=\"image4\" name=\"source\" />\n"
                                   "  <outputImage type=\"image4\" name=\"result\" />\n" +
                                       graphKernel("Half", {"src"}, body, "first") +
                                       "  <node id=\"second\" name=\"Half\" namespace=\"tessaly.tests\" "
                                       "vendor=\"Tessaly\" version=\"1\" />\n"
                                       "  <connect fromImage=\"source\" toNode=\"first\" toInput=\"src\" />\n"
                                       "  <connect fromNode=\"first\" fromOutput=\"dst\" toNode=\"second\" "
                                       "toInput=\"src\" />\n"
                                       "  <connect fromNode=\"second\" fromOutput=\"dst\" toImage=\"result\" />\n");
  const Outcome o = run(g);
  ASSERT_TRUE(o.rendered) << o.error;
  EXPECT_TRUE(o.notices.empty()) << o.notices.front();
  EXPECT_FLOAT_EQ(o.image.at(1, 1)[0], 0.125f);
  EXPECT_EQ(o.asked, 1u);
}

// Once a node has ended the driver's compiler, the graph's later nodes are refused without a probe; the nodes
// before it compiled. A node the driver only refuses leaves the others to render as they always did.
TEST_F(ProbedLoading, AfterANodeEndsTheCompilerTheGraphsLaterNodesAreNotTried) {
  auto node = [&](const std::string& id, const std::string& value) {
    return graphKernel("K" + id, {"src"},
                       "float a = sampleNearest(src, outCoord()).r; float " + id + "Mark = " + std::to_string(++marks) +
                           ".0; dst = pixel4(" + value + ");",
                       id);
  };
  auto chain = [](const std::string& a, const std::string& b, const std::string& c) {
    return "  <connect fromImage=\"source\" toNode=\"" + a + "\" toInput=\"src\" />\n  <connect fromNode=\"" + a +
           "\" fromOutput=\"dst\" toNode=\"" + b + "\" toInput=\"src\" />\n  <connect fromNode=\"" + b +
           "\" fromOutput=\"dst\" toNode=\"" + c + "\" toInput=\"src\" />\n  <connect fromNode=\"" + c +
           "\" fromOutput=\"dst\" toImage=\"result\" />\n";
  };
  const std::string images =
      "  <inputImage type=\"image4\" name=\"source\" />\n"
      "  <outputImage type=\"image4\" name=\"result\" />\n";
  const Outcome crashed = run(
      writeGraph("Crashing", images + node("a", "a") + node("b", sumOf(3000)) + node("c", "a") + chain("a", "b", "c")));
  ASSERT_TRUE(crashed.started) << crashed.error;
  ASSERT_EQ(crashed.notices.size(), 2u);
  EXPECT_EQ(crashed.notices[0],
            "Node b (kernel Kb) not compiled: the driver's compiler crashed (SIGSEGV) while "
            "compiling the vertex shader");
  EXPECT_EQ(crashed.notices[1],
            "Node c (kernel Kc) not compiled: not tried, as Node b (kernel Kb) of the same file "
            "ended the driver's compiler");
  EXPECT_EQ(crashed.asked, 2u);

  const Outcome refused = run(
      writeGraph("Refusing", images + node("d", "a") + node("e", "a + x") + node("f", "1.0") + chain("d", "e", "f")));
  ASSERT_TRUE(refused.rendered) << refused.error;
  EXPECT_EQ(refused.notices,
            (std::vector<std::string>{"e vertex shader failed to compile", "e fragment shader failed to compile"}));
  EXPECT_EQ(refused.log.rfind("e(v)\n0:", 0), 0u) << refused.log;
  EXPECT_NE(refused.log.find("error: `x' undeclared"), std::string::npos) << refused.log;
  EXPECT_NE(refused.log.find("\n\ne(f)\n0:"), std::string::npos) << refused.log;
  EXPECT_EQ(refused.image.at(1, 1)[0], 1.0f) << "the node after the refused one rendered";
  EXPECT_EQ(refused.asked, 3u);
}

// The plug-in without its probe beside it: kernels have the check alone, and they render; the error log says once
// why.
TEST_F(ProbedLoading, WithoutItsProbeThePluginSaysSoOnceAndGoesOn) {
  tsyhost::TempFolder folder("tsy-noprobe-");
  const fs::path plugin = fs::path(folder.path()) / fs::path(tsyhost::PluginLibrary::defaultPath()).filename();
  fs::copy_file(tsyhost::PluginLibrary::defaultPath(), plugin);
  tsyhost::SimHost alone;
  tsyhost::PluginDriver without(alone, plugin.string());
  ASSERT_TRUE(without.loaded()) << without.loadError();
  {
    EffectSession s(alone, without, tsyhost::Depth::Bits8);
    std::string error;
    tsyhost::Image image;
    ASSERT_TRUE(s.start(kernel("First", "    dst = pixel4(a);"), EffectSession::Choose::ByMarker,
                        flat(4, 4, 0.5f, 0.5f, 0.5f, 1.0f), error))
        << error;
    EXPECT_TRUE(s.render(0, image, error)) << error;
    EXPECT_NEAR(image.at(1, 1)[0], 0.5f, 0.01f);
    applyAgain(alone, without, s, kernel("Second", "    dst = pixel4(a);"));
    const std::string probePath = (fs::path(folder.path()) / "TessalyProbe").string();
    EXPECT_EQ(tsyhost::logEntries(tsyhost::exportErrorLog(alone, without)),
              "The shader probe (" + probePath + ") is not in use: it could not be started (" + probePath +
                  ": No such file or directory). The model of the driver's compiler is off: nothing checks "
                  "shaders.\n\n");
    s.finish();
  }
  for (const std::string& f : without.faults()) ADD_FAILURE() << f;
  EXPECT_EQ(alone.ledgerReport(), "");
}

// The probe's channel and process end with the plug-in's global data: the host holds as many descriptors as before,
// and the probe has been waited for.
TEST_F(ProbedLoading, NothingOfTheProbeOutlivesTheGlobalData) {
  const long open = openDescriptors();
  const Outcome o = run(kernel("Plain", "    dst = pixel4(a);"));
  ASSERT_TRUE(o.rendered) << o.error;
  ASSERT_GT(o.probe, 0);
  EXPECT_EQ(openDescriptors(), open);
  EXPECT_NE(kill(static_cast<pid_t>(o.probe), 0), 0) << "the probe is still there, or was not waited for";
}

}  // namespace
