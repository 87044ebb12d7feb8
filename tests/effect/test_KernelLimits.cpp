// Kernels at the limits of the shader check, through the plug-in, on a host thread with a 512 KiB stack (what a
// secondary thread gets on macOS). For each limit, the largest kernel that the check lets through, of a dimension
// the compiler sweep measured the driver along, compiles, links and renders there: a limit set where the driver
// cannot take it would end the test in the driver's compiler (or the shader probe's, which takes it first). One step
// more is refused before the driver sees it, with a message naming the kernel (or node), the limit and what was found,
// and the host's ledgers balance.
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "NodeImpl.h"
#include "OnStack.h"
#include "PBKParser.h"
#include "PluginReport.h"
#include "RepeatedText.h"
#include "ScopedVariable.h"
#include "SessionFixture.h"
#include "ShaderLimits.h"
#include "SweepKernels.h"
#include "TempFolder.h"
#include "aeLibInit.h"
#include "pb2glsl.h"
#include "pbGraphInfo.h"
#include "pbGraphReader.h"

namespace {

using tsyhost::EffectSession;

// Every compile a real one: a shader compiled once would come from Mesa's cache, its cost hidden. Set before the
// driver is first loaded.
const bool kNoShaderCache = setenv("MESA_SHADER_CACHE_DISABLE", "true", 1) == 0;

// The limits the plug-in holds shaders to in a context of the driver: the table's, with the driver's own maximum of
// the values passed between the shaders.
const ShaderLimitValues& limitsOfTheDriver() {
  static const ShaderLimitValues limits = [] {
    TestEGLContext context;  // released when it goes
    ShaderLimitValues l = kShaderLimits;
    if (context.valid() && context.makeCurrent()) l = shaderLimitsOfContext();
    return l;
  }();
  return limits;
}

// The kernels the compiler sweep measured the driver with, each taken to the largest its limit keeps.
struct Construct {
  const char* dimension;  // of the sweep
  ShaderLimit limit;
  long most;  // a count past the limit, where the search for the largest one kept begins

