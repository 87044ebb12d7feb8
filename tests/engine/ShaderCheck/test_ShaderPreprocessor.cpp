// The shader check's preprocessor against the driver's (Mesa's): which group of a condition it reads, the tokens
// it hands the compiler and how they meet, the line numbers __LINE__ tells, the findings only the preprocessor
// makes, and what the preprocessor's own work may cost. Where the driver decides, the driver is asked: a shader
// that compiles only if the driver reads it the way the check does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLCompile.h"
#include "GLFixture.h"
#include "MeasuredLimits.h"
#include "OnStack.h"
#include "RepeatedText.h"
#include "ShaderLimits.h"
#include "ShaderPreprocessor.h"

namespace {

// The compiler's tokens of a text as the check hands them on, one space between each.
std::string tokens(const std::string& text) {
  const ShaderLimitValues limits = wide();
  ShaderLimitFinding finding;
  ShaderPreprocessor preprocessor(text, limits, finding);
  std::string out;
  for (ShaderToken t; preprocessor.peek(t); preprocessor.take()) out += (out.empty() ? "" : " ") + std::string(t.text);
  return out;
}

// The first finding of the check on a text with the real limits: which, its line and its words.
struct Found {
  bool any = false;
  ShaderLimit limit = ShaderLimit::Tokens;
  uint32_t line = 0;
  std::string words;
};
Found found(const std::string& text) {
  ShaderLimitFinding f;
  Found r;
  r.any = !checkShaderLimits(text.c_str(), f);
  r.limit = f.limit;
  r.line = f.line;
  r.words = describeShaderLimit(f);
  return r;
}

const char kVertex[] = "void main() { gl_Position = gl_Vertex; }\n";
const char kValid[] = "void main() { gl_FragColor = vec4(1.0); }\n";
const char kBroken[] = "void main() { gl_FragColor = ; }\n";

using DriverPreprocessor = GLFixture;

struct Condition {
  const char* what;
  std::string before;  // directives ahead of the condition, from the shader's first line
  std::string condition;
  int group;                 // 1: the #if group, 0: the #else group, -1: both, as only the driver can tell
  bool driverFails = false;  // the driver reports the condition: the shader never compiles
};

TEST_F(DriverPreprocessor, ConditionsAreDecidedAsTheDriverDecidesThem) {
  const Condition cases[] = {
      {"integers exact past a double's precision", "", "9007199254740993 != 9007199254740992", 1},
      {"a sum past the largest integer wraps", "", "0x7fffffffffffffff + 1 < 0", 1},
      {"so does a product", "", "4294967296 * 4294967296 == 0", 1},
      {"an integer written past the largest is the largest", "", "18446744073709551616 == 0x7fffffffffffffff", 1},
      {"octal, hexadecimal, a u", "", "010 + 0x10 + 1u == 25", 1},
      {"a shift by its count's last six bits", "", "(1 << 64) == 1 && (8 >> 65) == 4 && (1 << -1) < 0", 1},
      {"a right shift keeps the sign", "", "(-8 >> 1) == -4", 1},
      {"division and remainder truncate", "", "-7 / 2 == -3 && -7 % 2 == -1", 1},
      {"unary operators", "", "!0 + ~0 + - -1 + +1 == 2", 1},
      {"true is a name, and names are 0", "", "true || not_a_macro", 0},
      {"defined, with and without parentheses", "#define X\n", "defined X && defined(X) && !defined Y", 1},
      {"defined made by a macro", "#define D defined(X)\n#define X\n", "D", 1},
      {"__LINE__ as #line sets it", "#line 999\n", "__LINE__ == 999", 1},
      {"__FILE__ as #line sets it", "#line 5 7\n", "__FILE__ == 7", 1},
      {"lines end at \\r\\n, \\n\\r and \\r", "\r\n\n\r\r\r", "__LINE__ == 5", 1},
      {"a backslash joins lines that keep their numbers", "#define A 1 \\\n+ 1\n", "A == 2 && __LINE__ == 3", 1},
      {"__VERSION__ is 110 by default", "", "__VERSION__ == 110", 1},
      {"__VERSION__ as #version sets it", "#version 120\n", "__VERSION__ == 120", 1},
      {"__LINE__ is no macro to defined", "", "defined(__LINE__) || defined(__FILE__)", 0},
      {"a division by zero is worth its left side", "", "1 / 0", 1, true},
      {"a name only the driver knows", "", "GL_ARB_texture_rectangle", -1},
      {"a condition only the driver can decide", "", "defined(GL_ARB_texture_rectangle) && 1", -1},
      {"and a condition the driver cannot read", "", "1 +", -1, true},
  };
  for (const Condition& c : cases) {
    const std::string text = c.before + "#if " + c.condition + "\nyes\n#else\nno\n#endif\n";
    EXPECT_EQ(tokens(text), c.group < 0 ? "yes no" : c.group ? "yes" : "no") << c.what;
    if (c.group < 0) continue;
    // The driver compiles the shader only if it reads the group the check read.
    const std::string taken = c.before + "#if " + c.condition + "\n" + (c.group ? kValid : kBroken) + "#else\n" +
                              (c.group ? kBroken : kValid) + "#endif\n";
    EXPECT_EQ(compileAndLink(kVertex, taken).empty(), !c.driverFails)
        << c.what << ": " << compileAndLink(kVertex, taken);
  }
}

struct Text {
  const char* what;
  std::string shader;    // a whole fragment shader
  std::string expected;  // the tokens the check hands on, somewhere among the shader's
  bool compiles;         // whether the driver compiles it: only if it reads it as the check does
};

TEST_F(DriverPreprocessor, TheCompilerReadsTheTokensTheDriverPrints) {
  auto shader = [](const std::string& before, const std::string& statements) {
    return before + "void main() {\nfloat a = 1.0;\n" + statements + "\ngl_FragColor = vec4(a);\n}\n";
  };
  const Text cases[] = {
      {"tokens that meet with no space between join", shader("#define F(x) x\n", "float ab = a;\na = F(a)F(b);"),
       "= ab ;", true},
      {"a number and what follows it", shader("#define X 1\n", "a = X.5;"), "= 1.5 ;", true},
      {"a space after a macro's text stays", shader("#define Y 1 \n", "a = Y.5;"), "= 1 .5 ;", false},
      {"the driver keeps a macro's - from another", shader("#define M -1.0\n", "a = -M;"), "= - - 1.0 ;", true},
      {"but not a function-like one's", shader("#define N(x) -x\n", "a = -N(1.0);"), "= -- 1.0 ;", false},
      {"an empty argument leaves nothing", shader("#define F(x) x x x\n", "a = 1.0 F();"), "= 1.0 ;", true},
      {"pasted names", shader("#define C(x, y) x ## y\n", "float C(b, c) = a; a = bc;"), "float bc =", true},
      {"pasted in a chain", shader("#define N b ## c ## d\n", "float N = a; a = bcd;"), "float bcd =", true},
      {"pasted onto an empty argument", shader("#define C(x, y) x ## y\n", "a = C(, a);"), "= a ;", true},
      {"pasted operators", shader("#define C(x, y) x ## y\n", "bool b = a C(=, =) a;"), "a == a", true},
      {"a paste the driver refuses", shader("#define C(x, y) x ## y\n", "a = a C(+, +) 1.0;"), "a + 1.0", false},
      {"a name met again inside the arguments of its own expansion",
       shader("", "float A = 2.0;\n#define f(x) x\n#define A f\na = A(A);"), "= A ;", true},
      {"a call's arguments on the following lines", shader("#define F(x) x\n", "a = F\n(\n2.0\n);"), "= 2.0 ;", true},
      {"but not after a macro that names the function", shader("#define F(x) x\n#define G F\n", "a = G\n(2.0);"),
       "= F ( 2.0 )", false},
      {"a directive is found by its first letters", shader("#defineX 2.0\n", "a = X;"), "= 2.0 ;", true},
      {"and so is #undef", shader("#define X 2.0\n#undefX\n", "float X = a;"), "float X =", true},
      {"#pragma takes its line as it stands", shader("#pragma x /*\n", "a = 2.0;\n/* */"), "= 2.0 ;", true},
      {"a backslash joins a name", shader("", "float b\\\nc = a;\na = bc;"), "float bc =", true},
      {"\\n\\r is one line end to join", shader("#define A 1.0 + \\\n\r1.0\n", "a = A;"), "= 1.0 + 1.0 ;", true},
      {"a '#' in a line of text", shader("", "a = a # a;"), "a # a", false},
      {"a group left out ends at the first '#' of a line", "#if 0\nx #endif\n" + shader("", ""), "void main", true},
      {"past a word the driver does not know", "#if 0\n# x endif\n" + shader("", ""), "void main", true},
      {"even inside one", "#if 0\n#xendif\n" + shader("", ""), "void main", true},
      {"a quoted run hides a comment's start", "#if 0\n\"/*\"\n#endif\n" + shader("", ""), "void main", true},
      {"a comment's start does not", "#if 0\n/*\n#endif\n" + shader("", "") + "*/", "", false},
  };
  for (const Text& c : cases) {
    const std::string t = tokens(c.shader);
    EXPECT_NE((" " + t + " ").find(" " + c.expected + " "), std::string::npos) << c.what << "\n" << t;
    EXPECT_EQ(compileAndLink(kVertex, c.shader).empty(), c.compiles)
        << c.what << ": " << compileAndLink(kVertex, c.shader);
  }
}

TEST(ShaderPreprocessor, LinesAreNumberedAsTheDriverNumbersThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\n__LINE__", "a 2"},
      {"a/*\n\n*/ __LINE__", "a 3"},
      {"a\r\n__LINE__", "a 2"},
      {"a\n\r__LINE__", "a 2"},
      {"a\r\r__LINE__", "a 3"},
      {"a\\\nb\n__LINE__", "ab 3"},
      // In a call's arguments, the line of the argument's last token; elsewhere, of the line's.
      {"#define F(x) x\nF(\n\n__LINE__)", "4"},
      {"#define F(x) x\nF(__LINE__\n\n)", "2"},
      {"#define F(x) x\n__LINE__ F(\n\n1)", "4 1"},
      // A line of a macro's text is the line it was defined on.
      {"#define L __LINE__\n#define G(x) F(x L)\n#define F(x) x\nG(\n1)", "1 2"},
      {"#line 10 20\n__FILE__ __LINE__", "20 10"},
      // The driver keeps lines in an int.
      {"#line 4294967295\n__LINE__\n__LINE__", "- 1 0"},
      {"#define P(x, y) x ## y\n#line 4294967294\nP(__LINE__, 3)", "- 23"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.first), c.second) << c.first;
}

