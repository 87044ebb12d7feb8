// The measures of the shader check, one limit at a time: what each construct counts, how macros, substituted
// values, inlined calls and unrolled loops change it, where a finding points, and that the check itself never
// recurses on what it reads. The real limits are proven safe against the driver in tests/effect.
#include <gtest/gtest.h>

#include <string>

#include "MeasuredLimits.h"
#include "OnStack.h"
#include "RepeatedText.h"
#include "ShaderLimits.h"

namespace {

// A shader around `body`, with names to read: uniforms a, b, v (a vec4) and arr (4 floats), and f, which returns
// twice its argument (one level over it, the deepest expression outside the body).
std::string shader(const std::string& body, const std::string& before = "") {
  return "uniform float a;\nuniform float b;\nuniform vec4 v;\nuniform float arr[4];\n"
         "float f(float x) { return x * 2.0; }\n" +
         before + "void main()\n{\nfloat r = 0.0;\n" + body + "\n}\n";
}

struct Row {
  const char* what;
  std::string text;
  int64_t expected;
};

void expectMeasures(ShaderLimit limit, const std::vector<Row>& rows) {
  for (const Row& r : rows) EXPECT_EQ(measured(limit, r.text), r.expected) << r.what << "\n" << r.text;
}

TEST(ShaderLimits, AnExpressionIsAsDeepAsTheCompilersTree) {
  // f returns x * 2.0: its call brings that one level over its argument's depth.
  expectMeasures(ShaderLimit::ExpressionDepth,
                 {
                     {"a leaf", shader("float s = a;"), 1},  // f's own x * 2.0
                     {"one operator", shader("float s = a + b;"), 1},
                     {"a chain: each operator one level over the last", shader("float s = a + b + a + b;"), 3},
                     {"precedence nests the product", shader("float s = a + b * a;"), 2},
                     {"parentheses add no level", shader("float s = ((((a + b))));"), 1},
                     {"unary operators", shader("float s = - - - a;"), 3},
                     {"built-in calls and constructors", shader("float s = sin(cos(float(a)));"), 3},
                     {"selections", shader("float s = v.xy.x;"), 2},
                     {"an index", shader("float s = arr[1] + arr[int(a)];"), 3},
                     {"a ternary", shader("float s = a > b ? a : b;"), 2},
                     {"an assignment", shader("r = a + b;"), 2},
                     {"a call brings its returned value's depth", shader("float s = f(a + b);"), 2},
                     {"nested calls", shader("float s = f(f(f(a)));"), 3},
          {"a call as deep as what the function returns",
           shader("float s = h(h(a));", "float h(float x) { return x * 2.0 + 1.0 - x; }\n"), 6},
          {"the function's expressions over its arguments",
           shader("float s = k(a * b);", "float k(float x) { float y = x * 2.0 + x * 3.0 + x; return 1.0; }\n"), 4},
                 });
}

TEST(ShaderLimits, AValueAssignedOnceCarriesItsDepthIntoWhatReadsIt) {
  expectMeasures(
      ShaderLimit::ExpressionDepth,
      {
          {"a chain of locals each assigned once",
           shader("float v0 = a;\n" + numbered(10,
                                               [](long k) {
                                                 return "float v" + std::to_string(k + 1) + " = v" + std::to_string(k) +
                                                        " * 0.5 + a;\n";
                                               })),
           20},
          {"a variable assigned again keeps no depth", shader("float s = a;\n" + repeated(10, "s = s * 0.5 + a;\n")),
           3},
          {"a copy passes the depth on", shader("float s = a * b + a;\nfloat t;\nt = s;\nfloat u = t + a;"), 3},
          {"so does an assignment to a variable declared without a value",
           shader("float t;\nt = a * b + a;\nfloat u = t * b + a;"), 4},
          {"a call's result is substituted even into a variable assigned before",
           shader(repeated(10, "r = f(r + a);\n")), 21},
          // smooth: 2; sample: 2 + 2; smooth, assigned again: 2 + 4, and the assignment 7.
          {"a name that later GLSL makes a qualifier is a name here",
           shader("float smooth = a * b + a;\nfloat sample = smooth * b + a;\nsmooth = sample * b + a;"), 7},
          {"a copy of a variable assigned again passes nothing on",
           shader("float w = a;\n" + repeated(10, "w = w * 0.5 + a; r = w;\n")), 3},
      });
}

TEST(ShaderLimits, AnUnrolledLoopRepeatsWhatItsTurnAdds) {
  expectMeasures(ShaderLimit::ExpressionDepth,
                 {
                     {"four turns", shader("for (int i = 0; i < 4; i++) r = f(r + a);"), 8},
                     {"turns counted down, by steps", shader("for (int i = 8; i > 0; i -= 2) r = f(r + a);"), 8},
                     {"two loops inside one another",
                      shader("for (int i = 0; i <= 3; ++i)\nfor (int j = 0; j < 3; j++)\n"
                             "r = f(r + a);"),
                      24},
                     {"more turns than the compiler unrolls", shader("for (int i = 0; i < 33; i++) r = f(r + a);"), 3},
                     {"turns that cannot be counted", shader("for (int i = 0; i < int(a); i++) r = f(r + a);"), 3},
                     {"a while loop", shader("int i = 0;\nwhile (i < 4) { r = f(r + a); i++; }"), 3},
                 });
}

TEST(ShaderLimits, MacrosAreMeasuredAsTheyExpand) {
  expectMeasures(
      ShaderLimit::ExpressionDepth,
      {
          {"an object-like macro", shader("float s = A + A;", "#define A a + b + a\n"), 5},
          {"a function-like macro", shader("float s = T(T(a));", "#define T(x) (x + x + x)\n"), 4},
          {"a macro named in its own expansion expands once", shader("float s = a;", "#define a a + b\n"), 1},
          {"arguments on the following lines", shader("float s = T(a +\nb +\na);", "#define T(x) x + b\n"), 3},
          {"a group left out", shader("#if 0\nfloat s = a + a + a + a + a;\n#endif"), 1},
          {"a group taken", shader("#if 2 > 1 && defined(T)\nfloat s = a + a + a + a + a;\n#endif", "#define T\n"), 4},
          {"an #elif after a group left out",
           shader("#if 0\nfloat s = a;\n#elif 0 + 0 + 0 + 0 + 0 + 0 + 1\nfloat s = a + a + a + a + a;\n#endif"), 4},
          {"#else of a taken group",
           shader("#ifdef T\nfloat s = a;\n#else\nfloat s = a + a + a + a + a;\n#endif", "#define T\n"), 1},
          {"every group of a chain the driver decides",
           shader("#ifdef GL_ARB_texture_rectangle\nfloat s = a + a + a + a + a;\n#else\nfloat s = a;\n#endif"), 4},
          {"a condition on what the driver defines",
           shader("#if GL_ARB_texture_rectangle > 1 || defined(__ANYTHING)\nfloat s = a + a + a + a + a;\n#endif"), 4},
          {"a name undefined again", shader("#undef A\nfloat s = A;", "#define A a + a + a + a + a\n"), 1},
          {"pasted names", shader("float s = C(a, rr) + C(b, rr);", "#define C(x, y) x ## y\nfloat arr;\nfloat brr;\n"),
           1},
      });
  expectMeasures(ShaderLimit::MacroNesting,
                 {
                     {"no function-like macro", shader("float s = a;"), 0},
                     {"calls in arguments", shader("float s = T(T(T(a)));", "#define T(x) (x)\n"), 3},
                     {"calls side by side", shader("float s = T(a) + T(b) + T(a);", "#define T(x) (x)\n"), 1},
                 });
  // The preprocessor's steps, over the same text with a instead of the calls: the 6 more tokens it reads; the
  // outer call's name scanned and looked up (2) and its arguments walked (6); its text's 5 tokens; for each of its
  // 3 uses of x, the argument copied (4) and walked: the inner call's name scanned and looked up (2), its arguments
  // walked (3), its text's 5 tokens, its argument copied and scanned for each of 3 uses (3 * 2), the 5 tokens it
  // made scanned again; then the outer call's 17 tokens scanned again, less the a they stand for.
  const std::string define = "#define T(x) x + x + x\n";
  EXPECT_EQ(measured(ShaderLimit::MacroExpansion, shader("float s = T(T(a));", define)) -
                measured(ShaderLimit::MacroExpansion, shader("float s = a;", define)),
            6 + 2 + 6 + 5 + 3 * (4 + 2 + 3 + 5 + 3 * 2 + 5) + 17 - 1);
}

TEST(ShaderLimits, StatementsAndStructuresNest) {
  expectMeasures(
      ShaderLimit::StatementNesting,
      {
          {"none", shader("r = a;"), 0},
          {"blocks", shader("{ { { r = a; } } }"), 3},
          {"an if and its block", shader("if (a > b) { r = a; }"), 2},
          {"an else if chain",
           shader("if (a > 1.0) r = 1.0; else if (a > 2.0) r = 2.0; else if (a > 3.0) r = 3.0; else r = 4.0;"), 3},
          {"loops", shader("for (int i = 0; i < 40; i++) while (r < a) do r += 1.0; while (r < b);"), 3},
          {"an inlined call adds the callee's nesting where it is made",
           shader("if (a > b) { r = g(a); }",
                  "float g(float x) { if (x > 1.0) { if (x > 2.0) return x; } return 0.0; }\n"),
           5},
      });
  expectMeasures(
      ShaderLimit::StructureNesting,
      {
          {"one structure", shader("S0 s; r = s.x;", "struct S0 { float x; };\n"), 1},
          {"members of structure types",
           shader("S2 s; r = s.x.x.x;", "struct S0 { float x; };\nstruct S1 { S0 x; };\nstruct S2 { S1 x; };\n"), 3},
          {"definitions inside definitions",
           shader("r = a;", "struct A { struct B { struct C { float x; } c; } b; } t;\n"), 3},
      });
}

TEST(ShaderLimits, ArraysAndStructuresCountTheirComponents) {
  // The shader's own uniform arr holds 4.
  expectMeasures(
      ShaderLimit::ArrayElements,
      {
          {"the uniform array alone", shader("r = a;"), 4},
          {"a local array of vectors", shader("vec4 c[10]; r = c[1].x;"), 44},
          {"a size from constants", shader("const int N = 3;\nconst int M = N * 4 + 1;\nfloat c[M + N]; r = c[0];"),
           20},
          {"a size from a macro and a conversion", shader("float c[int(S * 2.5)]; r = c[0];", "#define S 4\n"), 14},
          {"a structure", shader("S s[2]; r = s[1].c[0].x;", "struct S { vec3 c[5]; float w; };\n"), 36},
          {"arrays of the functions called, once per call",
           shader("r = g(a) + g(b);", "float g(float x) { float t[100]; t[0] = x; return t[0]; }\n"), 204},
          {"arrays of a loop the compiler unrolls, once per turn",
           shader("for (int i = 0; i < 3; i++) { float t[100]; t[i] = a; r += t[i]; }"), 304},
      });
  expectMeasures(ShaderLimit::ArrayIndex,
                 {{"a constant index sizes an array", shader("float c[]; c[1000] = a; r = c[3];"), 1001}});
  ShaderLimitFinding f;
  EXPECT_FALSE(checkShaderLimits(shader("float c[int(a)]; r = c[0];").c_str(), f));
  EXPECT_EQ(f.limit, ShaderLimit::ArraySize);
}

TEST(ShaderLimits, ScopesFunctionsCallsAndBranchesAreCounted) {
  expectMeasures(
      ShaderLimit::Variables,
      {
          {"the top level", shader("r = a;", "float g0, g1;\n"), 6},
          {"a function's parameters share the scope of its body",
           shader("r = a;",
                  "float g(float p, float q, float x, float y) { float z = x; { float w = y; float u = z; } "
                  "return z; }\n"),
           5},
          {"one block", shader(numbered(10, [](long k) { return "float t" + std::to_string(k) + " = a;\n"; })), 11},
      });
  expectMeasures(ShaderLimit::Uniforms,
                 {
                     {"read once each", shader("r = a + b + a + b;"), 2},
                     {"declared but not read", shader("r = 1.0;"), 0},
                     {"read in a function", shader("r = v.x;", "float g() { return arr[0] + a; }\n"), 3},
                 });
  expectMeasures(ShaderLimit::Functions, {{"definitions, not declarations",
                                           shader("r = a;", "float g(float x);\nfloat h() { return 1.0; }\n"), 3}});
  expectMeasures(
      ShaderLimit::CallDepth,
      {
          {"main calling f", shader("r = f(a);"), 2},
          {"a chain",
           shader("r = h(a);", "float g(float x) { return f(x); }\nfloat h(float x) { return g(x) + f(x); }\n"), 4},
          {"recursion adds nothing more", shader("r = g(a);", "float g(float x);\nfloat g(float x) { return g(x); }\n"),
           2},
      });
  expectMeasures(ShaderLimit::Samples, {
                                           {"none", shader("r = a;"), 0},
                                           {"reads, those of the functions called and of unrolled loops",
                                            shader("for (int i = 0; i < 4; i++) r += texture2D(s, vec2(a)).r + g(b);",
                                                   "uniform sampler2D s;\nfloat g(float x) { return textureCube(c, "
                                                   "vec3(x)).r + texture2D(s, vec2(x)).g; }\n"
                                                   "uniform samplerCube c;\n"),
                                            12},
                                       });
  expectMeasures(
      ShaderLimit::Branches,
      {
          {"ifs and loops", shader("if (a > b) r = a; else if (a < b) r = b;\nwhile (r < 1.0) r += a;"), 3},
          {"a loop the compiler unrolls counts its body once per turn",
           shader("for (int i = 0; i < 8; i++) { if (r > a) r -= b; }"), 9},
          {"calls bring their branches",
           shader("r = g(a) + g(b) + g(r);", "float g(float x) { if (x > 1.0) return x; return 0.0; }\n"), 3},
      });
}

TEST(ShaderLimits, TokensAreCountedAfterMacrosAndWithCallsInlined) {
  const int64_t base = measured(ShaderLimit::Tokens, shader("r = a;"));
  EXPECT_EQ(measured(ShaderLimit::Tokens, shader("r = a + b;")), base + 2);
  EXPECT_EQ(measured(ShaderLimit::Tokens, shader("r = P;", "#define P a + b + a\n")), base + 4);
  // Each call adds the call and a copy of f: the same number of tokens each time, more than the call's 5.
  auto inlined = [](const std::string& body) { return measured(ShaderLimit::InlinedTokens, shader(body)); };
  const int64_t one = inlined("r = f(a);"), two = inlined("r = f(a) + f(a);"),
                three = inlined("r = f(a) + f(a) + f(a);");
  EXPECT_EQ(three - two, two - one);
  EXPECT_GT(two - one, 5);
  // An unrolled loop's body counts once per turn; a loop the compiler keeps counts it once.
  auto turns = [&](int n) { return inlined("for (int i = 0; i < " + std::to_string(n) + "; i++) r += f(a);"); };
  EXPECT_EQ(turns(8) - turns(4), 2 * (turns(4) - turns(2)));
  EXPECT_GT(turns(4), turns(2));
  EXPECT_EQ(turns(40), turns(1));
}

TEST(ShaderLimits, AFindingPointsAtItsLineAndFunction) {
  struct Case {
    std::string text;
    ShaderLimit limit;
    uint32_t line;
    const char* function;
  } cases[] = {
      {"void main()\n{\n  float r = 1.0" + repeated(300, " + 1.0") + ";\n}\n", ShaderLimit::ExpressionDepth, 3, "main"},
      {"float g()\n{\n  float t[3000];\n  return t[0];\n}\nvoid main() {}\n", ShaderLimit::ArrayElements, 3, "g"},
      {"float t[10000];\nvoid main() {}\n", ShaderLimit::ArrayElements, 1, ""},
      // Lines are those of the shader's '\n': a lone '\r' ends a statement's line for the driver, not a line here.
      {"void main()\r\n{\r\n  float q = 0.0;\r  float r = 1.0" + repeated(300, " + 1.0") + ";\r\n}\r\n",
       ShaderLimit::ExpressionDepth, 3, "main"},
      {"#define T(x) x\nvoid main()\n{\n  float r = " + repeated(70, "T(") + "1.0" + repeated(70, ")") + ";\n}\n",
       ShaderLimit::MacroNesting, 4, "main"},
      {"void main()\n{\n" + repeated(70, "if (true)\n") + "  gl_FragColor = vec4(1.0);\n}\n",
       ShaderLimit::StatementNesting, 67, "main"},
      {numbered(70,
                [](long k) {
                  return "float f" + std::to_string(k) + "() { return " +
                         (k ? "f" + std::to_string(k - 1) + "()" : "1.0") + "; }\n";
                }) +
           "void main() {}\n",
       ShaderLimit::CallDepth, 65, "f64"},
  };
  for (const Case& c : cases) {
    ShaderLimitFinding f;
    EXPECT_FALSE(checkShaderLimits(c.text.c_str(), f)) << c.text;
    EXPECT_EQ(f.limit, c.limit) << c.text;
    EXPECT_EQ(f.line, c.line) << c.text;
    EXPECT_EQ(f.function, c.function) << c.text;
  }
}

TEST(ShaderLimits, EachFindingSaysWhatWasFoundAndTheLimit) {
  struct Case {
    ShaderLimit limit;
    int64_t found;
    const char* text;
    const char* function = "main";
  } cases[] = {
      {ShaderLimit::Tokens, 100001, "more than 100000 tokens once macros are expanded"},
      {ShaderLimit::MacroExpansion, 250001,
       "more than 250000 steps of the preprocessor (tokens it reads, makes, scans and pastes)"},
      {ShaderLimit::MacroNesting, 65, "macro calls nested more than 64 deep in macro arguments"},
      {ShaderLimit::ExpressionDepth, 257, "an expression more than 256 levels deep"},
      {ShaderLimit::Parentheses, 257, "parentheses nested more than 256 deep"},
      {ShaderLimit::StatementNesting, 70, "statements nested 70 deep with the functions it calls (the limit is 64)"},
      {ShaderLimit::StructureNesting, 65, "structures nested more than 64 deep"},
      {ShaderLimit::ArrayElements, 3000,
       "arrays of 3000 components with those of the functions it calls (the limit is 2048)"},
      {ShaderLimit::ArrayElements, 3000, "arrays of 3000 components (the limit is 2048)", ""},
      {ShaderLimit::ArraySize, 0, "an array whose size is no constant that can be worked out"},
      {ShaderLimit::ArrayIndex, 5001, "an array index of 5000 (arrays hold at most 2048 elements)"},
      {ShaderLimit::Variables, 1025, "more than 1024 variables declared in one scope"},
      {ShaderLimit::Uniforms, 257, "more than 256 uniforms read"},
      {ShaderLimit::Functions, 1025, "more than 1024 functions"},
      {ShaderLimit::CallDepth, 70, "calls nested 70 functions deep (the limit is 64)"},
      {ShaderLimit::InlinedTokens, 123456,
       "123456 tokens once the functions it calls are inlined (the limit is 100000)"},
      {ShaderLimit::Branches, 2000,
       "2000 ifs and loops with the functions it calls and its loops unrolled (the limit is 1024)"},
      {ShaderLimit::Samples, 1500,
       "1500 texture reads with the functions it calls and its loops unrolled (the limit is 512)"},
  };
  for (const Case& c : cases) {
    ShaderLimitFinding f;
    f.limit = c.limit;
    f.found = c.found;
    f.allowed = kShaderLimits.of(c.limit);
    f.function = c.function;
    EXPECT_EQ(describeShaderLimit(f), c.text);
  }
}

TEST(ShaderLimits, TheCheckDoesNotRecurseOnWhatItReads) {
  // Far more levels than a small stack could hold a frame for, each on a line of its own so that the reading
  // meets the limit before the tokens the preprocessor may read run out.
  const int n = 100000;
  struct Case {
    std::string text;
    ShaderLimit limit;
    bool kept = false;
  } cases[] = {
      {"void main() { float r = " + repeated(n, "(\n") + "1.0" + std::string(n, ')') + "; }", ShaderLimit::Parentheses},
      {"void main() { float r = " + repeated(n, "-\n") + "1.0; }", ShaderLimit::ExpressionDepth},
      {"void main() { float r = " + repeated(n, "f(\n") + "1.0" + repeated(n, ")") + "; }",
       ShaderLimit::ExpressionDepth},
      {"void main() {" + repeated(n, "{\n") + std::string(n, '}') + "}", ShaderLimit::StatementNesting},
      {repeated(n / 2, "#if 1\n") + "void main() {}\n" + repeated(n / 2, "#endif\n"), ShaderLimit::Tokens, true},
      {repeated(n, "struct S {\n"), ShaderLimit::StructureNesting},
      {"void main() { float r; " + repeated(n, "r =\n") + "1.0; }", ShaderLimit::ExpressionDepth},
      {"void main() { float r = 1.0" + repeated(n, " > 0.0 ? 1.0 : 0.0\n") + "; }", ShaderLimit::ExpressionDepth},
      // Each call copies the arguments of those it holds, and those copies count against the preprocessor's
      // budget; so do the lines it reads and what macros make.
      {"#define T(x) x\nvoid main() { float r = " + repeated(n, "T(\n") + "1.0" + repeated(n, ")") + "; }",
       ShaderLimit::MacroExpansion},
      {"#define T(x) x x x x x x x x x x\n#define U(x) T(T(T(T(T(T(x))))))\nvoid main() { U(a) }",
       ShaderLimit::MacroExpansion},
      {"void main() { float r = " + std::string(3 * n, '(') + "1.0" + std::string(3 * n, ')') + "; }",
       ShaderLimit::MacroExpansion},
  };
  for (const Case& c : cases) {
    // A check that recursed on what it reads would overflow this stack.
    EXPECT_TRUE(runOnStack(128 * 1024, [&] {
      ShaderLimitFinding f;
      EXPECT_EQ(checkShaderLimits(c.text.c_str(), f), c.kept) << c.text.substr(0, 80);
      if (!c.kept) {
        EXPECT_EQ(f.limit, c.limit) << c.text.substr(0, 80) << ": " << describeShaderLimit(f);
      }
    }));
  }
}

TEST(ShaderLimits, MalformedTextIsReadToItsEndWithoutAFinding) {
  const char* texts[] = {
      "",
      "}}}}",
      "((((",
      "void main( { float r = ; }",
      "#define",
      "#define T(x\nT(",
      "#if\n#elif\n#else\n#else\n#endif\n#endif",
      "struct { struct {",
      "for (;;",
      "float f(float x) return x;",
      "a ? b : : c ? ;",
      "#define A B\n#define B A\nA B",
      "void main() { do } while",
      "x = y = [ ] [ ( ) ] . . ++ --",
      "\\\n\\",
      "/* unterminated",
      "int a[",
      "int a[];",
  };
  for (const char* t : texts) {
    ShaderLimitFinding f;
    EXPECT_TRUE(checkShaderLimits(t, f)) << t << ": " << describeShaderLimit(f);
  }
  ShaderLimitFinding f;
  EXPECT_TRUE(checkShaderLimits(nullptr, f));
}

}  // namespace