  const testkit::SweepDimension& sweep() const { return *testkit::findDimension(dimension); }
};

const Construct kConstructs[] = {
    {"sum", ShaderLimit::ExpressionDepth, 1000},
    {"locals", ShaderLimit::ExpressionDepth, 1000},
    {"call-results", ShaderLimit::ExpressionDepth, 1000},
    // A loop adds nothing to the depth of what its turns make: the largest value a turn may make, made in each of
    // 32 turns of an unrolled loop afresh. Carried from the turn before, its chain of values grows with the turns.
    {"fresh-call-per-turn", ShaderLimit::ExpressionDepth, 1000},
    {"carried-call-per-turn", ShaderLimit::ValueChain, 1000},
    {"fresh-constructor-per-turn", ShaderLimit::ExpressionDepth, 1000},
    {"carried-constructor-per-turn", ShaderLimit::ValueChain, 1000},
    {"fresh-add-per-turn", ShaderLimit::ExpressionDepth, 1000},
    {"carried-add-per-turn", ShaderLimit::ValueChain, 1000},
    // Values made one from another through a variable assigned again and again, then compared: a chain of
    // operations, in a kernel's statements, as vectors, and carried through the turns of an unrolled loop.
    {"statements-compared", ShaderLimit::ValueChain, 2000},
    {"chain-vector", ShaderLimit::ValueChain, 2000},
    {"chain-loop", ShaderLimit::ValueChain, 150},
    // Unrolled, loops repeat what they hold.
    {"loops-around-a-call", ShaderLimit::Budget, 20},
    {"nested-while-loops", ShaderLimit::InlinedTokens, 5},
    {"prototype-chain", ShaderLimit::ExpressionDepth, 100},
    // A value passed back through an inout parameter, call after call: substituted as a call's result is.
    {"inout-calls", ShaderLimit::ExpressionDepth, 1000},
    {"nested-calls", ShaderLimit::ExpressionDepth, 1000},
    {"graph-sum", ShaderLimit::ExpressionDepth, 1000},
    {"parens", ShaderLimit::Parentheses, 1000},
    {"ifs", ShaderLimit::StatementNesting, 1000},
    {"else-if", ShaderLimit::StatementNesting, 1000},
    {"struct-nesting", ShaderLimit::StructureNesting, 1000},
    {"local-array", ShaderLimit::ArrayElements, 10000},
    {"array-sized-by-index", ShaderLimit::ArrayIndex, 10000},
    {"independent-locals", ShaderLimit::Variables, 5000},
    {"uniforms", ShaderLimit::Uniforms, 1000},
    {"functions", ShaderLimit::Functions, 3000},
    {"call-chain", ShaderLimit::CallDepth, 1000},
    {"call-fanout", ShaderLimit::InlinedTokens, 40},
    {"statements", ShaderLimit::Tokens, 30000},
    {"if-sequence", ShaderLimit::Branches, 5000},
    {"kept-loops", ShaderLimit::KeptLoops, 40},
    {"texture-samples", ShaderLimit::Samples, 2000},
    {"constant-matrix-columns", ShaderLimit::ConstantReads, 40},
    {"constant-matrix-elements", ShaderLimit::ConstantReads, 40},
    {"constant-matrix-calls", ShaderLimit::ConstantReads, 40},
    {"macro-nesting", ShaderLimit::MacroNesting, 1000},
    {"macro-condition", ShaderLimit::MacroExpansion, 40},
    {"macro-empty-arguments", ShaderLimit::MacroExpansion, 2000},
    {"macro-chain", ShaderLimit::MacroExpansion, 5000},
    {"macro-paste", ShaderLimit::TokenLength, 5000},
    {"name-length", ShaderLimit::TokenLength, 5000},
    {"macro-characters", ShaderLimit::PreprocessorCharacters, 10000},
    {"macro-parameters", ShaderLimit::MacroParameters, 1000},
    {"condition-nesting", ShaderLimit::ConditionNesting, 1000},
    {"dependents", ShaderLimit::Varyings, 1000},
    {"matrix-uniforms", ShaderLimit::Budget, 1000},
    // Work a token stands for: products of matrices, sines of vectors; and the memory of the ifs before such work.
    {"matrix-products", ShaderLimit::Budget, 1000},
    {"vector-sines", ShaderLimit::Budget, 1000},
    {"ifs-then-products", ShaderLimit::Budget, 1000},
    {"graph-nodes", ShaderLimit::Budget, 20},
};

void PrintTo(const Construct& c, std::ostream* os) { *os << c.dimension; }

class LimitsSession : public SessionFixture {
 protected:
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = folder.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Whether the check lets every shader of the file through, translated and checked as the plug-in does, the
  // budget spent node by node; if not, the first limit passed.
  bool kept(const std::string& text, bool isGraph, ShaderLimitFinding& finding) {
    PF_InData in = host.makeInData();
    aeLibInit call(PF_Cmd_SEQUENCE_SETUP, 1, &in);
    std::vector<std::pair<aeString, aeString>> shaders;
    if (isGraph) {
      pbGraphInfo g;
      if (GenerateGraphInfoFromMemory(text.c_str(), g) != 0) return false;
      for (size_t i = 0; i < g.nodes.size(); ++i) {
        shaders.emplace_back();
        pbgNode2glsl(g, static_cast<int>(i), shaders.back().first, shaders.back().second, 18);
      }
    } else {
      pbKernelInfo k;
      PBKParser parser(aeString(text.c_str()), k);
      parser.parse();
      shaders.emplace_back();
      pbk2glsl(k, shaders.back().first, shaders.back().second, 18);
    }
    const ShaderLimitValues& limits = limitsOfTheDriver();
    ShaderBudget budget;
    for (const auto& s : shaders) {
      ShaderCounts vertex, fragment;
      if (!checkShaderLimits(s.first.c_str(), finding, limits, &vertex) ||
          !checkShaderLimits(s.second.c_str(), finding, limits, &fragment) ||
          !budget.spend(kernelCost(shaderCost(vertex), shaderCost(fragment)), finding, limits))
        return false;
    }
    return true;
  }

