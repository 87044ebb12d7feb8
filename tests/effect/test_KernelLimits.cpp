// Kernels at the limits of the shader check, through the plug-in, on a host thread with a 512 KiB stack (what a
// secondary thread gets on macOS). For each limit, the largest kernel of its construct that the check lets
// through compiles, links and renders there: a limit set where the driver cannot take it would end the test in
// the driver's compiler. One step more is refused before the driver sees it, with a message naming the kernel
// (or node), the limit and what was found, and the host's ledgers balance.
#include <EGL/egl.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "PBKParser.h"
#include "PluginReport.h"
#include "RepeatedText.h"
#include "SessionFixture.h"
#include "ShaderLimits.h"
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

std::string num(long n) { return std::to_string(n); }

// A kernel file with these declarations and functions, whose evaluatePixel reads a from the input into r, runs
// `body` and writes r.
std::string kernel(const std::string& globals, const std::string& functions, const std::string& body) {
  return "<languageVersion : 1.0;>\nkernel Limits\n<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; version : "
         "1;>\n"
         "{\ninput image4 src;\noutput pixel4 dst;\n" +
         globals + functions +
         "void evaluatePixel()\n{\nfloat a = sampleNearest(src, outCoord()).r;\nfloat r = 0.0;\n" + body +
         "dst = pixel4(r, r, r, 1.0);\n}\n}\n";
}

std::string body(const std::string& text) { return kernel("", "", text); }

const std::string kHalf = "float f(float x) { return x * 0.5; }\n";

// A graph of one node whose evaluateParameters sets the node's kernel parameter.
std::string graph(const std::string& parameters, const std::string& evaluateParameters) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<graph name=\"Limits\" languageVersion=\"1.0\">\n"
         "<metadata name=\"namespace\" value=\"tessaly.tests\"/>\n<metadata name=\"vendor\" value=\"Tessaly\"/>\n"
         "<metadata name=\"version\" type=\"int\" value=\"1\"/>\n" +
         parameters +
         "<inputImage type=\"image4\" name=\"source\"/>\n<outputImage type=\"image4\" name=\"result\"/>\n"
         "<kernel><![CDATA[<languageVersion : 1.0;>\nkernel Amount\n"
         "<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; version : 1;>\n{\ninput image4 src;\n"
         "output pixel4 dst;\nparameter float amount;\nvoid evaluatePixel() { dst = sampleNearest(src, outCoord()) * "
         "amount; }\n}\n]]></kernel>\n"
         "<node id=\"scale\" name=\"Amount\" namespace=\"tessaly.tests\" vendor=\"Tessaly\" version=\"1\">\n"
         "<evaluateParameters><![CDATA[\nvoid evaluateParameters()\n{\n" +
         evaluateParameters +
         "}\n]]></evaluateParameters>\n</node>\n"
         "<connect fromImage=\"source\" toNode=\"scale\" toInput=\"src\"/>\n"
         "<connect fromNode=\"scale\" fromOutput=\"dst\" toImage=\"result\"/>\n</graph>\n";
}

struct Construct {
  const char* name;
  ShaderLimit limit;
  long most;  // a count past the limit, where the search for the largest one kept begins
  std::function<std::string(long)> text;
  bool graph = false;
};

