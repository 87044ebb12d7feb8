// The measures of the shader check, one limit at a time: what each construct counts, how macros, substituted
// values, inlined calls and unrolled loops change it, where a finding points, and that the check itself never
// recurses on what it reads. The real limits are proven safe against the driver in tests/effect.
#include <gtest/gtest.h>

#include <cmath>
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

// A value a call may give that the check cannot tell: no constant, nor surely one that varies (as a uniform does).
// Its chain is 3 operations long.
const std::string kUntold = "(a > b ? 2 : 3)";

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
          // A value passed back through an out or inout parameter is substituted as a call's result is: the depth
          // the function makes it, over the call's arguments.
          {"a value passed back through inout",
           shader("r = a;\nadv(r, b);\nadv(r, b);\nfloat s = r + a;",
                  "void adv(inout float x, float y) { x = x * 0.5 + y; }\n"),
           5},
          {"and through out", shader("float t;\nmake(a * b, t);\nfloat s = t + a;",
                                     "void make(float y, out float x) { x = y * 2.0 + y; }\n"),
           4},
          {"a copy of a variable assigned again passes nothing on",
           shader("float w = a;\n" + repeated(10, "w = w * 0.5 + a; r = w;\n")), 3},
      });
}

TEST(ShaderLimits, ALoopAddsNothingToTheDepthOfTheValuesItsTurnsMake) {
  // The driver unrolls loops where values are no trees: 32 turns of a value as deep as one turn makes it, whether
  // each turn makes it afresh or reads what the turn before made.
  const char* turns[] = {
      "float v = f(a + b);\nr += v;",                  // fresh, through a call
      "r = f(r + a);",                                 // carried, through a call
      "vec4 c = vec4(a * b + a);\nr += c.x;",          // fresh, through a constructor
      "c = vec4(c.x * b + a);\nr += c.y;",             // carried, through a constructor
      "r += a * b + a;",                               // fresh, through +=
      "r += r * b + a;",                               // carried, through +=
      "s = texture2D(t, vec2(a, b));\nr += s.x * b;",  // a sample held in a variable declared before the loop
  };
  const std::string before = "uniform sampler2D t;\n";
  for (const char* turn : turns) {
    // What the turns made is read after the loop too.
    const std::string declared = "vec4 c = vec4(0.0);\nvec4 s = vec4(0.0);\n", after = "\nfloat q = r + c.z + s.z;";
    const int64_t once =
        measured(ShaderLimit::ExpressionDepth, shader(declared + "{\n" + turn + "\n}" + after, before));
    for (const char* loop : {"for (int i = 0; i < 32; i++)", "for (int i = 0; i < 4; i++) for (int j = 0; j < 8; j++)"})
      EXPECT_EQ(measured(ShaderLimit::ExpressionDepth, shader(declared + loop + " {\n" + turn + "\n}" + after, before)),
                once)
          << loop << " " << turn;
  }
}