  // The largest count the check keeps, found by halving; 0 when even 1 is refused.
  long largestKept(const testkit::SweepDimension& d, long most) {
    ShaderLimitFinding finding;
    long low = 0, high = most;  // low is kept, high is not
    EXPECT_FALSE(kept(d.text(high), d.graph, finding)) << d.name << " at " << high;
    while (high - low > 1) {
      const long mid = low + (high - low) / 2;
      (mid == 0 || kept(d.text(mid), d.graph, finding) ? low : high) = mid;
    }
    return low;
  }

  struct Outcome {
    bool started = false, rendered = false;
    std::string error;
    std::vector<std::string> notices;
    tsyhost::Image image;
  };

  // The file applied to a layer and rendered once, every command on a thread with a stack of `bytes`.
  Outcome run(const std::string& file, size_t bytes,
              const tsyhost::Image& layer = flat(8, 8, 0.5f, 0.25f, 0.125f, 1.0f),
              tsyhost::Depth depth = tsyhost::Depth::Bits8) {
    Outcome o;
    const size_t shown = host.infoPanel().draws().size();
    std::function<void()> work = [&] {
      EffectSession& s = session(depth);
      o.started = s.start(file, EffectSession::Choose::ByMarker, layer, o.error);
      o.rendered = o.started && s.render(0, o.image, o.error);
      s.finish();
      o.notices = tsyhost::errorNotices(host.infoPanel(), shown);
      // The host's context goes with the thread: left current on it, the driver could never free it.
      eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    };
    EXPECT_TRUE(runOnStack(bytes, work));
    return o;
  }

  // The kernel refused for its chain of values, in evaluatePixel at a line from `first` to `last`, before the driver
  // sees it on that thread.
  void expectChainRefused(const std::string& text, int first, int last) {
    ShaderLimitFinding finding;
    ASSERT_FALSE(kept(text, false, finding));
    EXPECT_EQ(static_cast<int>(finding.limit), static_cast<int>(ShaderLimit::ValueChain))
        << describeShaderLimit(finding);
    EXPECT_EQ(finding.function, "evaluatePixel");
    const Outcome refused = run(file("refused.pbk", text), 256 * 1024);
    ASSERT_EQ(refused.notices.size(), 1u);
    const std::string& notice = refused.notices.front();
    EXPECT_NE(notice.find(describeShaderLimit(finding)), std::string::npos) << notice;
    const size_t at = notice.find("; line ");
    ASSERT_NE(at, std::string::npos) << notice;
    const int line = std::atoi(notice.c_str() + at + 7);
    EXPECT_GE(line, first) << notice;
    EXPECT_LE(line, last) << notice;
  }

  // A kernel file the check keeps, rendered at 32 bits on a stack of `bytes` with no notice.
  Outcome keptAndRendered(const std::string& what, const std::string& name, const std::string& text,
                          const tsyhost::Image& layer, size_t bytes = 512 * 1024) {
    ShaderLimitFinding finding;
    EXPECT_TRUE(kept(text, false, finding)) << what << ": " << describeShaderLimit(finding);
    const Outcome o = run(file(name, text), bytes, layer, tsyhost::Depth::Float32);
    EXPECT_TRUE(o.rendered) << what << ": " << o.error;
    EXPECT_TRUE(o.notices.empty()) << what << ": " << (o.notices.empty() ? "" : o.notices.front());
    return o;
  }