const Construct kConstructs[] = {
    {"sum", ShaderLimit::ExpressionDepth, 1000,
     [](long n) { return body("float s = a" + repeated(n, " + a") + ";\nr = s;\n"); }},
    {"locals_each_assigned_once", ShaderLimit::ExpressionDepth, 1000,
     [](long n) {
       return body("float v0 = a;\n" +
                   numbered(n, [](long k) { return "float v" + num(k + 1) + " = v" + num(k) + " * 0.5 + a;\n"; }) +
                   "r = v" + num(n) + ";\n");
     }},
    {"call_results", ShaderLimit::ExpressionDepth, 1000,
     [](long n) { return kernel("", kHalf, repeated(n, "r = f(r + a);\n")); }},
    {"unrolled_loops_around_a_call", ShaderLimit::ExpressionDepth, 20,
     [](long n) {
       return kernel("", kHalf, numbered(n, [](long k) {
                                  return "for (int i" + num(k) + " = 0; i" + num(k) + " < 2; i" + num(k) + "++)\n";
                                }) + "r = f(r + a);\n");
     }},
    {"nested_calls", ShaderLimit::ExpressionDepth, 1000,
     [](long n) { return kernel("", kHalf, "r = " + repeated(n, "f(") + "a" + repeated(n, ")") + ";\n"); }},
    {"parentheses", ShaderLimit::Parentheses, 1000,
     [](long n) { return body("float s = " + repeated(n, "(") + "a" + repeated(n, ")") + ";\nr = s;\n"); }},
    {"nested_ifs", ShaderLimit::StatementNesting, 1000,
     [](long n) { return body(repeated(n, "if (a > 0.0)\n") + "r += a;\n"); }},
    {"else_ifs", ShaderLimit::StatementNesting, 1000,
     [](long n) {
       return body(numbered(n, [](long k) {
         return std::string(k ? "else " : "") + "if (a < 0.00" + num(k % 9 + 1) + ") r = " + num(k) + ".0;\n";
       }));
     }},
    {"structures", ShaderLimit::StructureNesting, 1000,
     [](long n) {
       const std::string path = repeated(n, ".x");
       return kernel("struct S0 { float x; };\n" +
                         numbered(n - 1, [](long k) { return "struct S" + num(k + 1) + " { S" + num(k) + " x; };\n"; }),
                     "", "S" + num(n - 1) + " s;\ns" + path + " = a;\nr = s" + path + ";\n");
     }},
    {"array", ShaderLimit::ArrayElements, 10000,
     [](long n) { return body("float b[" + num(n) + "];\nb[int(a)] = a;\nr = b[int(a * 2.0)];\n"); }},
    {"array_sized_by_its_index", ShaderLimit::ArrayIndex, 10000,
     [](long n) { return kernel("float g[];\n", "", "g[" + num(n) + "] = a;\nr = g[3];\n"); }},
    {"locals_in_one_scope", ShaderLimit::Variables, 5000,
     [](long n) {
       return body(numbered(n, [](long k) { return "float v" + num(k) + " = a * " + num(k) + ".5;\n"; }) +
                   numbered(n, [](long k) { return "r += v" + num(k) + ";\n"; }));
     }},
    {"uniforms", ShaderLimit::Uniforms, 1000,
     [](long n) {
       return kernel(numbered(n, [](long k) { return "uniform float u" + num(k) + ";\n"; }), "",
                     numbered(n, [](long k) { return "r += u" + num(k) + ";\n"; }));
     }},
    {"functions", ShaderLimit::Functions, 3000,
     [](long n) {
       return kernel(
           "", numbered(n, [](long k) { return "float f" + num(k) + "(float x) { return x * " + num(k) + ".5; }\n"; }),
           numbered(n, [](long k) { return "r += f" + num(k) + "(a);\n"; }));
     }},
    {"call_chain", ShaderLimit::CallDepth, 1000,
     [](long n) {
       return kernel("",
                     "float f0(float x) { return x * 0.5; }\n" +
                         numbered(n - 1,
                                  [](long k) {
                                    return "float f" + num(k + 1) + "(float x) { return f" + num(k) + "(x) * 0.5; }\n";
                                  }),
                     "r = f" + num(n - 1) + "(a);\n");
     }},
    {"call_fanout", ShaderLimit::InlinedTokens, 40,
     [](long n) {
       return kernel("",
                     "float f0(float x) { return x * 0.5; }\n" + numbered(n,
                                                                          [](long k) {
                                                                            const std::string callee = "f" + num(k);
                                                                            return "float f" + num(k + 1) +
                                                                                   "(float x) { return " + callee +
                                                                                   "(x) + " + callee + "(x * 0.5); }\n";
                                                                          }),
                     "r = f" + num(n) + "(a);\n");
     }},
    {"statements", ShaderLimit::Tokens, 30000, [](long n) { return body(repeated(n, "r = r * 0.5 + a;\n")); }},
    {"ifs_one_after_another", ShaderLimit::Branches, 5000,
     [](long n) { return body(repeated(n, "if (a > 0.5) r += 1.0;\n")); }},
    {"texture_reads", ShaderLimit::Samples, 2000,
     [](long n) {
       return body(numbered(
           n, [](long k) { return "r += sampleLinear(src, outCoord() + float2(" + num(k) + ".5, 0.0)).r;\n"; }));
     }},
    {"macro_calls_in_arguments", ShaderLimit::MacroNesting, 1000,
     [](long n) {
       return kernel("#define F(x) (x)\n", "", "r = " + repeated(n, "F(") + "a" + repeated(n, ")") + ";\n");
     }},
    // A condition the driver's preprocessor reads, made of macros each twice the last.
    {"macro_expansion", ShaderLimit::MacroExpansion, 40,
     [](long n) {
       return kernel(
           "#define R0 1\n" +
               numbered(n, [](long k) { return "#define R" + num(k + 1) + " R" + num(k) + " + R" + num(k) + "\n"; }) +
               "#if R" + num(n) + " > 0\n#endif\n",
           "", "r = a;\n");
     }},
    {"graph_evaluate_parameters", ShaderLimit::ExpressionDepth, 1000,
     [](long n) {
       return graph(
           "<parameter type=\"float\" name=\"p\"><metadata name=\"defaultValue\" type=\"float\" value=\"0.001\"/>"
           "</parameter>\n",
           "scale::amount = p" + repeated(n, " + p") + ";\n");
     },
     true},
};