TEST(ShaderLimits, LoopsCountAsTheDriverCountsThem) {
  // One texture read a turn: the reads are the turns of a loop the driver unrolls, and 1 where it keeps the loop.
  // A loop whose turns the check cannot count, and cannot tell the driver cannot count either (its condition
  // compares a value that surely varies, or a counter that starts at one, moves by one or is given a constant or
  // one), counts the turns the driver unrolls: it may count them where the check could not.
  const std::string read = "r += texture2D(t, vec2(a, float(i))).x;";
  const std::string before =
      "uniform sampler2D t;\nuniform int count;\nconst int N = 32;\n#define M 32\nint bound() { return 32; }\n"
      "void inc(inout int i) { i = i + 1; }\nvoid twice(inout int i) { i++; ++i; }\n"
      "void skip(inout int i) { if (r0 > 9.0) i++; }\nvoid set(out int i) { i = 40; }\nfloat r0;\n"
      "ivec2 origin() { return ivec2(0); }\nint next(int i) { return i + 1; }\nstruct S { int n; };\n";
  auto loop = [&](const std::string& text) { return shader(text, before); };
  struct Case {
    const char* what;
    std::string text;
    int64_t turns;
  } cases[] = {
      {"for", "for (int i = 0; i < 32; i++) { " + read + " }", 32},
      {"a bound on the left", "for (int i = 0; 32 > i; i++) { " + read + " }", 32},
      {"<=", "for (int i = 0; i <= 31; ++i) { " + read + " }", 32},
      {"!=", "for (int i = 0; i != 32; i++) { " + read + " }", 32},
      {"counting down", "for (int i = 31; i >= 0; i--) { " + read + " }", 32},
      {"i = i + 1", "for (int i = 0; i < 32; i = i + 1) { " + read + " }", 32},
      {"i = 2 + i", "for (int i = 0; i < 64; i = 2 + i) { " + read + " }", 32},
      {"+=", "for (int i = 0; i < 64; i += 2) { " + read + " }", 32},
      {"a float counter", "for (float x = 0.0; x < 8.0; x += 0.25) { int i = int(x); " + read + " }", 32},
      {"a bound in a variable", "int n = 16;\nn *= 2;\nfor (int i = 0; i < n; i++) { " + read + " }", 32},
      {"a bound in a constant", "for (int i = 0; i < N; i++) { " + read + " }", 32},
      {"a bound in a macro", "for (int i = 0; i < M; i++) { " + read + " }", 32},
      {"a bound folded", "for (int i = 0; i < 4 * 8; i++) { " + read + " }", 32},
      {"a counter declared before", "int i;\nfor (i = 0; i < 32; i++) { " + read + " }", 32},
      {"while", "int i = 0;\nwhile (i < 32) { " + read + " i++; }", 32},
      {"while, stepping first", "int i = -1;\nwhile (i < 31) { i += 1; " + read + " }", 32},
      {"do-while", "int i = 0;\ndo { " + read + " i++; } while (i < 32);", 32},
      {"a break", "for (int i = 0; i < 32; i++) { if (r > 9.0) break; " + read + " }", 32},
      {"at most min(x, 32)", "for (int i = 0; i < min(count, 32); i++) { " + read + " }", 32},
      {"min(40, 32)", "for (int i = 0; i < min(40, 32); i++) { " + read + " }", 32},
      // Constants and calls the driver folds once it has inlined them: in doubt, unrolled.
      {"a bound made by built-ins", "for (int i = 0; i < int(sqrt(1024.0)); i++) { " + read + " }", 32},
      {"a bound a function returns", "for (int i = 0; i < bound(); i++) { " + read + " }", 32},
      // The driver counts each "if (c) break;" in the loop's own body as a way out, and takes the fewest turns.
      {"while (true) ended by a break", "int i = 0;\nwhile (true) { if (i >= 32) break; " + read + " i++; }", 32},
      {"a for with no condition", "for (int i = 0; ; i++) { if (i == 32) { break; } " + read + " }", 32},
      {"a break that ends it sooner", "for (int i = 0; i < 100; i++) { if (i >= 20) break; " + read + " }", 20},
      {"a break inside an if", "int i = 0;\nwhile (true) { if (r > 9.0) { if (i >= 32) break; } " + read + " i++; }",
       32},
      {"more turns than the driver unrolls", "for (int i = 0; i < 33; i++) { " + read + " }", 1},
      {"a bound the driver cannot know", "for (int i = 0; i < count; i++) { " + read + " }", 1},
      // Given a constant under an if the check cannot fold: the driver cannot count the turns either, unless it
      // folds the if; a loop that reads textures counts them in doubt all the same.
      {"a counter moved in the body", "for (int i = 0; i < 32; i++) { " + read + " if (r > 9.0) i = 40; }", 32},
      {"a step the driver cannot know", "for (int i = 0; i < 32; i += count) { " + read + " }", 1},
      // Spelled otherwise, or folded only by the driver: in doubt, unrolled.
      {"a condition in brackets", "for (int i = 0; (i < 32); i++) { " + read + " }", 32},
      {"a condition negated", "for (int i = 0; !(i >= 32); i++) { " + read + " }", 32},
      {"a condition and true", "for (int i = 0; i < 32 && true; i++) { " + read + " }", 32},
      {"a bound with nothing of a uniform", "for (int i = 0; i < 32 + count * 0; i++) { " + read + " }", 32},
      {"nothing of a uniform first", "for (int i = 0; i < count * 0 + 32; i++) { " + read + " }", 32},
      {"a bound of a uniform less itself", "for (int i = 0; i < count - count; i++) { " + read + " }", 32},
      {"a bound a structure holds", "S s = S(32);\nfor (int i = 0; i < s.n; i++) { " + read + " }", 32},
      {"a step in brackets", "for (int i = 0; i < 32; i = (i + 1)) { " + read + " }", 32},
      {"a step by minus minus one", "for (int i = 0; i < 32; i = i - -1) { " + read + " }", 32},
      {"a step a function makes", "for (int i = 0; i < 32; i = next(i)) { " + read + " }", 32},
      // What the driver cannot fold: a uniform, what a conversion, a built-in or arithmetic with constants makes of
      // one, two uniforms; a start or a step of one; a counter given a constant under an if that does not fold.
      {"a bound of a uniform's arithmetic", "for (int i = 0; i < count * 2 + 1; i++) { " + read + " }", 1},
      {"a bound converted", "for (int i = 0; i < int(ceil(a * 4.0)); i++) { " + read + " }", 1},
      {"a bound of two uniforms", "for (int i = 0; i < int(a / b); i++) { " + read + " }", 1},
      {"a bound a local holds", "int n = count / 2;\nfor (int i = 0; i < n; i++) { " + read + " }", 1},
      {"a start of a uniform", "for (int i = count; i < 32; i++) { " + read + " }", 1},
      {"a step of a uniform an if may pass by",
       "for (int i = 0; i < 32; i++) { " + read + " if (r > 9.0) i += count; }", 32},
      {"loops inside one another", "for (int j = 0; j < 4; j++) for (int i = 0; i < 8; i++) { " + read + " }", 32},
      // A counter passed to a function's inout parameter moves by the step the function makes, where it is a constant.
      {"a step through a call", "for (int i = 0; i < 32; inc(i)) { " + read + " }", 32},
      {"two steps in a call", "for (int i = 0; i < 64; twice(i)) { " + read + " }", 32},
      {"a step in the body through a call", "int i = 0;\nwhile (i < 32) { " + read + " inc(i); }", 32},
      {"a step the call may not make: in doubt, unrolled", "for (int i = 0; i < 32; skip(i)) { " + read + " }", 32},
      {"a counter set by a call", "for (int i = 0; i < 32; i++) { " + read + " if (r > 9.0) set(i); }", 32},
      // A vector's component stepped by a constant from a constant: the driver takes the vector apart and counts it.
      {"a vector's component", "ivec2 c = ivec2(0);\nfor (int i = 0; c.x < 32; c.x++) { " + read + " }", 32},
      {"a component stepped by 2", "int i = 0;\nvec2 c = vec2(0.0, 1.0);\nwhile (c.y < 65.0) { " + read +
       " c.y += 2.0; }", 32},
      {"a component from a start not known", "ivec2 c = ivec2(count);\nfor (int i = 0; c.x < 32; c.x++) { " + read +
       " }", 32},
      {"a component assigned otherwise too", "ivec2 c = ivec2(0);\nfor (int i = 0; c.x < 32; c.x++) { " + read +
       " c = ivec2(r); }", 32},
      {"a vector made anew of constants", "ivec2 c = ivec2(count);\nc = ivec2(0, count);\n"
       "for (int i = 0; c.x < 32; c.x++) { " + read + " }", 32},
      {"a copy of such a vector", "ivec2 d = ivec2(0);\nivec2 c = ivec2(count);\nc = d;\n"
       "for (int i = 0; c.x < 32; c.x++) { " + read + " }", 32},
      {"components given constants by a swizzle", "ivec2 c = ivec2(count);\nc.yx = ivec2(count, 0);\n"
       "for (int i = 0; c.x < 32; c.x++) { " + read + " }", 32},
      {"a component given one", "ivec2 c = ivec2(count);\nc.x = 0;\nfor (int i = 0; c.x < 32; c.x++) { " + read +
       " }", 32},
      {"another component given one", "ivec2 c = ivec2(0);\nc.y = count;\nfor (int i = 0; c.x < 32; c.x++) { " +
       read + " }", 32},
      {"a component given none", "ivec2 c = ivec2(0);\nc.y = count;\nc.x = count;\n"
       "for (int i = 0; c.x < 32; c.x++) { " + read + " }", 32},
      {"its other component", "ivec2 c;\nc = ivec2(0, count);\nfor (int i = 0; c.y < 32; c.y++) { " + read + " }", 32},
      {"a component stepped through a call", "ivec2 c = ivec2(0);\nfor (int i = 0; c.x < 32; inc(c.x)) { " + read +
       " }", 32},
      {"a component set by a call", "ivec2 c = ivec2(0);\nfor (int i = 0; c.x < 32; c.x++) { " + read +
       " if (r > 9.0) set(c.x); }", 32},
      // A start made of constants and calls, which the driver may fold once it has inlined them: in doubt, unrolled.
      {"a start a function returns", "int i;\ni = bound() - 32;\nwhile (i < 32) { " + read + " i++; }", 32},
      {"a start made by built-ins", "int i = int(sqrt(0.0));\nwhile (i < 32) { " + read + " i++; }", 32},
      {"a component made by arithmetic", "ivec2 d = ivec2(0);\nivec2 c = ivec2(count);\nc = d + ivec2(1);\n"
       "for (int i = 0; c.x < 33; c.x++) { " + read + " }", 32},
      {"components a function returns", "ivec2 c = ivec2(count);\nc = origin();\n"
       "for (int i = 0; c.x < 32; c.x++) { " + read + " }", 32},
      {"a component given one a function returns", "ivec2 c = ivec2(count);\nc.x = bound() - 32;\n"
       "for (int i = 0; c.x < 32; c.x++) { " + read + " }", 32},
      {"a start an if picks on a constant", "int i;\nif (N > 16) i = 0; else i = 2;\nwhile (i < 32) { " + read +
       " i++; }", 32},
      {"components an if picks on a call",
       "ivec2 c = ivec2(count);\nif (bound() > 16) c = ivec2(0); else c = origin();\n"
       "for (int i = 0; c.x < 32; c.x++) { " + read + " }", 32},
      {"a start an if picks on a uniform", "int i;\nif (count > 16) i = 0; else i = 2;\nwhile (i < 32) { " + read +
       " i++; }", 32},
      {"a component made by arithmetic with a uniform", "ivec2 d = ivec2(0);\nivec2 c = d + ivec2(count);\n"
       "c = d + ivec2(count);\nfor (int i = 0; c.x < 32; c.x++) { " + read + " }", 32},
  };
  for (const Case& c : cases) EXPECT_EQ(measured(ShaderLimit::Samples, loop(c.text)), c.turns) << c.what;
  // A global that every assignment gives an input's value, as the translator's main gives a kernel's dependents,
  // varies though it is given it after the function that reads it is read; not one given anything else anywhere,
  // or a value where it is declared.
  auto global = [&](const std::string& declared, const std::string& more = "") {
    return shader("n = int(vn);\nr += g();",
                  before + declared + "varying float vn;\n" + more +
                      "float g() { float r = 0.0; for (int i = 0; i < n; i++) { " + read + " } return r; }\n");
  };
  expectMeasures(ShaderLimit::Samples, {
                                           {"a global given an input", global("int n;\n"), 1},
                                           {"given another value elsewhere",
                                            global("int n;\n", "void h() { n = n * 2; }\n"), 32},
                                           {"given a value where declared",
                                            global("int n = 32;\n", "void h() { n = int(vn); }\n"), 32},
                                           {"stepped elsewhere", global("int n;\n", "void h() { n++; }\n"), 32},
                                           {"after a function a call gives a constant",
                                            shader("n = int(vn);\nr += g() + blur(2);",
                                                   before + "float blur(int k) { float r = 0.0; for (int i = 0; i < k; "
                                                            "i++) { r += texture2D(t, vec2(a, float(i))).x; } return r; "
                                                            "}\nint n;\nvarying float vn;\nfloat g() { float r = 0.0; "
                                                            "for (int i = 0; i < n; i++) { " + read + " } return r; }\n"),
                                            1 + 2},
                                       });
  // A bound made of a function's parameters is known to the driver once it inlines a call: the turns the constants
  // a call passes give, each call its own; where a call passes none, as many as the driver unrolls.
  const std::string blur =
      "float blur(int n) { float r = 0.0; float a = 0.5; for (int i = -n; i <= n; i++) { " + read + " } return r; }\n";
  const std::string scaled = "float scaled(float s) { float r = 0.0; for (float x = 0.0; x < s; x += 0.5) { int i = "
                             "int(x); " + read + " } return r; }\n";
  const std::string twisted =
      "float twisted(int n) { float r = 0.0; n += count; for (int i = 0; i < n; i++) { " + read + " } return r; }\n";
  // One an if picks on a condition made of them (a radius held to at most 8).
  const std::string held = "float held(int n) { float r = 0.0; float a = 0.5; int m = n; if (m > 8) m = 8; "
                           "for (int i = -m; i <= m; i++) { " + read + " } return r; }\n";
  auto calls = [&](const std::string& function, const std::string& text) {
    return shader(text, before + function);
  };
  // A helper that passes its parameter on, in a loop, to one whose loops count by it.
  const std::string sums =
      "vec4 sum(vec2 p, int n) { vec4 s = vec4(0.0); for (int y = 0; y < n; y++) for (int x = 0; x < n; x++) s += "
      "texture2D(t, p + vec2(float(x), float(y))); return s; }\nvec4 sums(vec2 p, int n) { vec4 s = vec4(0.0); "
      "for (int k = 0; k < 4; k++) s += sum(p, n); return s; }\n";
  // One that makes many reads besides, called with a constant only by a function nothing calls.
  const std::string unreached = "vec4 many(int n) { vec4 s = vec4(0.0); for (int k = 0; k < n; k++) s.x += a;\n" +
                                repeated(460, "s += texture2D(t, vec2(a));\n") +
                                "return s; }\nvec4 unused(int n) { return many(n) + many(2); }\n";
  expectMeasures(ShaderLimit::Samples,
                 {
                     {"a call passing a constant", calls(blur, "r = blur(2);"), 5},
                     {"calls passing others", calls(blur, "r = blur(2);\nr += blur(3);"), 5 + 7},
                     {"calls in one statement", calls(blur, "r = blur(2) + blur(3) * blur(2);"), 5 + 7 + 5},
                     {"a call inside another's arguments", calls(blur, "r = blur(int(blur(2)));"), 32 + 5},
                     {"a constant made of constants", calls(blur, "r = blur(N / 16);"), 5},
                     {"a float parameter given an int", calls(scaled, "r = scaled(3);"), 6},
                     {"more turns than the driver unrolls", calls(blur, "r = blur(40);"), 1},
                     {"a call passing a value the check cannot tell", calls(blur, "r = blur" + kUntold + ";"), 32},
                     // A uniform, or the counter of a loop around the call: the driver counts no loop by it, and
                     // keeps the loop around too, since it unrolls the loops inside a loop first.
                     {"a call passing a uniform", calls(blur, "r = blur(count);"), 1},
                     {"calls passing the counter of a loop around",
                      calls(blur, "for (int k = 0; k < 4; k++) r += blur(2 + k) + blur(k - 1);"), 4 * 2},
                     // Not where the driver may fold the counter away, or the counter is a value it was given.
                     {"the counter less itself", calls(blur, "for (int k = 0; k < 4; k++) r += blur(k - k + 2);"),
                      4 * 5},
                     {"the counter multiplied by nothing", calls(blur, "for (int k = 0; k < 4; k++) r += blur(k * 0 + 2);"),
                      4 * 5},
                     {"a counter given a constant", calls(blur, "for (int k = 0; k < 4; k++) { k = 1; r += blur(k + 1); }"),
                      4 * 5},
                     {"a function nothing calls: the driver compiles none", calls(blur, "r = 1.0;"), 0},
                     {"nor one read for a call such a function makes", calls(unreached, "r = 1.0;"), 0},
                     {"a constant passed on in a loop", calls(sums, "gl_FragColor = sums(vec2(a), 4);"), 4 * 16},
                     {"a parameter the body changes", calls(twisted, "r = twisted(2);"), 32},
                     {"an if picking a bound", calls(held, "r = held(2);"), 32},
                 });
  // The same with the real limits, where the chain the helper makes in doubt passes its limit, so that the text is
  // read again for that as well: the call's constant still reaches the helper it is passed on to.
  ShaderLimitFinding found;
  EXPECT_TRUE(checkShaderLimits(calls(sums, "gl_FragColor = sums(vec2(a), 4);").c_str(), found))
      << describeShaderLimit(found);
}

