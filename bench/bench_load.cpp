// Loading a file: the engine's part (parse and translate), the check of the translated shaders against the limits
// of the driver's compiler, and the driver's part (compile and link), then through the plug-in in the simulated
// host a new instance on a file it has not loaded (read, parse, translate, check, probe, compile, link, slot
// assignment) whose shaders are new, the same on a copy of a file loaded before (the probe's verdicts kept), each
// also with the plug-in alone, without its shader probe, and a new instance on a file it has cached. Mesa's shader
// cache is off so that every compile is a real one. Then the probe's own start, refusing a graph file that nests
// too deep, reading a graph of many parameters, each at two lengths, and the check of shaders near its limits: the
// largest it keeps of a long one, and a deep one refused at its first line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AEGL_CGL.h"
#include "BaselineStages.h"
#include "BenchFiles.h"
#include "EngineCall.h"
#include "GLBaseline.h"
#include "GLHeaders.h"
#include "PluginFrame.h"
#include "RatioReporter.h"
#include "RepeatedText.h"
#include "ShaderLimits.h"
#include "ShaderProbe.h"
#include "pbGraphReader.h"

namespace {

using bench::PluginFrame;

void parseAndTranslate(benchmark::State& state, const std::string& path) {
  tsyhost::SimHost host;
  bench::EngineCall engine(host);
  const std::string text = bench::readText(path);
  for (auto _ : state) benchmark::DoNotOptimize(bench::translateText(text, bench::isGraphFile(path)));
}

void checkShaders(benchmark::State& state, const std::vector<bench::Shaders>& shaders) {
  int64_t bytes = 0;
  for (const bench::Shaders& s : shaders) bytes += static_cast<int64_t>(s.vertex.size() + s.fragment.size());
  for (auto _ : state) {
    for (const bench::Shaders& s : shaders) {
      ShaderLimitFinding finding;
      benchmark::DoNotOptimize(checkShaderLimits(s.vertex.c_str(), finding));
      benchmark::DoNotOptimize(checkShaderLimits(s.fragment.c_str(), finding));
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void checkFile(benchmark::State& state, const std::string& path) {
  const std::vector<bench::Shaders> shaders = bench::translateAlone(bench::readText(path), bench::isGraphFile(path));
  checkShaders(state, shaders);
}

// A kernel of one statement repeated: the largest the check keeps (its tokens at the limit; each statement starts
// its chain of values anew at a sine), or one expression that is too deep on its first line.
void checkNearTheLimits(benchmark::State& state, bool deep) {
  const std::string body = deep ? repeated(100000, "- ") : repeated(7200, "r = sin(r) * 0.5 + a;\n");
  const std::string text =
      "<languageVersion : 1.0;> kernel Long <namespace : \"t\"; vendor : \"t\"; version : 1;>\n"
      "{ input image4 src; output pixel4 dst;\nvoid evaluatePixel() {\n"
      "float a = sampleNearest(src, outCoord()).r; float r = " +
      std::string(deep ? body + "a" : "0.0") + ";\n" + (deep ? "" : body) + "dst = pixel4(r); } }\n";
  const std::vector<bench::Shaders> shaders = bench::translateAlone(text, false);
  ShaderLimitFinding finding;
  if (checkShaderLimits(shaders.at(0).fragment.c_str(), finding) == deep)
    return state.SkipWithError(deep ? "the deep kernel was kept" : "the long kernel was refused");
  checkShaders(state, shaders);
}

void compileAndLink(benchmark::State& state, const std::string& path) {
  const std::vector<bench::Shaders> shaders = bench::translateAlone(bench::readText(path), bench::isGraphFile(path));
  _CGLContextObject* context = nullptr;
  CreateCGL(&context);
  if (!context) return state.SkipWithError("no OpenGL context");
  {
    SetCGLContext use(context);
    for (auto _ : state) {
      for (const bench::Shaders& s : shaders) {
        GLuint program = 0;
        if (!bench::linkProgram(s.vertex, s.fragment, program)) return state.SkipWithError("a program did not link");
        glDeleteProgram(program);
      }
    }
  }
  DeleteCGL(context);
}

// Another instance of the effect on the layer, its file named by the layer's marker: sequence set-up and
// set-down, as when the user applies the effect again.
PF_Err applyAgain(PluginFrame& frame, const std::string& path) {
  std::u16string marker(path.begin(), path.end());
  frame.host().project().addMarker(*frame.session().layer(), 0, marker);
  tsyhost::PluginDriver::Instance instance;
  instance.effectRef = frame.session().instance().effectRef;
  PF_Err err = frame.driver().sequenceSetup(instance);
  if (!err) err = frame.driver().sequenceSetdown(instance);
  return err;
}

// Which copy of a file each new instance loads: one of new shaders, or the file again under a new name.
using CopyOf = std::string (*)(const std::string&);

// New instances on copies of the file, through the plug-in with its probe or without it.
void newInstances(benchmark::State& state, const std::string& path, CopyOf copy, bool withProbe) {
  PluginFrame frame(path, 256, 256, tsyhost::Depth::Bits8,
                    withProbe ? tsyhost::PluginLibrary::defaultPath() : bench::pluginWithoutProbe());
  if (!frame.error().empty()) return state.SkipWithError(frame.error().c_str());
  for (auto _ : state) {
    state.PauseTiming();
    const std::string file = copy(path);
    state.ResumeTiming();
    if (applyAgain(frame, file)) return state.SkipWithError("sequence set-up failed");
  }
}

// A probe started, made ready and asked about one small pair of its own, then ended: what a load pays when the
// probe was not started before it.
void probeStart(benchmark::State& state) {
  const std::string program =
      (std::filesystem::path(tsyhost::PluginLibrary::defaultPath()).parent_path() / "TessalyProbe").string();
  int pairs = 0;
  for (auto _ : state) {
    probe::ShaderProbe p(program);
    p.start();
    const std::string fragment = "void main() { gl_FragColor = vec4(" + std::to_string(++pairs) + ".0); }\n";
    double spent = 0;
    if (p.ask("void main() { gl_Position = ftransform(); }\n", fragment.c_str(), 20, spent).kind !=
        ProbeVerdict::Compile)
      return state.SkipWithError("the probe refused a small pair");
  }
}

void cacheHit(benchmark::State& state, const std::string& path) {
  PluginFrame frame(path, 256, 256, tsyhost::Depth::Bits8);
  if (!frame.error().empty()) return state.SkipWithError(frame.error().c_str());
  for (auto _ : state)
    if (applyAgain(frame, path)) return state.SkipWithError("sequence set-up failed");
}

// A graph file that nests elements far past the reader's limit, hidden behind a processing instruction: refused
// before TinyXML reads it, in time that grows with the length of the text.
void refuseDeepNesting(benchmark::State& state) {
  tsyhost::SimHost host;
  bench::EngineCall engine(host);
  std::string text = "<?pi >";
  for (int64_t i = 0; i < state.range(0); ++i) text += "<a>";
  for (auto _ : state) {
    pbGraphInfo graph;
    if (GenerateGraphInfoFromMemory(text.c_str(), graph) != 1) return state.SkipWithError("the file was read");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// A graph of n parameters whose one node's evaluateParameters names each of them in a statement of its own: read
// in time that grows with n (times its logarithm), not with n squared.
void readManyParameters(benchmark::State& state) {
  tsyhost::SimHost host;
  bench::EngineCall engine(host);
  std::string parameters, statements;
  for (int64_t i = 0; i < state.range(0); ++i) {
    const std::string name = "p" + std::to_string(i);
    parameters += "<parameter name=\"" + name + "\" type=\"float\"/>\n";
    statements += "scale::k = " + name + ";\n";
  }
  const std::string text = "<graph name=\"Many\" languageVersion=\"1\">\n" + parameters +
                           "<node id=\"scale\" name=\"Scale\" namespace=\"t\" vendor=\"t\" version=\"1\">"
                           "<evaluateParameters><![CDATA[void evaluateParameters() {\n" +
                           statements + "}]]></evaluateParameters></node></graph>\n";
  for (auto _ : state) {
    pbGraphInfo graph;
    if (GenerateGraphInfoFromMemory(text.c_str(), graph) != 0) return state.SkipWithError("the file was refused");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void registerCases() {
  std::vector<std::string> files;
  for (const char* name : {"twirl.pbk", "color-matrix.pbk", "box-blur.pbk", "levels.pbk", "blend-blur.pbg"})
    files.push_back(bench::exampleFile(name));
  files.push_back(bench::chainGraphFile(8));
  for (const std::string& path : files) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    benchmark::RegisterBenchmark(("translate/" + name).c_str(), parseAndTranslate, path)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("check/" + name).c_str(), checkFile, path)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("compile/" + name).c_str(), compileAndLink, path)->Unit(benchmark::kMicrosecond);
    for (bool probe : {true, false}) {
      const std::string who = probe ? "probe/" : "noprobe/";
      benchmark::RegisterBenchmark((who + "firstload/" + name).c_str(), newInstances, path, bench::freshShaders, probe)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark((who + "reload/" + name).c_str(), newInstances, path, bench::freshCopy, probe)
          ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("cachehit/" + name).c_str(), cacheHit, path)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("probestart", probeStart)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("refuse/nesting", refuseDeepNesting)
      ->Arg(11000)
      ->Arg(110000)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("read/parameters", readManyParameters)
      ->Arg(1000)
      ->Arg(10000)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("check/longest kept", checkNearTheLimits, false)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("check/too deep", checkNearTheLimits, true)->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  registerCases();
  return bench::runWithMedians(argc, argv);
}