TEST(ShaderPreprocessor, WhatOnlyTheDriverKnowsIsFollowedBothWaysOrFound) {
  // Every group of a chain on an extension is read, and a macro defined or undefined in one of them may be either:
  // asking whether it is defined is asking the driver, expanding it is a finding.
  const std::string maybe = "#ifdef GL_ARB_texture_rectangle\n#define HAVE 1\n#endif\n";
  EXPECT_EQ(tokens(maybe + "#ifdef HAVE\nyes\n#else\nno\n#endif\n"), "yes no");
  EXPECT_EQ(tokens(maybe + "#if defined(HAVE) && 1\nyes\n#endif\n"), "yes");
  // The same definition again, read or not, leaves the macro as it was.
  EXPECT_EQ(tokens("#define N 1\n#ifdef GL_ARB_texture_rectangle\n#define N 1\n#endif\nN\n"), "1");
  const struct {
    const char* what;
    std::string text;
    uint32_t line;
  } findings[] = {
      {"a macro the driver may define otherwise, expanded",
       "#ifdef GL_ARB_texture_rectangle\n#define N 1\n#else\n#define N 2\n#endif\nfloat a = N;\n", 6},
      {"one the driver may not have defined", "#define N 1\n#ifdef GL_ARB_texture_rectangle\n#undef N\n#endif\nN\n", 5},
      {"in a condition", maybe + "#if HAVE\n#endif\n", 4},
      {"a line the driver reads as a directive only while it skips the group",
       "#ifdef GL_ARB_texture_rectangle\nx #endif\n#endif\n", 2},
      {"a line the driver reads as another directive while it skips the group",
       "#ifdef GL_ARB_texture_rectangle\n#x endif\n#endif\n", 2},
  };
  for (const auto& f : findings) {
    const Found r = found(f.text);
    EXPECT_TRUE(r.any && r.limit == ShaderLimit::DriverDependent) << f.what;
    EXPECT_EQ(r.line, f.line) << f.what;
  }
  // After a #line the driver may not read, no line number is known: a condition on one is the driver's.
  EXPECT_EQ(tokens("#ifdef GL_ARB_texture_rectangle\n#line 20\n#endif\n#if __LINE__ == 4\nyes\n#else\nno\n#endif\n"),
            "yes no");
}