  tsyhost::TempFolder folder{"tsy-limits-"};
  // These kernels test the check's limits and the driver's stack: the shader probe still takes each first, with a
  // time limit no load here reaches, so that only its crash or its memory could refuse one. The time the heaviest
  // take is a measurement's (README): 11 s alone here, over three minutes under the sanitizers on a busy machine.
  ScopedVariable timeOutOfReach{"TSY_PROBE_SECONDS", "600"};
};

// What real kernels write stays well inside the limits: a 9x9 convolution written out as one sum of 81 weighted
// reads (161 operators) renders on the small stack, every term in it.
TEST_F(LimitsSession, ANineByNineConvolutionWrittenAsOneSumRenders) {
  ASSERT_TRUE(kNoShaderCache);
  auto weight = [](int i, int j) { return ((j + 4) * 9 + (i + 4) + 1) / 3321.0; };  // 1/3321 .. 81/3321, sum 1
  std::string sum;
  for (int j = -4; j <= 4; ++j) {
    for (int i = -4; i <= 4; ++i) {
      char term[128];
      std::snprintf(term, sizeof term, "%ssampleNearest(src, outCoord() + float2(%d.0, %d.0)) * %.9f",
                    sum.empty() ? "" : "\n    + ", i, j, weight(i, j));
      sum += term;
    }
  }
  tsyhost::Image ramp;
  ramp.width = ramp.height = 24;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ramp.rgba.insert(ramp.rgba.end(), {x / 32.0f, y / 32.0f, 0.5f, 1.0f});

  const std::string text =
      "<languageVersion : 1.0;>\nkernel Convolution\n<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; "
      "version : 1;>\n{\ninput image4 src;\noutput pixel4 dst;\nvoid evaluatePixel()\n{\n  dst = " +
      sum + ";\n}\n}\n";
  const Outcome o = run(file("convolution.pbk", text), 512 * 1024, ramp, tsyhost::Depth::Float32);
  ASSERT_TRUE(o.rendered) << o.error;
  EXPECT_TRUE(o.notices.empty()) << o.notices.front();
  ASSERT_EQ(o.image.width, 24);
  for (int y = 4; y < 20; ++y) {
    for (int x = 4; x < 20; ++x) {
      double red = 0, green = 0;
      for (int j = -4; j <= 4; ++j) {
        for (int i = -4; i <= 4; ++i) {
          red += weight(i, j) * (x + i) / 32.0;
          green += weight(i, j) * (y + j) / 32.0;
        }
      }
      const float* p = o.image.at(x, y);
      EXPECT_NEAR(p[0], red, 1e-5) << x << "," << y;
      EXPECT_NEAR(p[1], green, 1e-5) << x << "," << y;
      EXPECT_NEAR(p[2], 0.5, 1e-5) << x << "," << y;
      EXPECT_NEAR(p[3], 1.0, 1e-5) << x << "," << y;
    }
  }
}

// Kernels as users write them, which the check once refused: blurs and filters that keep their sample and weight in
// variables declared before their loops, an ambient occlusion that adds up fresh values each turn, sphere tracing
// that breaks out of its loop, and 2-D filters whose loop over the rows the driver keeps as a loop around the
// unrolled loop over the columns (a 25x25 Gaussian, a 32x32 box blur, 32 calls of a function that sums a row of 32).
// Each renders on the small stack; on a flat layer every filter gives the layer back.
TEST_F(LimitsSession, OrdinaryKernelsRenderOnASmallStack) {
  ASSERT_TRUE(kNoShaderCache);
  // Every kernel of the folder, in the order of their names.
  std::vector<std::filesystem::path> paths;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(TSY_SOURCE_DIR) / "tests/effect/data/ordinary"))
    if (entry.path().extension() == ".pbk") paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  ASSERT_GE(paths.size(), 10u);
  const tsyhost::Image layer = flat(72, 56, 0.6f, 0.4f, 0.2f, 1.0f);
  for (const std::filesystem::path& path : paths) {
    const std::string name = path.stem().string();
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << name;
    ShaderLimitFinding finding;
    EXPECT_TRUE(kept(text, false, finding)) << name << ": " << describeShaderLimit(finding);
    const Outcome o = run(file(name + ".pbk", text), 512 * 1024, layer, tsyhost::Depth::Float32);
    ASSERT_TRUE(o.rendered) << name << ": " << o.error;
    EXPECT_TRUE(o.notices.empty()) << name << ": " << o.notices.front();
    if (name == "sphere-tracing") continue;  // it draws a scene over the layer
    // Away from the edges, where transparent black comes in.
    for (int y = 26; y < 30; ++y)
      for (int x = 33; x < 39; ++x)
        for (int c = 0; c < 4; ++c)
          EXPECT_NEAR(o.image.at(x, y)[c], layer.at(x, y)[c], 2e-3) << name << " " << x << "," << y << " " << c;
  }
}