TEST(ShaderLimits, LoopsTheDriverMayKeepOneAfterAnotherCount) {
  // Each loop the driver may keep, where it stands outside every other loop, with the functions it calls inlined.
  const std::string before = "uniform sampler2D t;\nuniform int count;\n";
  const std::string kept = before + "float kept() { float r = 0.0; for (int i = 0; i < count; i++) r += a; return r; }\n";
  const std::string blur = before + "float blur(vec2 p) { float r = 0.0; for (int y = -1; y <= 1; y++) for (int x = -1; "
                                    "x <= 1; x++) r += texture2D(t, p + vec2(float(x), float(y))).x; return r; }\n";
  // What the loops make reaches the output.
  auto kernel = [](const std::string& body, const std::string& functions) {
    return shader(body + "\ngl_FragColor = vec4(r);", functions);
  };
  auto loops = [](int n, const std::string& loop) {
    std::string text;
    for (int k = 0; k < n; ++k) text += loop + "\n";
    return text;
  };
  const std::string uncounted = "for (int i = 0; i < count; i++) r += a;";
  expectMeasures(
      ShaderLimit::KeptLoops,
      {
          {"loops bounded by a uniform", kernel(loops(5, uncounted), before), 5},
          {"loops of more turns than the driver unrolls",
           kernel(loops(3, "for (int i = 0; i < 40; i++) r += a * float(i);"), before), 3},
          {"loops in both ways through an if",
           kernel("if (a > b) {\n" + loops(2, uncounted) + "} else {\n" + loops(3, uncounted) + "}", before), 5},
          {"a loop in doubt", kernel("for (int i = 0; i < int(sqrt(16.0)); i++) r += a;", before), 1},
          {"a loop with a way out", kernel("for (int i = 0; i < 4; i++) { r += a; if (r > b) break; }", before), 1},
          {"a loop whose turns cost more than the driver unrolls",
           kernel(loops(2, "for (int i = 0; i < 32; i++) r += length(normalize(vec4(a, b, float(i), 1.0)) * "
                           "normalize(vec4(b, a, float(i), 2.0)));"),
                  before),
           2},
          {"calls of a function that keeps one", kernel("r = kept() + kept() * kept();", kept), 3},
          // None where the driver unrolls them, nor a loop around one it surely keeps: only what stands outside it.
          {"small loops", kernel(loops(4, "for (int i = 0; i < 4; i++) r += a * float(i);"), before), 0},
          {"small loops inside one another, called again and again",
           kernel(loops(20, "r += blur(vec2(a, b));"), blur), 0},
          {"a loop around one it keeps", kernel("for (int j = 0; j < 40; j++) { " + uncounted + " }", before), 0},
          // Unless nothing the inner loop makes reaches the output: the driver removes it.
          {"a loop around one that makes nothing the output takes",
           kernel("for (int j = 0; j < 40; j++) { r += a; for (int i = 0; i < count; i++) { float z = a; } }", before),
           1},
          {"a loop around one whose first turn a break ends",
           kernel("for (int j = 0; j < 40; j++) { for (int i = 0; i < count; i++) { r += a; break; } }", before), 1},
          {"loops around calls whose result the output does not take",
           kernel(loops(2, "for (int j = 0; j < 40; j++) { r += a; float z = kept(); }"), kept), 2},
          // What the other way through an if replaces still reaches the output by this one.
          {"a loop around one it keeps, in one way through an if",
           kernel("if (a > b) { for (int j = 0; j < 40; j++) { " + uncounted + " } } else { r = b; }", before), 0},
          // (The function's own loop is its own.)
          {"a loop around calls of a function that keeps one",
           kernel("for (int j = 0; j < 2; j++) r += kept() + kept();", kept), 1},
      });
  // Past the limit, the finding tells the loops and points at the function that holds them.
  ShaderLimitFinding f;
  EXPECT_TRUE(checkShaderLimits(kernel(loops(13, uncounted), before).c_str(), f)) << describeShaderLimit(f);
  EXPECT_TRUE(checkShaderLimits(kernel(loops(14, "for (int j = 0; j < 2; j++) r += kept();"), kept).c_str(), f))
      << describeShaderLimit(f);
  EXPECT_FALSE(checkShaderLimits(kernel(loops(14, uncounted), before).c_str(), f));
  EXPECT_EQ(f.limit, ShaderLimit::KeptLoops);
  EXPECT_EQ(describeShaderLimit(f),
            "14 loops one after another that the driver may keep as loops with those of the functions it calls (the "
            "limit is 13)");
}

TEST(ShaderLimits, ALoopWhoseTurnsSurelyCostMoreThanTheDriverUnrollsCountsFewerTurns) {
  // The driver unrolls the inner loops first; a loop around them is unrolled only where its turns cost at most 32 x 26
  // of its instructions, each read of a fresh texel and each sum it is added to one at least. Such a loop counts as
  // many turns as hold the reads the driver could make if it unrolled it after all, having folded part of it away:
  // 13 x 26 / 32 x 32 of 32 rows of 32 reads (416, 13 rows), 16 x 25 of 25 rows of 25 (400, 16 rows).
  const std::string before = "uniform sampler2D t;\nuniform float w[32];\n";
  auto loops = [&](int rows, int columns, const std::string& turn, const std::string& after = "gl_FragColor = s;") {
    return shader("vec4 s = vec4(0.0);\nvec4 c = vec4(0.0);\nfloat k = 0.0;\nfor (int y = 0; y < " +
                      std::to_string(rows) + "; y++) {\nfor (int x = 0; x < " + std::to_string(columns) +
                      "; x++) {\n" + turn + "\n}\n}\n" + after,
                  before);
  };
  const std::string read = "s += texture2D(t, vec2(float(x), float(y)));";
  const std::string two = "s += texture2D(t, vec2(float(x), float(y))) + texture2D(t, vec2(float(y), float(x)));";
  const std::string row =
      "vec4 row(vec2 p) { vec4 s = vec4(0.0); for (int i = 0; i < 32; i++) { s += texture2D(t, p + vec2(float(i), "
      "0.0)); } return s; }\n";
  expectMeasures(
      ShaderLimit::Samples,
      {
          {"32 rows of 32 reads: the rows stay a loop", loops(32, 32, read), 13 * 32},
          {"25 rows of 25 weighted reads",
           loops(25, 25, "float k = exp(-float(x * x + y * y) / a);\ns += texture2D(t, vec2(float(x), float(y))) * k;"),
           16 * 25},
          {"the rows written s = s + ...", loops(32, 32, "s = s + texture2D(t, vec2(float(x), float(y)));"), 13 * 32},
          // The read held in a variable first, as kernels that declare their sample before the loops hold it.
          {"the read held in a variable",
           loops(25, 25,
                 "c = texture2D(t, vec2(float(x), float(y)));\nk = exp(-float(x * x + y * y) / a);\ns += c * k;"),
           16 * 25},
          {"one held read added to three sums counts one of them",
           loops(32, 32, "c = texture2D(t, vec2(float(x), float(y)));\ns += c;\ns += c * 2.0;\ns += c * 3.0;"),
           13 * 32},
          {"the read held in a variable made of it",
           loops(32, 32, "c = texture2D(t, vec2(float(x), float(y)));\nvec4 d = c * 0.5;\ns = s + d;"), 13 * 32},
          {"a loop of calls of a function that sums a row",
           shader("vec4 s = vec4(0.0);\nfor (int j = 0; j < 32; j++) { s += row(vec2(0.0, float(j))); }\n"
                  "gl_FragColor = s;",
                  before + row),
           13 * 32},
          {"a sum a function returns",
           shader("gl_FragColor = g();",
                  before + "vec4 g() {\nvec4 s = vec4(0.0);\nfor (int y = 0; y < 32; y++)\n" +
                      "for (int x = 0; x < 32; x++) " + read + "\nreturn s; }\n"),
           13 * 32},
          // Cheap enough to be unrolled whole: 32 rows of 2 x 8 reads and 8 sums are 768 of the driver's
          // instructions; 32 of 2 x 9 reads and 9 sums are 864, and count the 24 rows that hold 416 reads.
          {"32 rows of 2 x 8 reads are unrolled", loops(32, 8, two), 32 * 16},
          {"32 rows of 2 x 9 reads are not", loops(32, 9, two), 24 * 18},
          // Where the driver may unroll the rows for all the text tells, every turn counts.
          {"a read held in a variable and replaced before it is added",
           loops(32, 32, "c = texture2D(t, vec2(float(x), float(y)));\nc = vec4(a);\ns += c;"), 1024},
          {"sums that reach no output", loops(32, 32, read, "r = s.x;"), 1024},
          {"sums the output takes before they are made",
           shader("vec4 s = vec4(0.0);\ngl_FragColor = s;\nfor (int y = 0; y < 32; y++) for (int x = 0; x < 32; x++) " +
                      read,
                  before),
           1024},
          {"a sum replaced before the output", loops(32, 32, read, "s = vec4(a);\ngl_FragColor = s;"), 1024},
          {"the same texels in every turn: only the sums are sure",
           loops(32, 9, "s += texture2D(t, vec2(a, b)) + texture2D(t, vec2(b, a));"), 32 * 18},
          {"an array indexed by the rows' counter", loops(32, 32, read + "\ns *= w[y];"), 1024},
          {"an array indexed by the columns' counter", loops(32, 32, read + "\ns *= w[x];"), 1024},
          // Where the rows may turn fewer times, they may be few enough to unroll: as many count as a row's sure
          // cost allows the driver to unroll, or hold the reads it could make, whichever is more.
          {"a break", loops(32, 32, read + "\nif (s.x > 9.0) break;"), 13 * 32},
          {"rows bounded by a parameter",
           shader("gl_FragColor = g(" + kUntold + ");",
                  before + "vec4 g(int n) {\nvec4 s = vec4(0.0);\nfor (int y = 0; y < n; y++)\n" +
                      "for (int x = 0; x < 32; x++) " + read + "\nreturn s; }\n"),
           13 * 32},
          {"rows of a do-while", shader("vec4 s = vec4(0.0);\nint y = 0;\ndo { for (int x = 0; x < 32; x++) " + read +
                                            " y++; } while (y < 32);\ngl_FragColor = s;", before),
           13 * 32},
          // A read a turn surely costs one instruction more where a sum takes it in, none where a maximum does: the
          // driver could unroll 26 such rows.
          {"rows bounded by a parameter, of the greatest of the reads",
           shader("gl_FragColor = g(" + kUntold + ");",
                  before + "vec4 g(int n) {\nvec4 s = vec4(0.0);\nfor (int y = 0; y < n; y++)\n" +
                      "for (int x = 0; x < 32; x++)\ns = max(s, texture2D(t, vec2(float(x), float(y))));\n" +
                      "return s; }\n"),
           26 * 32},
      });
}