void PrintTo(const Construct& c, std::ostream* os) { *os << c.name; }

class LimitsSession : public SessionFixture {
 protected:
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = folder.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Whether the check lets every shader of the file through, translated as the plug-in does.
  bool kept(const std::string& text, bool isGraph) {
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
    for (const auto& s : shaders) {
      ShaderLimitFinding f;
      if (!checkShaderLimits(s.first.c_str(), f) || !checkShaderLimits(s.second.c_str(), f)) return false;
    }
    return true;
  }

  // The largest count the check keeps, found by halving; 0 when even 1 is refused.
  long largestKept(const Construct& c) {
    long low = 0, high = c.most;  // low is kept, high is not
    EXPECT_FALSE(kept(c.text(high), c.graph)) << c.name << " at " << high;
    while (high - low > 1) {
      const long mid = low + (high - low) / 2;
      (mid == 0 || kept(c.text(mid), c.graph) ? low : high) = mid;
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
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    auto entry = [](void* w) -> void* {
      (*static_cast<std::function<void()>*>(w))();
      return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attributes, entry, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return o;
  }

  tsyhost::TempFolder folder{"tsy-limits-"};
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

class KernelLimits : public LimitsSession, public ::testing::WithParamInterface<Construct> {};

TEST_P(KernelLimits, TheLargestKeptCompilesOnASmallStackAndOneMoreIsRefused) {
  ASSERT_TRUE(kNoShaderCache);
  const Construct& c = GetParam();
  const long n = largestKept(c);
  ASSERT_GT(n, 0) << "the construct is refused even at 1";
  ShaderLimitFinding finding;
  {
    // The step past the largest kept passes this construct's limit, not another's.
    PF_InData in = host.makeInData();
    aeLibInit call(PF_Cmd_SEQUENCE_SETUP, 1, &in);
    const std::string text = c.text(n + 1);
    aeString vertex, fragment;
    if (c.graph) {
      pbGraphInfo g;
      ASSERT_EQ(GenerateGraphInfoFromMemory(text.c_str(), g), 0);
      pbgNode2glsl(g, 0, vertex, fragment, 18);
    } else {
      pbKernelInfo k;
      PBKParser parser(aeString(text.c_str()), k);
      parser.parse();
      pbk2glsl(k, vertex, fragment, 18);
    }
    if (checkShaderLimits(vertex.c_str(), finding)) {
      EXPECT_FALSE(checkShaderLimits(fragment.c_str(), finding));
    }
    EXPECT_EQ(static_cast<int>(finding.limit), static_cast<int>(c.limit)) << describeShaderLimit(finding);
  }
  const std::string suffix = c.graph ? ".pbg" : ".pbk";
  const Outcome under = run(file(std::string("kept") + suffix, c.text(n)), 512 * 1024);
  EXPECT_TRUE(under.started) << under.error;
  EXPECT_TRUE(under.rendered) << under.error;
  EXPECT_TRUE(under.notices.empty()) << c.name << " at " << n << ": " << under.notices.front();

  const Outcome over = run(file(std::string("refused") + suffix, c.text(n + 1)), 512 * 1024);
  EXPECT_TRUE(over.started) << over.error;
  ASSERT_EQ(over.notices.size(), 1u);
  const std::string& notice = over.notices.front();
  const std::string who = c.graph ? "Node scale (kernel Amount)" : "Kernel Limits";
  EXPECT_EQ(notice.rfind(who + " not compiled: past a limit of the shader compiler; ", 0), 0u) << notice;
  EXPECT_NE(notice.find(describeShaderLimit(finding)), std::string::npos) << notice;
}

INSTANTIATE_TEST_SUITE_P(EachLimit, KernelLimits, ::testing::ValuesIn(kConstructs),
                         [](const ::testing::TestParamInfo<Construct>& info) { return std::string(info.param.name); });

}  // namespace