// The texts that once passed the check and then broke the host or held it for minutes are refused before the
// driver sees them: each would end this process or hold it far longer than a test.
TEST_F(LimitsSession, KernelsTheDriverCannotTakeAreRefusedBeforeItSeesThem) {
  ASSERT_TRUE(kNoShaderCache);
  auto reads = [](int n) {
    return numbered(
        n, [](long k) { return "r += sampleLinear(src, outCoord() + float2(" + std::to_string(k) + ".5, 0.0)).r;\n"; });
  };
  const std::string head =
      "<languageVersion : 1.0;>\nkernel Case\n<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; "
      "version : 1;>\n{\ninput image4 src;\noutput pixel4 dst;\n";
  auto kernel = [&](const std::string& declarations, const std::string& body) {
    return head + declarations +
           "void evaluatePixel()\n{\nfloat a = sampleNearest(src, outCoord()).r;\nfloat r = 0.0;\n" + body +
           "dst = float4(r, r, r, 1.0);\n}\n}\n";
  };
  // Three loops of 32 turns inside one another, their counters indexing an array: bounds in variables, on the left,
  // and counters moved by i = i + 1.
  std::string loops = "float w[32];\nfor (int t = 0; t < 32; t++) w[t] = a * float(t);\n";
  for (const char* i : {"i", "j", "k"})
    loops += "int n" + std::string(i) + " = 32;\nfor (int " + i + " = 0; n" + i + " > " + i + "; " + i + " = " + i +
             " + 1) {\n";
  loops += "r += w[i] * w[j] * w[k];\n}\n}\n}\n";
  struct Case {
    const char* what;
    std::string text;
    ShaderLimit limit;
  } cases[] = {
      // Unrolled, r is added to 32,768 times one after another: the chain of values passes its limit first.
      {"three nested loops of 32 turns", kernel("", loops), ShaderLimit::ValueChain},
      // Some 60 s: each read of a constant matrix at an index the driver cannot fold is a copy of it.
      {"a constant float4x4 read 40 times at a parameter's index",
       kernel("parameter int k;\n", "float4x4 m = float4x4(1.0);\nfloat4 v = float4(a);\n" +
                                          repeated(40, "v += m[k];\n") + "r += v.x;\n"),
       ShaderLimit::ConstantReads},
      // Over 60 s: loops the driver keeps, each reading a copy of its own.
      {"20 loops bounded by a parameter, each reading a constant float4x4 at its counter",
       kernel("parameter int k;\n", "float4x4 m = float4x4(1.0);\nfloat4 v = float4(a);\n" +
                                          repeated(20, "for (int i = 0; i < k; i++) v += m[i];\n") + "r += v.x;\n"),
       ShaderLimit::ConstantReads},
      // After each if, the sum is a select between what it was and what the if made: 1,024 ifs then its abs, a
      // chain of some 2,048 operations, crash the driver on a thread of 256 KiB.
      {"1,024 ifs one after another adding to one sum, then its abs",
       kernel("", numbered(1024, [](long k) { return "if (a > 0." + std::to_string(k + 1) + ") r += 1.0;\n"; }) +
                      "r = abs(r);\n"),
       ShaderLimit::ValueChain},
      // Each within its own limit; together past the budget.
      {"250 float4x4 parameters read once, and 400 linear reads",
       kernel(numbered(250, [](long k) { return "parameter float4x4 m" + std::to_string(k) + ";\n"; }),
              "float4 v = float4(a);\n" +
                  numbered(250, [](long k) { return "v = m" + std::to_string(k) + " * v;\n"; }) + reads(400) +
                  "r += v.x;\n"),
       ShaderLimit::Budget},
  };
  for (const Case& c : cases) {
    ShaderLimitFinding finding;
    ASSERT_FALSE(kept(c.text, false, finding)) << c.what;
    EXPECT_EQ(static_cast<int>(finding.limit), static_cast<int>(c.limit))
        << c.what << ": " << describeShaderLimit(finding);
    const Outcome o = run(file("case.pbk", c.text), 512 * 1024);
    EXPECT_TRUE(o.started) << o.error;
    ASSERT_EQ(o.notices.size(), 1u) << c.what;
    EXPECT_NE(o.notices.front().find(describeShaderLimit(finding)), std::string::npos) << o.notices.front();
  }
}