TEST(ShaderLimits, ALoopTheDriverKeepsCountsItsTokensOnceAndAReadScaledByUniformsEachStep) {
  // Two loops of 15 rows of 15 weighted reads, as a difference of two Gaussians makes them. Read through a function
  // that scales its coordinates by two uniforms, as the kernels' sampling functions do, each read costs the driver
  // those two steps too: a row 15 x 4 of its instructions, 900 in all, so the rows stay a loop. Their tokens count
  // once, and their reads the rows that hold the reads the driver could make if it unrolled them after all, each
  // four of its instructions where every read of the shader is so scaled: 13 of the 55 a row may cost, 13 rows.
  // Unscaled, a row surely costs 15 x 2, and the rows may be unrolled: their tokens count 15 times, their reads all.
  const std::string before = "uniform sampler2D t;\nuniform vec2 rate;\nuniform vec2 size;\n";
  auto gaussians = [&](const std::string& coordinates, const std::string& more = "", const std::string& after = "") {
    const std::string nest =
        "for (int y = -7; y <= 7; y++)\nfor (int x = -7; x <= 7; x++)\n"
        "s += sampled(gl_FragCoord.xy + vec2(float(x), float(y))) * exp(-float(x * x + y * y) / a);\n";
    return shader("vec4 s = vec4(0.0);\n" + nest + "vec4 u = s;\ns = vec4(0.0);\n" + nest + "gl_FragColor = u - s;" +
                      after,
                  before + more + "vec4 sampled(vec2 c) { vec2 k = rate; return texture2D(t, " + coordinates +
                      "); }\n");
  };
  const int64_t unrolled = measured(ShaderLimit::InlinedTokens, gaussians("c"));
  struct Case {
    const char* coordinates;
    bool kept;
  } cases[] = {
      {"c * rate / size", true},
      {"c * rate + size", true},
      {"(c + 0.5) * rate.xy / size", true},
      {"c + rate * size", false},  // rate * size is made once, whatever the read
      {"c * 2.0 / size", false},   // a constant folds with the coordinates
      {"c * k / size", false},     // no uniform
      {"c * rate / size + c", false},
  };
  for (const Case& c : cases) {
    const std::string text = gaussians(c.coordinates);
    EXPECT_EQ(measured(ShaderLimit::Samples, text), c.kept ? 2 * 13 * 15 : 2 * 225) << c.coordinates;
    const int64_t tokens = measured(ShaderLimit::InlinedTokens, text);
    if (c.kept)
      EXPECT_LT(tokens * 8, unrolled) << c.coordinates;
    else
      EXPECT_GT(tokens * 8, unrolled * 7) << c.coordinates;
  }
  // The reads of two samplers at the same coordinates share the steps (three instructions a read: all 15 rows hold
  // the reads a row may cost), and a read anywhere in the shader whose coordinates no uniform scales costs two.
  EXPECT_EQ(measured(ShaderLimit::Samples, gaussians("c * rate / size", "uniform sampler2D t2;\n")), 2 * 225);
  EXPECT_EQ(measured(ShaderLimit::Samples, gaussians("c * rate / size", "", "\ngl_FragColor += texture2D(t, u.xy);")),
            2 * 225 + 1);
}