TEST(ShaderPreprocessor, AConditionThatWouldEndTheDriversProcessIsFound) {
  // The processor traps on the least integer divided by -1, which the driver's preprocessor does not check for.
  const std::string least = "(-9223372036854775807 - 1)";
  const struct {
    const char* what;
    std::string text;
    bool isFinding;
  } cases[] = {
      {"divided", "#if " + least + " / -1\n#endif\n", true},
      {"a remainder", "\n#if " + least + " % -1 + 1\n#endif\n", true},
      {"behind a condition that is false: the driver works out all of it", "#if 0 && " + least + " / -1\n#endif\n",
       true},
      {"by a name only the driver knows the value of", "#if " + least + " / -GL_ARB_texture_rectangle\n#endif\n", true},
      {"before the driver finds it cannot read the rest", "#if " + least + " / -1 1\n#endif\n", true},
      {"in an #elif the driver may work out", "#if GL_ARB_texture_rectangle\n#elif " + least + " / -1\n#endif\n", true},
      {"by another number", "#if " + least + " / -2 < 0\n#endif\n", false},
      {"in a group left out", "#if 0\n#if " + least + " / -1\n#endif\n#endif\n", false},
      {"in an #elif after a group taken", "#if 1\n#elif " + least + " / -1\n#endif\n", false},
  };
  for (const auto& c : cases) {
    const Found r = found(c.text);
    EXPECT_EQ(r.any && r.limit == ShaderLimit::ConditionDivision, c.isFinding) << c.what;
    if (c.isFinding) {
      EXPECT_EQ(r.line, c.text[0] == '\n' || c.text.find("#elif") != std::string::npos ? 2u : 1u) << c.what;
    }
  }
}