// Half as many ifs adding to one sum, then its abs, are kept and render on the probe's small stack.
TEST_F(LimitsSession, IfsAddingToOneSumWithinTheChainRender) {
  ASSERT_TRUE(kNoShaderCache);
  const std::string text =
      "<languageVersion : 1.0;>\nkernel Ifs\n<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; version : 1;>\n"
      "{\ninput image4 src;\noutput pixel4 dst;\nvoid evaluatePixel()\n{\nfloat a = sampleNearest(src, outCoord()).r;\n"
      "float r = 0.0;\n" +
      numbered(500, [](long k) { return "if (a > 0." + std::to_string(k + 1) + ") r += 1.0;\n"; }) +
      "r = abs(r) / 500.0;\ndst = float4(r, r, r, 1.0);\n}\n}\n";
  keptAndRendered("500 ifs", "ifs.pbk", text, flat(2, 2, 0.6f, 0.4f, 0.2f, 1.0f), 256 * 1024);
}

// A loop of 32 turns that the driver unrolls, each turn 150 statements that read what the one before made: carried
// from turn to turn, the chain of values grows past what the driver follows on a small stack and the kernel is
// refused at the statement that carries it; made afresh each turn, the same statements are kept and render.
TEST_F(LimitsSession, AChainCarriedThroughUnrolledTurnsIsRefusedAndAFreshOneKept) {
  ASSERT_TRUE(kNoShaderCache);
  const testkit::SweepDimension& carried = *testkit::findDimension("chain-loop");
  const testkit::SweepDimension& fresh = *testkit::findDimension("fresh-loop");
  // Named at a line of the loop's statements (the kernel's lines 15 to 164).
  expectChainRefused(carried.text(150), 15, 164);
  keptAndRendered("made afresh", "fresh.pbk", fresh.text(150), flat(2, 2, 0.6f, 0.4f, 0.2f, 1.0f), 256 * 1024);
}

// The same chain carried through 32 rows, each after a loop of texture reads: where the rows stay a loop (around 32
// reads a row), the driver follows no chain back past the value a row carries into the next, and the check counts
// the chain over the 6 rows the loop's reads count, so 20 statements a row are kept and render on the probe's small
// stack; around 8 reads a row, 24 rows hold the reads the driver could make if it unrolled them (four of its
// instructions a read: the read, the two steps that scale its coordinates and the sum), the check counts them, and
// refuses 22 statements a row where they carry the chain.
TEST_F(LimitsSession, AChainAcrossRowsTheDriverKeepsIsKeptAndAcrossUnrolledRowsRefused) {
  ASSERT_TRUE(kNoShaderCache);
  keptAndRendered("kept rows", "kept-rows.pbk", testkit::findDimension("chain-kept-rows")->text(20),
                  flat(2, 2, 0.6f, 0.4f, 0.2f, 1.0f), 256 * 1024);
  // Named at a line of the statements that carry the chain (the kernel's lines 19 to 40).
  expectChainRefused(testkit::findDimension("chain-rows")->text(22), 19, 40);
}