TEST(ShaderLimits, AReadMadeAnewEachTurnIsSeenThroughLocalsAndWhileLoops) {
  // The same two Gaussians, their coordinates made each turn however a kernel spells it: through a local made of the
  // counters, or in while loops that step their counters at the end of their bodies. Their rows stay loops. Where
  // the local may hold one value turn after turn (assigned under an if, or made of no counter), the rows are
  // unrolled: the reads the driver could fold into one are not sure.
  const std::string before = "uniform sampler2D t;\nuniform vec2 rate;\nuniform vec2 size;\n"
                             "vec4 sampled(vec2 c) { return texture2D(t, c * rate / size); }\n";
  auto gaussians = [&](const std::string& nest) {
    return shader("vec4 s = vec4(0.0);\n" + nest + "vec4 u = s;\ns = vec4(0.0);\n" + nest + "gl_FragColor = u - s;",
                  before);
  };
  const std::string tap = "vec4 r = sampled(gl_FragCoord.xy + o);\ns += r * exp(-float(x * x + y * y) / a);\n";
  const std::string rows = "for (int y = -7; y <= 7; y++)\nfor (int x = -7; x <= 7; x++) {\n";
  struct Case {
    const char* what;
    std::string nest;
    bool kept;
  } cases[] = {
      {"a local made of the counters", rows + "vec2 o = vec2(float(x), float(y));\n" + tap + "}\n", true},
      {"a local made of one", rows + "vec2 q = vec2(x, y);\nvec2 o = q * 2.0;\n" + tap + "}\n", true},
      {"while loops",
       "int y = -7;\nwhile (y <= 7) {\nint x = -7;\nwhile (x <= 7) {\nvec2 o = vec2(x, y);\n" + tap +
           "x = x + 1;\n}\ny++;\n}\n",
       true},
      {"a local assigned under an if",
       rows + "vec2 o = vec2(0.0);\nif (a > 1.0) o = vec2(float(x), float(y));\n" + tap + "}\n", false},
      {"a local of no counter", rows + "vec2 o = vec2(a, b);\n" + tap + "}\n", false},
      {"a local stepped, not given anew", rows + "vec2 o = vec2(a, b);\no += vec2(x, y);\n" + tap + "}\n", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(measured(ShaderLimit::Samples, gaussians(c.nest)), c.kept ? 2 * 13 * 15 : 2 * 225) << c.what;
}

TEST(ShaderLimits, AChainAcrossALoopTheDriverKeepsGrowsByTheTurnsItsReadsCount) {
  // The driver's range analysis stops at the value a loop it keeps carries into its next turn; the check counts a
  // chain across such a loop over the turns the loop's reads count (13 of 32 rows of 32 reads), where a loop the
  // driver may unroll counts all 32. Each row carries r through 20 statements of 2 operations, and the operations
  // that make r before the rows and the output after them add 4.
  const std::string before = "uniform sampler2D t;\nuniform float w[32];\n";
  const std::string chain = repeated(20, "r = r * 0.5 + a;\n");
  auto rows = [&](int columns, const std::string& accumulator, const std::string& extra = "") {
    return "for (int y = 0; y < 32; y++) {\nfor (int x = 0; x < " + std::to_string(columns) + "; x++) {\n" +
           accumulator + " += texture2D(t, vec2(float(x), float(y)));\n}\n" + chain + extra + "}\n";
  };
  auto kernel = [&](const std::string& loops) {
    return shader("vec4 s = vec4(0.0);\nvec4 u = vec4(0.0);\nr = a + b;\n" + loops + "gl_FragColor = (s + u) * r;",
                  before);
  };
  const std::string rowsOf = "vec4 g(int n) {\nvec4 s = vec4(0.0);\nfor (int y = -n; y <= n; y++)\n"
                             "for (int x = -n; x <= n; x++) s += texture2D(t, vec2(float(x), float(y)));\nreturn s; }\n";
  expectMeasures(ShaderLimit::ValueChain,
                 {
                     {"rows of 32 reads: the rows stay a loop", kernel(rows(32, "s")), 4 + 13 * 40},
                     {"two such loops one after the other", kernel(rows(32, "s") + rows(32, "u")), 4 + 2 * 13 * 40},
                     {"a chain past the limit within one row is still counted whole",
                      kernel(rows(32, "s", repeated(600, "r = r * 0.5 + a;\n"))), 4 + 13 * 1240},
                     // Counters that start where a call says make no run through their turns: 32 columns of
                     // 13 rows in doubt where the call gives no constant, each read a step of the sum, and the
                     // argument's 3 operations and 1 more; the 5 x 5 turns a call giving 2 makes, unrolled.
                     {"rows from where a call says", shader("gl_FragColor = g(" + kUntold + ") * r;", before + rowsOf),
                      3 + 1 + 13 * 32},
                     // A start an if picks on a constant in main, which no call gives constants: all 32 turns, and
                     // the sum before them one operation more.
                     {"a loop in main whose start an if picks",
                      shader("r = a + b;\nint i;\nif (N > 16) i = 0; else i = 2;\nwhile (i < 32) {\n" + chain +
                                 "i++;\n}\ngl_FragColor = vec4(r);",
                             before + "const int N = 32;\n"),
                      2 + 32 * 40},
                     {"rows from where a call giving a constant says", shader("gl_FragColor = g(2) * r;", before + rowsOf),
                      2 + 25},
                     {"and a call giving none", shader("gl_FragColor = (g(2) + g(" + kUntold + ")) * r;", before + rowsOf),
                      3 + 2 + 13 * 32},
                     {"a value each turn makes afresh from such a counter",
                      shader("gl_FragColor = g(2);",
                             before + "vec4 g(int n) {\nvec4 c = vec4(0.0);\nfor (int x = -n; x <= n; x++)\n" +
                                 "c = texture2D(t, vec2(float(x), 0.0)) * a;\nreturn c; }\n"),
                      2},
                     // A counter given a constant under an if besides its steps: the driver counts the turns
                     // its steps make where it folds the if away, or keeps the loop (the chain counts 4 turns, and
                     // 3 operations around them, the sums being constants).
                     {"a counter given a constant under an if",
                      kernel("for (int y = 0; y < 4; y++) {\n" + chain + "if (r > 8.0) y = 40;\n}\n"), 3 + 4 * 40},
                     // Rows that may end sooner, by a break, count no more turns than rows that may not.
                     {"a break", kernel(rows(32, "s", "if (r > 8.0) break;\n")), 4 + 13 * 40},
                     // Where the driver may unroll the rows for all the text tells, every turn counts.
                     {"rows of 8 reads", kernel(rows(8, "s")), 4 + 32 * 40},
                     {"an array indexed by the rows' counter", kernel(rows(32, "s", "r *= w[y];\n")), 4 + 32 * 41},
                 });
}

TEST(ShaderLimits, AFunctionCalledWithConstantsCountsAsIfWrittenWithThem) {
  // The rows of a function whose call gives their number count as the same rows written with it: its chain across
  // the rows it keeps counts the turns their reads count (not all 32), its reads those turns, its tokens every turn
  // the driver unrolls.
  const std::string before = "uniform sampler2D t;\n";
  auto g = [&](const std::string& rows) {
    return "vec4 g(int n) {\nvec4 s = vec4(0.0);\nfloat q = a;\nfor (int y = 0; y < " + rows +
           "; y++) {\nfor (int x = 0; x < 32; x++) s += texture2D(t, vec2(float(x), float(y)));\n" +
           repeated(20, "q = q * 0.5 + b;\n") + "}\nreturn s * q; }\n";
  };
  const std::string given = shader("gl_FragColor = g(32);", before + g("n"));
  const std::string written = shader("gl_FragColor = g(0);", before + g("32"));
  for (ShaderLimit limit : {ShaderLimit::ValueChain, ShaderLimit::Samples, ShaderLimit::InlinedTokens})
    EXPECT_EQ(measured(limit, given), measured(limit, written)) << static_cast<int>(limit);
  EXPECT_EQ(measured(ShaderLimit::ValueChain, given), 2 + 13 * 40);
  // And what follows such a call counts as it does after the same written with constants (rows of 16 reads, of
  // which 26 count).
  const std::string rows = "vec4 u = vec4(0.0);\nr = a;\nfor (int y = 0; y < 32; y++) {\nfor (int x = 0; x < 16; "
                           "x++) u += texture2D(t, vec2(float(x), float(y)));\n" +
                           repeated(20, "r = r * 0.5 + a;\n") + "}\ngl_FragColor = g(32) + u * r;";
  EXPECT_EQ(measured(ShaderLimit::ValueChain, shader(rows, before + g("n"))),
            measured(ShaderLimit::ValueChain, shader(rows, before + g("32"))));
  // A chain through a loop the driver unrolls, in a function no loop of which it keeps: the calls tell whether the
  // chain passes its limit (2 turns of 2 operations, or 32 in doubt over the argument's 3, and the sum one more).
  const std::string halving = "float h(int n) { float q = a; for (int i = 0; i < n; i++) q = q * 0.5 + a; return q; }\n";
  EXPECT_EQ(measured(ShaderLimit::ValueChain, shader("r = h(2);", halving)), 2 * 2 + 1);
  EXPECT_EQ(measured(ShaderLimit::ValueChain, shader("r = h(2) + h" + kUntold + ";", halving)), 32 * 2 + 3 + 1);
  // And one passed on by another function: the same chain, found once the call that passes 2 on is read.
  EXPECT_EQ(measured(ShaderLimit::ValueChain, shader("r = hh(2);", halving + "float hh(int n) { return h(n); }\n")),
            2 * 2 + 1);
  // Overloads: which one a call picks, the check does not tell; each counts its turns in doubt.
  const std::string blur = "float blur(int n) { float r = 0.0; for (int i = 0; i < n; i++) { r += texture2D(t, "
                           "vec2(a, float(i))).x; } return r; }\n";
  const std::string blurs = blur + "float blur(float n) { float r = 0.0; for (int i = 0; i < 32; i++) { r += "
                                   "texture2D(t, vec2(n, float(i))).x + texture2D(t, vec2(float(i), n)).x; } "
                                   "return r; }\n";
  EXPECT_EQ(measured(ShaderLimit::Samples, shader("r = blur(2);", before + blur)), 2);
  EXPECT_EQ(measured(ShaderLimit::Samples, shader("r = blur(2.0);", before + blurs)), 64);
  // A function that passes its parameter on to such a function: read again for its calls too, and the calls its
  // body then makes; three functions deep at most, past which a call counts in doubt (2 x 32).
  const std::string nested = blur + "float outer(int n) { return blur(n) + blur(2 * n); }\n"
                                    "float top(int n) { return outer(n + 1); }\nfloat deeper(int n) { return top(n); }\n";
  expectMeasures(ShaderLimit::Samples, {
                                           {"one deep", shader("r = outer(2);", before + nested), 2 + 4},
                                           {"two deep", shader("r = top(1);", before + nested), 2 + 4},
                                           {"three deep", shader("r = deeper(1);", before + nested), 2 * 32},
                                       });
}

TEST(ShaderLimits, AVectorsComponentsThatCountLoopsCarryNothingFromTurnToTurn) {
  // Loops over a vector's components unroll to constants as loops over scalar counters do, whether the components
  // are given their starts one by one or the vector is made anew: what the turns add up carries the same chains.
  const std::string before = "uniform sampler2D t;\n";
  auto nest = [](const std::string& y, const std::string& x, const std::string& at) {
    return "for (" + y + " = -3.0; " + y + " <= 3.0; " + y + " += 1.0) {\nfor (" + x + " = -3.0; " + x + " <= 3.0; " +
           x + " += 1.0) {\ns += texture2D(t, " + at + ");\n}\n}\n";
  };
  auto whiles = [](const std::string& start, const std::string& counter) {
    return repeated(2, start + ";\nwhile (" + counter + " < 32) {\ns += texture2D(t, vec2(float(" + counter +
                           ")));\n" + counter + "++;\n}\n");
  };
  auto kernel = [&](const std::string& declared, const std::string& loops) {
    return shader("vec4 s = vec4(0.0);\n" + declared + loops + "gl_FragColor = s;", before);
  };
  const int64_t scalars = measured(ShaderLimit::ValueChain,
                                   kernel("float oy;\nfloat ox;\n", nest("oy", "ox", "vec2(ox, oy)") +
                                                                          nest("oy", "ox", "vec2(ox, oy) * a")));
  EXPECT_EQ(measured(ShaderLimit::ValueChain,
                     kernel("vec2 o;\n", nest("o.y", "o.x", "o") + nest("o.y", "o.x", "o * a"))),
            scalars);
  EXPECT_EQ(measured(ShaderLimit::ValueChain, kernel("ivec2 c = ivec2(0);\n", whiles("c = ivec2(0, 0)", "c.x"))),
            measured(ShaderLimit::ValueChain, kernel("int i = 0;\n", whiles("i = 0", "i"))));
  // A counter given its start again in each turn of the loop around is a constant in each of its turns too: a
  // value made afresh each turn carries nothing into the next, as where the counter is declared in the turn.
  auto rows = [&](const std::string& declared, const std::string& start) {
    return kernel(declared, "for (int y = 0; y < 8; y++) {\n" + start + ";\nwhile (x < 4.0) {\n" +
                                "s += texture2D(t, vec2(x, float(y)));\nx += 1.0;\n}\nr = a" +
                                repeated(100, " * a") + ";\ns += vec4(r);\n}\n");
  };
  EXPECT_EQ(measured(ShaderLimit::ValueChain, rows("float x;\n", "x = 0.0")),
            measured(ShaderLimit::ValueChain, rows("", "float x = 0.0")));
}

TEST(ShaderLimits, AValueCarriedThroughLoopsInsideOneAnotherGrowsByWhatEachTurnAdds) {
  // A value 300 operations long before the loops, carried through 32 turns that each add two: 364 however the turns
  // nest. (Each turn of a loop around once counted the whole chain it carried, what made it before the loops too.)
  const std::string before = "r = a" + repeated(300, " * a") + ";\n";
  const std::string turn = "r = r * 0.5 + a;\n";
  auto chain = [&](const std::string& loops) {
    return measured(ShaderLimit::ValueChain, shader(before + loops + "if (r > 1000.0) r = 0.0;"));
  };
  const int64_t flat = chain("for (int i = 0; i < 32; i++) {\n" + turn + "}\n");
  EXPECT_LE(flat, 300 + 32 * 2 + 4);
  EXPECT_EQ(chain("for (int j = 0; j < 4; j++) {\nfor (int i = 0; i < 8; i++) {\n" + turn + "}\n}\n"), flat);
  EXPECT_EQ(chain("for (int k = 0; k < 2; k++) {\nfor (int j = 0; j < 2; j++) {\nfor (int i = 0; i < 8; i++) {\n" +
                  turn + "}\n}\n}\n"),
            flat);
  // What a turn of the loop around adds besides its inner loop's turns counts too.
  EXPECT_EQ(chain("for (int j = 0; j < 4; j++) {\nfor (int i = 0; i < 7; i++) {\n" + turn + "}\n" + turn + "}\n"),
            flat);
}

TEST(ShaderLimits, WhatAnIfAssignsIsNoConstantAfterItAndIsPickedByOneOperationMore) {
  // Inside an if, a variable holds what the if assigned; after it, the value of one way through or the other, which
  // the driver picks by a select over both where it flattens the if: one more operation on the chain. (1,024 ifs
  // each adding to one sum, then its abs, crash the driver on a thread of 256 KiB.)
  expectMeasures(ShaderLimit::ValueChain,
                 {
                     // What the abs at the end adds: 2.
                     {"a sum without ifs is a constant", shader(repeated(10, "r += 1.0;\n") + "r = abs(r);"), 2},
                     {"ten ifs adding to it: two operations each, but the first addition, a constant",
                      shader(repeated(10, "if (a > b) r += 1.0;\n") + "r = abs(r);"), 19 + 2},
                     {"an if and its else", shader("if (a > b) r = a; else r = b;\nr = abs(r);"), 1 + 2},
                     {"a value made and read in the if",
                      shader("if (a > b) {\nr = 2.0;\nr = r * a;\nr = r * a;\n}\nr = abs(r);"), 3 + 2},
                 });
  // A bound an if assigns is no constant where the ways through it differ: the driver cannot count the loop, and
  // keeps it, unless it folds the if's condition, which the check cannot tell: in doubt, the loop counts the turns
  // the driver unrolls. Its else starts from what the variables held before the if (the loop after "else " is read
  // in it).
  auto reads = [](const std::string& bound) {
    return shader("vec4 s = vec4(0.0);\nint n = 2;\n" + bound +
                      "for (int i = 0; i < n; i++) s += texture2D(t, vec2(float(i)));\ngl_FragColor = s;",
                  "uniform sampler2D t;\n");
  };
  expectMeasures(ShaderLimit::Samples,
                 {
                     {"a bound assigned before the loop", reads("n = 8;\n"), 8},
                     {"a bound assigned in an if", reads("if (a > b) n = 8;\n"), 32},
                     {"in an if and its else", reads("if (a > b) n = 8;\nelse n = 4;\n"), 32},
                     {"the same both ways", reads("if (a > b) n = 8;\nelse n = 8;\n"), 8},
                     {"what it held already", reads("n = 8;\nif (a > b) n = 8;\n"), 8},
                     {"read in the else", reads("if (a > b) n = 8;\nelse "), 2},
                     {"an if that returns after it assigns", reads("if (a > b) { n = 8; return; }\n"), 2},
                     {"an else that ends in a discard", reads("if (a > b) n = 8;\nelse { n = 4; discard; }\n"), 8},
                     {"a return in an if inside it", reads("if (a > b) { n = 8; if (b > a) return; }\n"), 32},
                     {"read in the else of an if around the one that assigns it",
                      reads("if (a > b) { if (b > a) n = 8; }\nelse "), 2},
                 });
}

TEST(ShaderLimits, ACallCostsItsFunctionWhereverItsBodyStands) {
  // Ten functions, each returning a 20-level expression that calls the next: defined callee first, or each
  // declared first and defined in the order they call one another.
  auto chain = [](bool prototypes) {
    std::string declared, defined;
    for (int k = 0; k < 10; ++k) {
      const std::string name = "g" + std::to_string(k), next = k < 9 ? "g" + std::to_string(k + 1) + "(x)" : "x";
      declared += "float " + name + "(float x);\n";
      const std::string body = "float " + name + "(float x) { return " + next + repeated(19, " * x") + "; }\n";
      defined = prototypes ? defined + body : body + defined;
    }
    return shader("r = g0(a);", (prototypes ? declared : "") + defined);
  };
  EXPECT_EQ(measured(ShaderLimit::ExpressionDepth, chain(true)), measured(ShaderLimit::ExpressionDepth, chain(false)));
  EXPECT_GT(measured(ShaderLimit::ExpressionDepth, chain(true)), 180);  // the chain's, not one function's
  // What a call counts of its function's tokens, reads and branches, and the depth a call's result brings.
  const std::string later = "float h(float x) { if (x > 1.0) return texture2D(t, vec2(x)).x * x * x * x; return x; }\n";
  const std::string first = "uniform sampler2D t;\n" + later,
                    declaredFirst = "uniform sampler2D t;\nfloat h(float x);\n";
  const std::string body = "r = h(a) + h(b);\nfloat d = h(a) * a;";
  for (ShaderLimit limit :
       {ShaderLimit::Samples, ShaderLimit::Branches, ShaderLimit::InlinedTokens, ShaderLimit::ExpressionDepth})
    EXPECT_EQ(measured(limit, shader(body, declaredFirst) + later), measured(limit, shader(body, first)))
        << static_cast<int>(limit);
  // A body waits for every declared overload of a name it calls, even where another is defined.
  const std::string overloads = "float h(int x) { return 1.0; }\n" + declaredFirst;
  EXPECT_EQ(measured(ShaderLimit::ExpressionDepth, shader(body, overloads) + later),
            measured(ShaderLimit::ExpressionDepth, shader(body, first)));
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
          // The size may go with the type, for every name declared with it.
          {"array types", shader("float[10] c, d; vec2[3] e[2]; r = c[0] + d[1] + e[1][0].x;"), 36},
          {"an array type at the top level", shader("r = g[0];", "float[100] g;\n"), 104},
          {"a member of an array type", shader("S s; r = s.c[0];", "struct S { float[10] c; vec2 w; };\n"), 16},
          {"a parameter of an array type",
           shader("float c[5]; r = g(c);", "float g(float[5] p) { return p[0]; }\n"), 14},
      });
  expectMeasures(ShaderLimit::ArrayIndex,
                 {{"a constant index sizes an array", shader("float c[]; c[1000] = a; r = c[3];"), 1001}});
  ShaderLimitFinding f;
  EXPECT_FALSE(checkShaderLimits(shader("float c[int(a)]; r = c[0];").c_str(), f));
  EXPECT_EQ(f.limit, ShaderLimit::ArraySize);
}

