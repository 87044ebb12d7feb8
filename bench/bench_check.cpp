// The shader check's own cost on text written to make it work: each shape at two sizes, its time, and the most
// memory it held while checking (counted by this program's own allocator), against the length of the text. A
// check whose cost grows faster than the text (or, once a limit stops it, at all) shows as a ratio of the two sizes'
// figures above the ratio of their lengths. Each shape is raw shader text, as the driver would be given it. The
// program runs on the allocator a host brings, as the plug-in does.
//
//   bench_check [--benchmark_filter=...]   every shape at both sizes, then the table of ratios
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "RepeatedText.h"
#include "ShaderLimits.h"

namespace {

// Bytes held, and the most held since the last reset, of every allocation this program makes.
std::atomic<int64_t> gHeld{0}, gPeak{0};

void* allocate(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const int64_t held = gHeld += static_cast<int64_t>(malloc_usable_size(p));
  for (int64_t peak = gPeak; held > peak && !gPeak.compare_exchange_weak(peak, held);) {
  }
  return p;
}

void release(void* p) {
  if (!p) return;
  gHeld -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }

namespace {

std::string num(long k) { return std::to_string(k); }

struct Shape {
  const char* name;
  long small, large;  // the two sizes
  std::string (*text)(long n);
};

const Shape kShapes[] = {
    // A macro using its parameter n times, called n times with nothing.
    {"empty-arguments", 1000, 4000,
     [](long n) { return "#define F(x)" + repeated(n, " x") + "\n" + repeated(n, "F()\n"); }},
    // A name pasted together from n letters.
    {"paste-chain", 8000, 32000, [](long n) { return "#define N b" + repeated(n - 1, " ## b") + "\nN\n"; }},
    // Pastes of two letters, n of them.
    {"pastes", 20000, 80000,
     [](long n) { return "#define P(x, y) x ## y\nvoid main() {\n" + repeated(n, "P(b, c);\n") + "}\n"; }},
    // A condition of n parentheses, and one of n unary minuses.
    {"condition-parentheses", 30000, 120000,
     [](long n) { return "#if " + repeated(n, "(") + "1" + repeated(n, ")") + "\n#endif\n"; }},
    {"condition-minuses", 30000, 120000, [](long n) { return "#if " + repeated(n, "- ") + "1\n#endif\n"; }},
    // A macro of n parameters, each used once, called 20 times.
    {"parameters", 5000, 20000,
     [](long n) {
       const std::string parameters = numbered(n, [](long k) { return (k ? ",p" : "p") + num(k); });
       return "#define F(" + parameters + ") " + numbered(n, [](long k) { return "p" + num(k) + " "; }) + "\n" +
              repeated(20, "F(" + repeated(n - 1, "a,") + "a)\n");
     }},
    // A name of 200,000 characters read n times.
    {"long-names", 33, 330,
     [](long n) {
       const std::string name = "b" + std::string(199999, 'x');
       return "void main() { float " + name + " = 1.0;\n" + repeated(n, name + " = " + name + " + 1.0;\n") + "}\n";
     }},
    // Calls of a function-like macro n deep in one another's arguments.
    {"nested-calls", 2000, 8000,
     [](long n) { return "#define F(x) x\nfloat r = " + repeated(n, "F(") + "1.0" + repeated(n, ")") + ";\n"; }},
    // Object-like macros each naming the next, n of them.
    {"macro-chain", 2000, 8000,
     [](long n) {
       return "#define A0 a\n" + numbered(n, [](long k) { return "#define A" + num(k + 1) + " A" + num(k) + "\n"; }) +
              "A" + num(n) + "\n";
     }},
    // Function-like macro names each opening arguments that never close.
    {"unclosed-calls", 2000, 8000, [](long n) { return "#define F(x) x\n" + repeated(n, "F(") + "\n"; }},
    // n backslashes on a line joined to the one before.
    {"line-joins", 10000, 40000, [](long n) { return "a \\\n" + std::string(static_cast<size_t>(n), '\\') + "\n"; }},
    // A group left out of n lines, and n lines of comments: read, and kept.
    {"group-left-out", 100000, 400000,
     [](long n) { return "#if 0\n" + repeated(n, "float x = y + z; # a b\n") + "#endif\nvoid main() {}\n"; }},
    {"comments", 100000, 400000,
     [](long n) { return repeated(n, "/* a comment */ // and another\n") + "void main() {}\n"; }},
    // Calls that pass a value back through an inout parameter, n in one statement and n nested in one another.
    {"inout-calls", 4000, 16000,
     [](long n) {
       return "uniform float a;\nvoid f(inout float x) { x += a; }\nfloat g(inout float x) { x += a; return x; }\n"
              "void main() {\nfloat r = 0.0;\n" +
              repeated(n, "f(r), ") + "f(r);\nr = " + repeated(n, "g(r) + g(") + "r" + std::string(n, ')') +
              ";\ngl_FragColor = vec4(r);\n}\n";
     }},
    // Ifs 30 deep around n variables assigned, in blocks of 1,000 (the most one scope declares): what each if assigns
    // is followed at the innermost one, and handed to the one around it as it ends.
    {"nested-if-assignments", 2000, 8000,
     [](long n) {
       std::string blocks;
       for (long from = 0; from < n; from += 1000) {
         const long to = std::min(n, from + 1000);
         std::string declared, assigned;
         for (long k = from; k < to; ++k) {
           declared += "float v" + num(k) + " = 0.0;\n";
           assigned += "v" + num(k) + " = a;\n";
         }
         blocks += "{\n" + declared + repeated(30, "if (a > 0.5) {\n") + assigned + std::string(30, '}') + "\n}\n";
       }
       return "uniform float a;\nvoid main() {\n" + blocks + "gl_FragColor = vec4(a);\n}\n";
     }},
    // Functions whose loops count by a parameter, n of them, each called with 16 constants: their bodies read again
    // for each call, as far as the text's length allows.
    {"bound-calls", 50, 200,
     [](long n) {
       const std::string functions = numbered(n, [](long k) {
         return "float f" + num(k) + "(int n) { float r = 0.0; for (int i = 0; i < n; i++) { r += a * float(i) + " +
                repeated(20, "a * b + ") + "b; } return r; }\n";
       });
       const std::string calls = numbered(n, [](long k) {
         return numbered(16, [k](long c) { return "gl_FragColor.x = f" + num(k) + "(" + num(c + 1) + ");\n"; });
       });
       return "uniform float a;\nuniform float b;\n" + functions + "void main() {\n" + calls + "}\n";
     }},
    // n functions each passing its parameter on to the one before, the first counting its loop by it, the last
    // called with 16 constants: the text read again for each level the constants reach, three at most.
    {"bound-passes", 50, 200,
     [](long n) {
       const std::string functions =
           "float f0(int n) { float r = 0.0; for (int i = 0; i < n; i++) r += a * float(i); return r; }\n" +
           numbered(n - 1, [](long k) {
             return "float f" + num(k + 1) + "(int n) { return f" + num(k) + "(n) * a; }\n";
           });
       return "uniform float a;\n" + functions + "void main() {\n" +
              numbered(16, [n](long c) { return "gl_FragColor.x = f" + num(n - 1) + "(" + num(c + 1) + ");\n"; }) +
              "}\n";
     }},
    // Calls of such a function n deep in one another's arguments, the innermost given a constant.
    {"bound-nested-calls", 2000, 8000,
     [](long n) {
       return "uniform float a;\nfloat f(int n) { float r = 0.0; for (int i = 0; i < n; i++) r += a; return r; }\n"
              "void main() {\nfloat r = " +
              repeated(n, "f(int(") + "2" + repeated(n, "))") + ";\ngl_FragColor = vec4(r);\n}\n";
     }},
    // Ordinary statements, n of them: kept at the smaller size, past the tokens' limit at the larger.
    {"statements", 2000, 8000,
     [](long n) {
       return "#define float4 vec4\nuniform float a;\nvoid main() {\nfloat4 r = float4(0.0);\n" +
              repeated(n, "r = r * 0.5 + a;\n") + "gl_FragColor = r;\n}\n";
     }},
};

struct Figures {
  double seconds = 0;
  double peak = 0;
  double bytes = 0;
};
std::map<std::string, std::map<long, Figures>> gFigures;

void checkShape(benchmark::State& state, const Shape* shape) {
  const long n = state.range(0);
  const std::string text = shape->text(n);
  ShaderLimitFinding finding;
  bool kept = false;
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = gHeld;
    gPeak = before;
    kept = checkShaderLimits(text.c_str(), finding);
    benchmark::DoNotOptimize(kept);
    peak = std::max<int64_t>(peak, gPeak - before);
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_text_byte"] = static_cast<double>(peak) / static_cast<double>(text.size());
  state.SetLabel(kept ? "kept" : describeShaderLimit(finding));
}

// The table of ratios, each shape's larger size against its smaller.
class ShapeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      const std::string& name = r.run_name.function_name;
      const auto slash = name.find('/');
      const long n = std::atol(r.run_name.args.c_str());
      Figures& f = gFigures[name.substr(slash + 1)][n];
      f.seconds = r.GetAdjustedRealTime() / 1e6;  // the runs are in microseconds
      f.peak = r.counters.at("peak_bytes").value;
      f.bytes = r.counters.at("text_bytes").value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %12s %12s %10s %10s %12s %12s %8s %8s %8s\n", "shape", "small bytes", "large bytes",
                "small ms", "large ms", "small peak", "large peak", "text x", "time x", "peak x");
    for (const auto& [name, sizes] : gFigures) {
      if (sizes.size() != 2) continue;
      const Figures& s = sizes.begin()->second;
      const Figures& l = sizes.rbegin()->second;
      std::printf("%-22s %12.0f %12.0f %10.3f %10.3f %12.0f %12.0f %8.2f %8.2f %8.2f\n", name.c_str(), s.bytes, l.bytes,
                  s.seconds * 1e3, l.seconds * 1e3, s.peak, l.peak, l.bytes / s.bytes,
                  s.seconds > 0 ? l.seconds / s.seconds : 0, s.peak > 0 ? l.peak / s.peak : 0);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (const Shape& shape : kShapes)
    benchmark::RegisterBenchmark((std::string("check/") + shape.name).c_str(), checkShape, &shape)
        ->Arg(shape.small)
        ->Arg(shape.large)
        ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ShapeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