TEST(ShaderPreprocessor, TheBudgetCountsThePreprocessorsWork) {
  // Each use of a parameter whose argument is empty is a step where it is substituted and one where its placeholder
  // is scanned again, though it makes nothing the compiler sees.
  auto emptyArguments = [](long uses, long calls) {
    return measured(ShaderLimit::MacroExpansion,
                    "#define F(x)" + repeated(uses, " x") + "\n" + repeated(calls, "F()\n"));
  };
  EXPECT_EQ(emptyArguments(20, 10) - emptyArguments(10, 10), 10 + 10 * 10 * 2);
  // A chain of pastes grows one name: steps in its length, characters in its square, as the driver copies what was
  // pasted so far each time.
  auto chain = [](long n, ShaderLimit limit) {
    return measured(limit, "#define N b" + repeated(n - 1, " ## b") + "\nN\n");
  };
  EXPECT_EQ(chain(201, ShaderLimit::MacroExpansion) - chain(101, ShaderLimit::MacroExpansion),
            chain(101, ShaderLimit::MacroExpansion) - chain(1, ShaderLimit::MacroExpansion));
  // Read: the macro's name twice, n letters and n - 1 pastes of two characters; pasted: 2 + 3 + ... + n; handed
  // on: n.
  auto characters = [](long n) { return 2 + n + 2 * (n - 1) + (n * (n + 1) / 2 - 1) + n; };
  EXPECT_EQ(chain(100, ShaderLimit::PreprocessorCharacters), characters(100));
  // The driver looks for every macro among the expansions under way: a chain of them costs in its square.
  auto expansions = [](long n) {
    return measured(
        ShaderLimit::MacroExpansion,
        "#define A0 a\n" +
            numbered(n, [](long k) { return "#define A" + std::to_string(k + 1) + " A" + std::to_string(k) + "\n"; }) +
            "A" + std::to_string(n) + "\n");
  };
  const int64_t base = expansions(0), one = expansions(100) - base, two = expansions(200) - base;
  EXPECT_GT(two, 3 * one);
}