// Matrices read at an index the driver cannot fold, in the forms it compiles quickly however many reads: a matrix
// that is no constant (a parameter, its copy, one made of outCoord()), a float4 or an array assigned element by
// element, the turns of an unrolled loop reading one copy, a loop's counter. The check keeps them, and they render.
TEST_F(LimitsSession, MatricesReadAtIndicesTheDriverTakesQuicklyRender) {
  ASSERT_TRUE(kNoShaderCache);
  auto kernel = [](const std::string& body) {
    return "<languageVersion : 1.0;>\nkernel Reads\n<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; "
           "version : 1;>\n{\ninput image4 src;\noutput pixel4 dst;\nparameter int k <minValue : 0; maxValue : 3; "
           "defaultValue : 3;>;\nparameter float4x4 pm;\nvoid evaluatePixel()\n{\nfloat4 r = float4(0.0);\n" +
           body + "dst = r;\n}\n}\n";
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a copy of a parameter", kernel("float4x4 m = pm;\n" + repeated(40, "r += m[k];\n"))},
      {"a parameter, column and component", kernel(repeated(40, "r.x += pm[k][2];\n"))},
      {"a matrix made of outCoord()", kernel("float4x4 m = float4x4(outCoord().x);\n" + repeated(40, "r += m[k];\n"))},
      {"a float4", kernel("float4 c = float4(1.0, 2.0, 3.0, 4.0);\n" + repeated(40, "r.x += c[k];\n"))},
      {"an array assigned element by element",
       kernel("float4 w[4];\nw[0] = float4(1.0);\nw[1] = float4(2.0);\nw[2] = float4(3.0);\nw[3] = float4(4.0);\n" +
              repeated(40, "r += w[k];\n"))},
      {"32 unrolled turns", kernel("float4x4 m = float4x4(1.0);\nfor (int i = 0; i < 32; i++) r += m[k];\n")},
      {"unrolled loops' counters",
       kernel("float4x4 m = float4x4(1.0);\n" + repeated(40, "for (int i = 0; i < 4; i++) r += m[i];\n"))},
      {"a loop bounded by a parameter", kernel("float4x4 m = float4x4(1.0);\nfor (int i = 0; i < k; i++) r += m[i];\n")},
  };
  const tsyhost::Image layer = flat(2, 2, 0.6f, 0.4f, 0.2f, 1.0f);
  for (const auto& c : cases) keptAndRendered(c.what, "reads.pbk", c.text, layer);
}

// Loops inside one another that the driver keeps as loops cost it no more than one turn each, however many turns
// they take: three bounded by a parameter, or of more turns than the driver unrolls. The check keeps them, and
// every turn runs.
TEST_F(LimitsSession, NestedLoopsTheDriverKeepsAsLoopsRender) {
  ASSERT_TRUE(kNoShaderCache);
  auto kernel = [](const std::string& bound, const std::string& parameters) {
    std::string open, close;
    for (const char* i : {"i", "j", "k"}) {
      open += "for (int " + std::string(i) + " = 0; " + i + " < " + bound + "; " + i + "++) {\n";
      close += "}\n";
    }
    return "<languageVersion : 1.0;>\nkernel Loops\n<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; "
           "version : 1;>\n{\ninput image4 src;\noutput pixel4 dst;\n" +
           parameters + "void evaluatePixel()\n{\nfloat4 c = sampleNearest(src, outCoord());\nfloat r = 0.0;\n" +
           open + "r += 1.0;\n" + close + "dst = float4(c.rgb, r / float(" + bound + " * " + bound + " * " +
           bound + "));\n}\n}\n";
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"bounded by a parameter", kernel("n", "parameter int n <minValue : 0; maxValue : 64; defaultValue : 5;>;\n")},
      // The driver's code runs some 65,000 turns of loops at most: 33 turns three deep run whole.
      {"of 33 turns", kernel("33", "")},
  };
  const tsyhost::Image layer = flat(2, 2, 0.6f, 0.4f, 0.2f, 1.0f);
  for (const auto& c : cases) {
    const Outcome o = keptAndRendered(c.what, "loops.pbk", c.text, layer);
    if (!o.rendered) continue;
    for (int c4 = 0; c4 < 4; ++c4) EXPECT_NEAR(o.image.at(1, 1)[c4], layer.at(1, 1)[c4], 1e-6) << c.what << " " << c4;
  }
}