// A matrix or array whose one value is made of constants is a constant to the compiler, copied wherever it is read:
// each read at an index the compiler cannot fold counts, once per copy the compiler makes.
TEST(ShaderLimits, ReadsOfConstantTablesAtIndicesThatAreNoConstantsAreCounted) {
  const std::string k = "int k = int(a);\n";
  expectMeasures(
      ShaderLimit::ConstantReads,
      {
          {"each read", shader("mat4 m = mat4(1.0);\n" + k + "vec4 c = m[k] + m[k];\nr = c.x + m[k][1];"), 3},
          {"indices the compiler folds",
           shader("mat4 m = mat4(1.0);\nint j = 2;\n" + k + "r = m[1].x + m[j].y + m[2 + 1][2] + m[1][k];"), 0},
          {"the counter of an unrolled loop", shader("mat4 m = mat4(1.0);\nfor (int i = 0; i < 4; i++) r += m[i].x;"),
           0},
          {"the counter of a loop the compiler keeps",
           shader("mat4 m = mat4(1.0);\nfor (int i = 0; i < int(a); i++) r += m[i].x + m[i].y;"), 2},
          {"a structure's member",
           shader("const S s = S(mat4(1.0));\n" + k + "r = s.m[k].x + s.m[k].y;", "struct S { mat4 m; };\n"), 2},
          {"the counter of a loop around one the compiler keeps",
           shader("mat4 m = mat4(1.0);\nfor (int i = 0; i < 2; i++) { r += m[i].x; for (int j = 0; j < int(a); j++) "
                  "r *= b; }"),
           1},
          {"the turns of an unrolled loop read one copy",
           shader("mat4 m = mat4(1.0);\n" + k + "for (int i = 0; i < 32; i++) r += m[k].x;"), 1},
          {"tables that are no constants: from a uniform, assigned again, of a value not constant",
           shader("mat4 u = mat4(a);\nmat3 w = mat3(1.0);\nw[0][0] = a;\nmat2 z = mat2(1.0);\nz = mat2(2.0);\n"
                  "vec4 c = vec4(1.0);\n" +
                  k + "r = u[k].x + w[k].x + z[k].x + c[k] + arr[k];"),
           0},
          {"assigned once, a constant, a copy, a constructor read in place, a constant array",
           shader("mat2 n;\nn = mat2(2.0);\nconst mat2 c = mat2(1.0);\nmat2 d = c;\nconst float q[2] = float[2](1.0, "
                  "2.0);\n" +
                  k + "r = n[k].x + c[k].x + d[k].x + mat3(a)[k].x + q[k];"),
           5},
          {"each call a copy, once however many turns of an unrolled loop make it",
           shader(k + "r = g(k) + g(k);\nfor (int i = 0; i < 8; i++) r += g(k);",
                  "float g(int k) { mat2 m = mat2(1.0); return m[k].x; }\n"),
           3},
          {"a table passed to a function, which a call may pass a constant",
           shader(k + "r = g(mat2(1.0), k);", "float g(mat2 m, int k) { return m[k].x; }\n"), 1},
      });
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
  expectMeasures(
      ShaderLimit::Functions,
      {{"definitions, not declarations", shader("r = a;", "float g(float x);\nfloat h() { return 1.0; }\n"), 3},
       {"not the bodies read again for calls that give constants",
        shader("r = g(2) + g(3) + g(4);",
               "float g(int n) { float s = 0.0; for (int i = 0; i < n; i++) s += a; return s; }\n"),
        3}});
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
      // A value made in a loop, where it is made: not the loop's end.
      {"void main()\n{\n  float r = 0.0;\n  for (int i = 0; i < 4; i++) {\n    float v = 1.0" + repeated(300, " * r") +
           ";\n    r += v;\n  }\n}\n",
       ShaderLimit::ExpressionDepth, 5, "main"},
      // A deep value used further on: where it was made, in the function that made it.
      {"float g(float x)\n{\n  float v = x" + repeated(200, " * x") +
           ";\n  return v;\n}\nvoid main()\n{\n  float r = g(1.0)" + repeated(100, " * 2.0") + ";\n}\n",
       ShaderLimit::ExpressionDepth, 8, "main"},
      // A chain a function's loop in doubt makes, where a call gives its bound no constant: in the function, where
      // the chain is made (a call that gives one, first, counts 2 turns).
      {"uniform float a;\nfloat h(int n)\n{\n  float q = a;\n  for (int i = 0; i < n; i++) {\n" +
           repeated(20, "    q = q * 0.5 + a;\n") + "  }\n  return q;\n}\nvoid main()\n{\n  gl_FragColor = vec4(h(2) + "
           "h(a > 0.5 ? 2 : 3));\n}\n",
       ShaderLimit::ValueChain, 25, "h"},
      // What the translator's main passes, it passes by what it calls: told of the kernel's function that brings
      // the most.
      {"uniform sampler2D t;\nvoid evaluateDependents() {}\nvoid evaluatePixel()\n{\n" +
           repeated(450, "gl_FragColor += texture2D(t, vec2(0.5));\n") +
           "}\nvoid main()\n{\n  evaluateDependents();\n  evaluatePixel();\n  gl_FragColor += texture2D(t, "
           "vec2(0.5));\n}\n",
       ShaderLimit::Samples, 3, "evaluatePixel"},
      // Reads of a constant table: the read that passes the limit, a loop's where the loop ends kept as a loop.
      {"void main()\n{\n  mat4 m = mat4(1.0);\n  int k = int(gl_FragCoord.x);\n" +
           repeated(13, "  gl_FragColor += m[k];\n") + "}\n",
       ShaderLimit::ConstantReads, 17, "main"},
      {"void main()\n{\n  mat4 m = mat4(1.0);\n" +
           repeated(13, "  for (int i = 0; i < int(gl_FragCoord.x); i++)\n    gl_FragColor += m[i];\n") + "}\n",
       ShaderLimit::ConstantReads, 29, "main"},
      {"varying vec4 p;\nvarying float d[9];\nvarying mat4 m[2];\nvarying vec2 q;\nvoid main() {}\n",
       ShaderLimit::Varyings, 3, ""},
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
      {ShaderLimit::Tokens, 80001, "more than 80000 tokens once macros are expanded"},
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
       "123456 tokens once the functions it calls are inlined (the limit is 80000)"},
      {ShaderLimit::Branches, 2000,
       "2000 ifs and loops with the functions it calls and its loops unrolled (the limit is 1024)"},
      {ShaderLimit::Samples, 1500,
       "1500 texture reads with the functions it calls and its loops unrolled (the limit is 450)"},
      {ShaderLimit::ConstantReads, 13,
       "13 reads of a matrix or array of constants at an index that is no constant with those of the functions it "
       "calls (the limit is 12)"},
      {ShaderLimit::Varyings, 40, "40 components of values passed between the shaders (the driver takes 32)", ""},
      {ShaderLimit::Budget, 130,
       "130% of what the compiler is given at once: texture reads, tokens, operations, ifs and loops, array and "
       "uniform components together (the limit is 100%)",
       ""},
  };
  for (const Case& c : cases) {
    ShaderLimitFinding f;
    f.limit = c.limit;
    f.found = c.found;
    f.allowed = kShaderLimits.of(c.limit);
    f.function = c.function;
    EXPECT_EQ(describeShaderLimit(f), c.text);
  }
  ShaderLimitFinding f;
  f.limit = ShaderLimit::Budget;
  f.found = 101;
  f.allowed = 100;
  f.together = true;
  EXPECT_EQ(describeShaderLimit(f),
            "101% of what the compiler is given at once with the nodes built before it: texture reads, tokens, "
            "operations, ifs and loops, array and uniform components together (the limit is 100%)");
}