TEST(ShaderPreprocessor, TheLimitsOfThePreprocessorsOwn) {
  EXPECT_EQ(
      measured(ShaderLimit::ConditionNesting, "#if " + repeated(300, "(") + "1" + repeated(300, ")") + "\n#endif"),
      300);
  EXPECT_EQ(measured(ShaderLimit::ConditionNesting, "#if " + repeated(300, "- ") + "1\n#endif"), 300);
  EXPECT_EQ(measured(ShaderLimit::ConditionNesting, "#if " + repeated(300, "1 + ") + "1\n#endif"), 1);
  EXPECT_EQ(
      measured(ShaderLimit::MacroParameters,
               "#define F(" + numbered(100, [](long k) { return (k ? ",p" : "p") + std::to_string(k); }) + ") 1\n"),
      100);
  // A name as read, as pasted, and as it reaches the compiler where tokens meet.
  EXPECT_EQ(measured(ShaderLimit::TokenLength, "float " + std::string(2000, 'b') + ";"), 2000);
  EXPECT_EQ(measured(ShaderLimit::TokenLength, "#define N b" + repeated(1999, " ## b") + "\nN\n"), 2000);
  EXPECT_EQ(measured(ShaderLimit::TokenLength,
                     "#define F(x) x\nF(" + std::string(1000, 'b') + ")F(" + std::string(1000, 'c') + ")\n"),
            2000);
  // Lines joined by a backslash: once a line is joined, at each later backslash and then at the line's end the
  // driver searches on from there for a '\r' (to the end, where there is none) and for a '\n'.
  const long k = 100, m = 1000;
  const std::string text = "\\\n" + std::string(k, '\\') + "x\n" + std::string(m, 'y');
  const long size = static_cast<long>(text.size()), lineEnd = k + 3;
  int64_t searched = 0;
  for (long from = 2; from <= k + 2; ++from) searched += (size - from) + (lineEnd - from);
  EXPECT_EQ(measured(ShaderLimit::LineJoins, text), searched);
  EXPECT_EQ(measured(ShaderLimit::LineJoins, "a\nb\\c\n"), 0);
}