class KernelLimits : public LimitsSession, public ::testing::WithParamInterface<Construct> {};

TEST_P(KernelLimits, TheLargestKeptCompilesOnASmallStackAndOneMoreIsRefused) {
  ASSERT_TRUE(kNoShaderCache);
  const testkit::SweepDimension& d = GetParam().sweep();
  const long n = largestKept(d, GetParam().most);
  ASSERT_GT(n, 0) << "the construct is refused even at 1";
  // The step past the largest kept passes this construct's limit, not another's.
  ShaderLimitFinding finding;
  ASSERT_FALSE(kept(d.text(n + 1), d.graph, finding));
  EXPECT_EQ(static_cast<int>(finding.limit), static_cast<int>(GetParam().limit)) << describeShaderLimit(finding);

  const std::string suffix = d.graph ? ".pbg" : ".pbk";
  const Outcome under = run(file("kept" + suffix, d.text(n)), 512 * 1024);
  EXPECT_TRUE(under.started) << under.error;
  EXPECT_TRUE(under.rendered) << under.error;
  EXPECT_TRUE(under.notices.empty()) << d.name << " at " << n << ": " << under.notices.front();
  if (finding.limit == ShaderLimit::ValueChain) {
    // The shader probe compiles on a thread of 256 KiB: a chain the check keeps must compile there too.
    const Outcome small = run(file("kept" + suffix, d.text(n)), 256 * 1024);
    EXPECT_TRUE(small.rendered) << d.name << " at " << n << " on 256 KiB: " << small.error;
  }

  const Outcome over = run(file("refused" + suffix, d.text(n + 1)), 512 * 1024);
  EXPECT_TRUE(over.started) << over.error;
  ASSERT_EQ(over.notices.size(), 1u);
  const std::string& notice = over.notices.front();
  // The node refused: the graph of nodes in a row is refused at its last, which passes the budget of them all.
  const std::string who = d.name == std::string("graph-nodes") ? "Node n" + std::to_string(n) + " (kernel Sweep)"
                          : d.graph                            ? "Node k (kernel Amount)"
                                                               : "Kernel Sweep";
  EXPECT_EQ(notice.rfind(who + " not compiled: past a limit of the shader compiler; ", 0), 0u) << notice;
  EXPECT_NE(notice.find(describeShaderLimit(finding)), std::string::npos) << notice;
  // The kernel's own lines and functions, never the translator's; a value too deep, where it is made.
  EXPECT_EQ(notice.find("in main"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("line 0"), std::string::npos) << notice;
  if (finding.limit == ShaderLimit::ExpressionDepth || finding.limit == ShaderLimit::ValueChain) {
    EXPECT_NE(notice.find("; line "), std::string::npos) << notice;
    if (!d.graph) {
      EXPECT_NE(notice.find(", in "), std::string::npos) << notice;
    }
  }
}

// Test names hold letters, digits and underscores only.
std::string testName(const ::testing::TestParamInfo<Construct>& info) {
  std::string name = info.param.dimension;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EachLimit, KernelLimits, ::testing::ValuesIn(kConstructs), testName);

}  // namespace