TEST(ShaderLimits, ValuesPassedBetweenTheShadersAreCountedInComponents) {
  expectMeasures(ShaderLimit::Varyings,
                 {
                     {"none", shader("r = a;"), 0},
                     {"scalars, vectors and matrices",
                      shader("r = a;", "varying float d0;\nvarying vec3 d1, d2;\nvarying mat3 d3;\n"), 16},
                     {"arrays", shader("r = a;", "varying vec2 d[5];\n"), 10},
                     {"not a local", shader("float varying = 1.0; r = varying;"), 0},
                 });
}

TEST(ShaderLimits, AShaderCostsTheSumOfItsCountsAndAGraphTheSumOfItsShaders) {
  const std::string before =
      "uniform sampler2D t;\nuniform mat4 m;\nuniform float unread;\nuniform vec4 uncalled;\n"
      "float never() { return uncalled.x; }\n";
  const std::string text = shader(
      "for (int i = 0; i < 4; i++) { if (r > a) r += texture2D(t, vec2(a)).x; }\nfloat c[10];\nc[int(a)] = "
      "(m * v).x;\nr += c[1] + arr[0];",
      before);
  ShaderLimitFinding f;
  ShaderCounts counts;
  ASSERT_TRUE(checkShaderLimits(text.c_str(), f, kShaderLimits, &counts));
  EXPECT_EQ(counts.samples, 4);
  EXPECT_EQ(counts.branches, 1 + 4);  // the loop, and its if once a turn
  EXPECT_EQ(counts.arrayComponents, 10 + 4);
  // t, a, m, v and arr; not b or unread, which are not read, nor what a function never called reads.
  EXPECT_EQ(counts.uniformComponents, 1 + 1 + 16 + 4 + 4);
  EXPECT_EQ(counts.tokens, measured(ShaderLimit::InlinedTokens, text));
  // Each count's share of the time and of the memory adds up; a count twice as large costs twice as much. Ifs and
  // loops cost in proportion to the tokens around them: their share goes with the product of the two.
  EXPECT_EQ(shaderCost(ShaderCounts()).percent(), 0);
  auto expectTwiceAsMuch = [](const ShaderCounts& once, const ShaderCounts& twice, double factor) {
    const ShaderCost one = shaderCost(once), two = shaderCost(twice);
    EXPECT_GT(one.time, 0);
    EXPECT_GT(one.memory, 0);
    EXPECT_NEAR(static_cast<double>(two.time), factor * one.time, factor);
    EXPECT_NEAR(static_cast<double>(two.memory), factor * one.memory, factor);
  };
  ShaderCost sum;
  for (int64_t ShaderCounts::*count : {&ShaderCounts::samples, &ShaderCounts::tokens, &ShaderCounts::arrayComponents,
                                       &ShaderCounts::uniformComponents}) {
    ShaderCounts alone, twice;
    alone.*count = counts.*count;
    twice.*count = 2 * counts.*count;
    expectTwiceAsMuch(alone, twice, 2);
    sum += shaderCost(alone);
  }
  // The work of its operations (the product of a matrix and a vector) adds its own share, of the time alone.
  ShaderCounts work;
  work.work = counts.work;
  EXPECT_EQ(work.work, 2 * 16 - 1);
  sum += shaderCost(work);
  ShaderCounts branches;
  branches.branches = 100;
  branches.tokens = 1000;
  EXPECT_EQ(shaderCost({0, 0, 100, 0, 0}).percent(), 0);  // no code for them to carry their masks through
  const ShaderCost withTokens = shaderCost(branches);
  ShaderCounts twiceTheBranches = branches, twiceTheTokens = branches;
  twiceTheBranches.branches *= 2;
  twiceTheTokens.tokens *= 2;
  const ShaderCounts tokensAlone{0, 1000, 0, 0, 0}, twiceTheTokensAlone{0, 2000, 0, 0, 0};
  for (int64_t ShaderCost::*part : {&ShaderCost::time, &ShaderCost::memory}) {
    const int64_t own = withTokens.*part - shaderCost(tokensAlone).*part;  // the ifs' share
    EXPECT_GT(own, 0);
    EXPECT_NEAR(static_cast<double>(shaderCost(twiceTheBranches).*part - shaderCost(tokensAlone).*part), 2.0 * own, 2);
    EXPECT_NEAR(static_cast<double>(shaderCost(twiceTheTokens).*part - shaderCost(twiceTheTokensAlone).*part),
                2.0 * own, 2);
  }
  ShaderCounts linear = counts;
  linear.branches = 0;
  EXPECT_NEAR(static_cast<double>(shaderCost(linear).time), static_cast<double>(sum.time), 5);
  EXPECT_NEAR(static_cast<double>(shaderCost(linear).memory), static_cast<double>(sum.memory), 5);

  // The time and the memory each add up; the larger share decides.
  ShaderBudget budget;
  EXPECT_TRUE(budget.spend({600000, 100000}, f));
  EXPECT_TRUE(budget.spend({100000, 800000}, f));
  EXPECT_FALSE(budget.spend({300001, 0}, f));
  EXPECT_EQ(f.limit, ShaderLimit::Budget);
  EXPECT_EQ(f.found, 101);  // rounded up: never the budget itself
  EXPECT_TRUE(f.together);
  EXPECT_FALSE(budget.spend({0, 100001}, f));
  EXPECT_TRUE(budget.spend({300000, 100000}, f));
  ShaderBudget alone;
  EXPECT_FALSE(alone.spend({2000000, 10}, f));
  EXPECT_EQ(f.found, 200);
  EXPECT_FALSE(f.together);
}

// The work a body's operations cost beyond one a token: its shader's, less that of the same shader without it.
int64_t workOf(const std::string& body, const std::string& before) {
  ShaderLimitFinding f;
  ShaderCounts with, without;
  EXPECT_TRUE(checkShaderLimits(shader(body, before).c_str(), f, kShaderLimits, &with)) << describeShaderLimit(f);
  EXPECT_TRUE(checkShaderLimits(shader("", before).c_str(), f, kShaderLimits, &without));
  return with.work - without.work;
}