TEST(ShaderPreprocessor, EachFindingOfThePreprocessorNamesItsLineAndSaysWhatWasFound) {
  const std::string least = "(-9223372036854775807 - 1)";
  const struct {
    std::string text;
    ShaderLimit limit;
    uint32_t line;  // 0: any
    const char* words;
  } cases[] = {
      {"#define F(x) x\nfloat r = F(" + repeated(250000, "a ") + ");\n", ShaderLimit::MacroExpansion, 2,
       "more than 250000 steps of the preprocessor (tokens it reads, makes, scans and pastes)"},
      {"a\n#define F(" + numbered(65, [](long k) { return (k ? ",p" : "p") + std::to_string(k); }) + ") 1\n",
       ShaderLimit::MacroParameters, 2, "a macro of more than 64 parameters"},
      {"a\nb\nfloat " + std::string(1025, 'b') + ";", ShaderLimit::TokenLength, 3,
       "a name or other token of more than 1024 characters"},
      {"#define N b" + std::string(999, 'x') + "\n" + repeated(4100, "r += N;\n"), ShaderLimit::PreprocessorCharacters,
       0, "more than 4000000 characters in the tokens the preprocessor reads and makes"},
      {"\\\n" + std::string(40000, '\\') + "\n", ShaderLimit::LineJoins, 1,
       "lines joined by backslashes in a way that has the driver search more than 1000000000 characters"},
      {"a\n#if " + repeated(257, "(") + "1" + repeated(257, ")") + "\n#endif\n", ShaderLimit::ConditionNesting, 2,
       "a preprocessor condition nested more than 256 deep"},
      {"a\n#if " + least + " / -1\n#endif\n", ShaderLimit::ConditionDivision, 2,
       "a preprocessor condition that may divide the least integer by -1, which ends the driver's process"},
      {"#ifdef GL_ARB_texture_rectangle\n#define N 1\n#endif\nN\n", ShaderLimit::DriverDependent, 4,
       "preprocessor text that the driver reads one way or another depending on the extensions it has"},
  };
  for (const auto& c : cases) {
    const Found r = found(c.text);
    EXPECT_TRUE(r.any && r.limit == c.limit) << c.words << ": " << r.words;
    if (c.line) {
      EXPECT_EQ(r.line, c.line) << c.words;
    }
    EXPECT_EQ(r.words, c.words);
  }
}

TEST(ShaderPreprocessor, AGroupTheDriverReadsIsMeasured) {
  // The driver reads this group: a sum deep enough to end its process behind a condition a check reading numbers
  // as doubles, or saturating them, would take as false.
  for (const char* condition : {"9007199254740993 != 9007199254740992", "0x7fffffffffffffff + 1 < 0",
                                "4294967296 * 4294967296 == 0", "defined X"}) {
    const std::string text = std::string("#define X\n#line 999\n#if ") + condition + "\nvoid main() { float r = 1.0" +
                             repeated(40000, " + 1.0") + "; }\n#endif\n";
    const Found r = found(text);
    EXPECT_TRUE(r.any) << condition;
    EXPECT_NE(r.limit, ShaderLimit::MacroExpansion) << condition;  // the sum itself is what is found
  }
}

TEST(ShaderPreprocessor, TheReadingDoesNotRecurse) {
  // Each at the largest its limit keeps, on a stack far smaller than a recursion through them would need.
  const std::string cases[] = {
      "#define F(x) (x)\nfloat r = " + repeated(64, "F(") + "a" + repeated(64, ")") + ";",
      "#if " + repeated(256, "(") + "1" + repeated(256, ")") + "\nx\n#endif\n",
      "#if " + repeated(256, "-") + "1\nx\n#endif\n",
      "#define A0 a\n" +
          numbered(400, [](long k) { return "#define A" + std::to_string(k + 1) + " A" + std::to_string(k) + "\n"; }) +
          "A400\n",
      "#define N b" + repeated(1023, "##b") + "\nN\n",
      repeated(20000, "#if 1\n") + repeated(20000, "#endif\n"),
  };
  for (const std::string& text : cases) {
    EXPECT_TRUE(runOnStack(64 * 1024, [&] {
      const Found r = found(text);
      EXPECT_FALSE(r.any) << text.substr(0, 60) << ": " << static_cast<int>(r.limit);
    }));
  }
}

}  // namespace