TEST(ShaderLimits, OperationsCountTheWorkOfVectorsMatricesAndBuiltIns) {
  const std::string names =
      "uniform vec4 w;\nuniform mat4 m, p;\nuniform mat3 q;\nuniform vec3 u;\nstruct S { vec4 col; };\n"
      "uniform S s;\nstruct T { mat4 a, b; S c[2]; struct { vec2 x; } d; };\nuniform T k[2];\n"
      "vec4 g(float x) { return vec4(x); }\nvec4 h(vec4 x) { return sin(x); }\n";
  const struct {
    const char* what;
    const char* body;
    int64_t expected;
  } rows[] = {
      {"scalars: one operation a token", "r = a * b + a - b / a;", 0},
      {"a vector: one a component", "vec4 c = v * a + v;", 3 + 3},
      {"an assignment that combines", "vec4 c = v; c += w;", 3},
      {"a negation and a choice", "vec4 c = -v; vec4 d = a > b ? v : w;", 3 + 3},
      {"a swizzle picks its components", "vec2 c = v.xy * a;", 1},
      {"a comparison of vectors", "bool e = v == w;", 3},
      {"a product of matrices: a multiplication and an addition a term", "mat4 c = m * p;", 2 * 16 * 4 - 1},
      {"of a matrix and a vector", "vec4 c = m * v; vec4 d = v * m;", 2 * (2 * 4 * 4 - 1)},
      {"of smaller matrices", "mat3 c = q * q; vec3 d = q * u;", (2 * 9 * 3 - 1) + (2 * 3 * 3 - 1)},
      {"a product assigned", "mat4 c = m; c *= p;", 2 * 16 * 4 - 1},
      {"a matrix by a number: one a component", "mat4 c = m * a;", 15},
      {"a matrix's column and an array's element", "vec4 t[2]; t[0] = v; vec4 c = m[1] * a + t[0];", 3 + 3},
      {"a sine: some thirty a component", "vec4 c = sin(v); float d = sin(a);", (4 * 30 - 1) + (30 - 1)},
      {"a power", "vec4 c = pow(v, w);", 4 * 54 - 1},
      {"built-ins that give a number", "float c = dot(v, w) * a + length(v);", (4 * 3 - 1) + (4 * 3 - 1)},
      {"a constructor costs nothing, what it makes is a vector", "vec4 c = vec4(a) * a;", 3},
      {"a function of the shader's gives its own shape", "float c = f(a) * a; vec4 d = g(a) * a;", 0 + 3},
      {"and its work at each call", "vec4 c = h(v) + h(w);", 2 * (4 * 30 - 1) + 3},
      {"a structure's members have their types' shapes", "vec4 c = s.col * a;", 3},
      {"though named like a swizzle", "mat4 c = k[1].a * k[0].b;", 2 * 16 * 4 - 1},
      {"inside structures and arrays of them", "vec4 c = k[0].c[1].col * a; vec2 d = k[1].d.x * a;", 3 + 1},
      {"a shape not known counts as the widest vector", "vec4 c = s.nothing * a;", 3},
      {"an unrolled loop: each turn", "vec4 c = v; for (int i = 0; i < 32; i++) c = sin(c);", 32 * (4 * 30 - 1)},
  };
  for (const auto& r : rows) EXPECT_EQ(workOf(r.body, names), r.expected) << r.what << "\n" << r.body;

  // A loop the driver keeps, of rows of reads: its reads count for the turns that hold as many as the driver could
  // make if it unrolled it after all, its work only for the turns it could unroll if each operation were one of
  // its instructions.
  const std::string rows25 =
      "vec4 c = vec4(0.0);\nfor (int y = 0; y < 25; y++) {\n  for (int x = 0; x < 25; x++) {\n"
      "    c += texture2D(t, vec2(float(x), float(y))) * exp(-float(x * x + y * y) / a);\n  }\n}\ngl_FragColor = c;";
  ShaderLimitFinding f;
  ShaderCounts kept;
  ASSERT_TRUE(checkShaderLimits(shader(rows25, "uniform sampler2D t;\n").c_str(), f, kShaderLimits, &kept))
      << describeShaderLimit(f);
  const int64_t tap = workOf("vec4 c = vec4(0.0); c += texture2D(t, vec2(a, b)) * exp(-a / b); gl_FragColor = c;",
                             "uniform sampler2D t;\n");
  EXPECT_EQ(kept.samples, 16 * 25);
  EXPECT_GE(kept.work, 25 * tap);
  EXPECT_LE(kept.work, 4 * 25 * tap);  // 832 instructions hold 4 turns of some 225 operations
  // Reads whose coordinates uniforms scale count fewer rows (6 of 32 rows of 32, four instructions a read), and the
  // work still counts the rows its operations allow (9, of some 96 operations a row).
  const std::string scaled = "uniform sampler2D t;\nuniform vec2 rate;\nuniform vec2 size;\n"
                             "vec4 sampled(vec2 c) { return texture2D(t, c * rate / size); }\n";
  const std::string rows32 =
      "vec4 c = vec4(0.0);\nfor (int y = 0; y < 32; y++) {\n  for (int x = 0; x < 32; x++) {\n"
      "    c += sampled(vec2(float(x), float(y)));\n  }\n}\ngl_FragColor = c;";
  ShaderCounts scaledRows;
  ASSERT_TRUE(checkShaderLimits(shader(rows32, scaled).c_str(), f, kShaderLimits, &scaledRows))
      << describeShaderLimit(f);
  const int64_t row = workOf("vec4 c = vec4(0.0);\nfor (int x = 0; x < 32; x++) c += sampled(vec2(float(x), a));\n"
                             "gl_FragColor = c;",
                             scaled);
  EXPECT_EQ(scaledRows.samples, 6 * 32);
  EXPECT_EQ(scaledRows.work, 9 * row);
}

TEST(ShaderLimits, AnIfOutsideLoopsCarriesItsMaskThroughTheWorkAfterIt) {
  const std::string names =
      "uniform mat4 m;\nuniform int count;\nvoid grow(inout mat4 x) { x = x * m; }\n"
      "void choose(inout float x) { if (x > a) x = a; }\n";
  auto masked = [&](const std::string& body, const std::string& functions = "") {
    ShaderLimitFinding f;
    ShaderCounts counts;
    EXPECT_TRUE(checkShaderLimits(shader(body, names + functions).c_str(), f, kShaderLimits, &counts))
        << describeShaderLimit(f);
    return counts.maskedWork;
  };
  const std::string ifs = "if (a > 0.1) r += 1.0;\nif (a > 0.2) r += 1.0;\nif (a > 0.3) { if (b > 0.4) r += 1.0; }\n";
  const int64_t product = 2 * 16 * 4 - 1;
  EXPECT_EQ(masked(ifs + "mat4 n = m * m;"), 4 * product);                       // four ifs before it
  EXPECT_EQ(masked("mat4 n = m * m;\n" + ifs), 0);                              // none before it
  EXPECT_EQ(masked("for (int i = 0; i < count; i++) { " + ifs + " }\nmat4 n = m * m;"), 0);  // in a loop
  EXPECT_EQ(masked(ifs + "mat4 n = m;\ngrow(n);\ngrow(n);"), 2 * 4 * product);  // the work of calls
  EXPECT_EQ(masked("choose(r);\nmat4 n = m * m;"), product);  // a function's ifs, where it is called
  EXPECT_EQ(masked("mat4 n = m * m;\nchoose(r);"), 0);
  EXPECT_EQ(masked("for (int i = 0; i < count; i++) choose(r);\nmat4 n = m * m;"), 0);
  // From 512 ifs before it, the work counts 512 more (the driver's memory for it steps up there), in the function
  // and where a call stands. Each if assigns a variable of its own, as the sum of one would pass its chain's limit.
  auto manyIfs = [](int n) {
    return numbered(n, [](long k) {
      const std::string v = "v" + std::to_string(k);
      return "float " + v + " = 0.0;\nif (a > 0." + std::to_string(k + 1) + ") " + v + " = 1.0;\n";
    });
  };
  EXPECT_EQ(masked(manyIfs(511) + "mat4 n = m * m;"), 511 * product);
  EXPECT_EQ(masked(manyIfs(512) + "mat4 n = m * m;"), 1024 * product);
  EXPECT_EQ(masked(manyIfs(600) + "mat4 n = m;\ngrow(n);"), 1112 * product);
  // Where only a caller's ifs and its callee's together reach 512, the callee's work after them takes the step.
  const std::string callee = "float late() {\n" + manyIfs(300) + "mat4 n = m * m;\nreturn n[0][0];\n}\n";
  EXPECT_EQ(masked(manyIfs(300) + "r = late();", callee), (300 + 300 + 512) * product);
  EXPECT_EQ(masked(manyIfs(200) + "r = late();", callee), (300 + 200) * product);
}

TEST(ShaderLimits, TheWorksShareOfTheTimeGrowsFasterThanTheWork) {
  // The amount spends the budget's time alone; half of it, less than half; the memory, nothing.
  ShaderCounts whole, half;
  whole.work = kShaderWorkAmount;
  half.work = kShaderWorkAmount / 2;
  EXPECT_EQ(shaderCost(whole).time, 1000000);
  EXPECT_EQ(shaderCost(whole).memory, 0);
  EXPECT_NEAR(static_cast<double>(shaderCost(half).time), 1e6 * std::pow(0.5, kShaderWorkPower), 1);
  EXPECT_LT(shaderCost(half).time, 500000);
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
      // Bodies kept until what they call is defined, and what is never defined.
      "float f(float x);\nfloat g(float y { return f(y); }\nvoid main() {}",
      "float f(float x);\nvoid main() { f(",
      "float f(float x);\nvoid main() { float r = f(1.0); }",
      "float f(float x);\nfloat g(float x);\nfloat f(float x) { return g(x); }\nfloat g(float x) { return f(x); }",
      "float f(float x);\nfloat f(float x) const { return x; }\nvoid main() { f(1.0); }",
      "void main() { int i = 0; do { i++; } while (i < 4) }",
      "void main() { for (int i = 0; i < min(4, ); i = i +) {} while (i != ) {} }",
  };
  for (const char* t : texts) {
    ShaderLimitFinding f;
    EXPECT_TRUE(checkShaderLimits(t, f)) << t << ": " << describeShaderLimit(f);
  }
  ShaderLimitFinding f;
  EXPECT_TRUE(checkShaderLimits(nullptr, f));
}

}  // namespace
