/*
 * Tests that kernel texts, parsed by PBKParser into a pbKernelInfo, yield the expected model
 * fields and the expected rebuilt body. The body is the kernel's text with declarations reduced to
 * one line each, metadata dropped and comments blanked. Most tests are tables of rows walked under
 * SCOPED_TRACE, so a failing expectation names the row's input. The helpers parseInto,
 * onlyParameter, findParameter and body hold the shared set-up. One full kernel, golden.pbk, is
 * compared against a stored golden body.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "GoldenFile.h"
#include "HostFixture.h"
#include "PBKParser.h"

namespace {

using KernelParser = HostFixture;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty text, which then
// shows up as a failed golden or field comparison.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The aeString is built from data and size rather than a C string, so bytes after an embedded NUL
// still reach the parser, as the "embedded NUL" row needs.
void parseInto(const std::string& text, pbKernelInfo& kernel) {
  PBKParser parser(aeString(text.data(), text.size()), kernel);
  parser.parse();
}

// Copies by size, not up to the first NUL, so the comparison covers the body's full length.
std::string body(const pbKernelInfo& k) { return std::string(k.body.c_str(), k.body.size()); }

// Returns the first parameter whose name matches exactly, or nullptr; callers ASSERT_TRUE the
// result before dereferencing it.
const pbParameter* findParameter(const pbKernelInfo& k, const char* name) {
  for (const pbParameter& p : k.parameters)
    if (std::strcmp(p.name, name) == 0) return &p;
  return nullptr;
}

// One kernel that sets every field, so a parser change that drops or misreads any field, or alters
// the rebuilt body, fails here.
TEST_F(KernelParser, GoldenKernelFillsEveryFieldAndRebuildsTheBody) {
  const std::string dir = TSY_SOURCE_DIR "/tests/engine/data/";
  pbKernelInfo k;
  parseInto(readFile(dir + "golden.pbk"), k);

  expectGolden("tests/engine/data/golden.body", body(k));

  EXPECT_STREQ(k.name, "GoldenKernel");
  EXPECT_EQ(k.languageVersion, 1);
  EXPECT_STREQ(k.nameSpace, "tessaly.tests");
  EXPECT_STREQ(k.vendor, "Tessaly");
  EXPECT_EQ(k.version, 3);
  // The description mentions "version" and contains ">", yet must come back whole while version
  // stays 3, so the quoted text is not read as keys or as the end of the metadata.
  EXPECT_EQ(k.description, aeString("Every field of the model; mentions version and > inside"));

  ASSERT_EQ(k.inputs.size(), 2u);
  EXPECT_STREQ(k.inputs[0].name, "src");
  EXPECT_STREQ(k.inputs[1].name, "mask");
  EXPECT_EQ(k.inputs[1].type, pbVariable::pbImage4);
  EXPECT_EQ(k.output.type, pbVariable::pbPixel4);
  EXPECT_STREQ(k.output.name, "dst");

  ASSERT_EQ(k.dependents.size(), 3u);
  EXPECT_STREQ(k.dependents[0].name, "offset");
  EXPECT_EQ(k.dependents[0].type, pbVariable::pbFloat2);
  EXPECT_STREQ(k.dependents[2].name, "steps");
  EXPECT_EQ(k.dependents[2].type, pbVariable::pbInt);

  ASSERT_EQ(k.parameters.size(), 6u);
  const pbParameter* amount = findParameter(k, "amount");
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->type, pbVariable::pbFloat);
  EXPECT_EQ(amount->minValue.f[0], -1.0f);
  EXPECT_EQ(amount->maxValue.f[0], 10.0f);
  EXPECT_EQ(amount->defaultValue.f[0], 0.5f);
  EXPECT_STREQ(amount->displayName, "Amount");
  EXPECT_STREQ(amount->aeDisplayName, "Strength");

  const pbParameter* center = findParameter(k, "center");
  ASSERT_TRUE(center);
  EXPECT_EQ(center->defaultValue.f[0], 0.25f);
  EXPECT_EQ(center->defaultValue.f[1], -0.75f);
  EXPECT_EQ(center->aeUIControl, 5);
  EXPECT_EQ(center->parameterType, 6);
  EXPECT_TRUE(center->hasAePointRelativeDefaultValue);
  EXPECT_EQ(center->aePointRelativeDefaultValue.x, 0.5f);
  EXPECT_EQ(center->aePointRelativeDefaultValue.y, 0.125f);

  const pbParameter* mode = findParameter(k, "mode");
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->type, pbVariable::pbInt);
  EXPECT_EQ(mode->minValue.i[0], 0);
  EXPECT_EQ(mode->maxValue.i[0], 2);
  EXPECT_EQ(mode->defaultValue.i[0], 1);
  EXPECT_EQ(mode->aeUIControl, 1);
  EXPECT_EQ(mode->parameterType, 11);
  EXPECT_EQ(mode->aePopupString, aeString("One|Two|Three"));
  EXPECT_EQ(mode->enumValues, aeString("One|Two|Three"));
  EXPECT_FALSE(mode->hasAePointRelativeDefaultValue);

  const pbParameter* flags = findParameter(k, "flags");
  ASSERT_TRUE(flags);
  EXPECT_EQ(flags->type, pbVariable::pbBool3);
  // Only the first three bytes are given; comparing all 16 also requires the rest to be zero, so
  // nothing is written past the bool3's three slots.
  const uint8_t expectedFlags[16] = {1, 0, 1};
  EXPECT_EQ(std::memcmp(flags->defaultValue.b, expectedFlags, 16), 0);
  const pbParameter* other = findParameter(k, "other");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->type, pbVariable::pbBool3);
  EXPECT_EQ(other->defaultValue.b[0], 0);

  const pbParameter* matrix = findParameter(k, "matrix");
  ASSERT_TRUE(matrix);
  // Slots 0, 4 and 8 carry 1, 2 and 3, and every other slot up to 16 must be zero.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix->defaultValue.f[i], i == 0 ? 1.0f : i == 4 ? 2.0f : i == 8 ? 3.0f : 0.0f);
}

}  // namespace

namespace {

// Wraps a single declaration in the smallest kernel. When no parameter is found it returns a
// default pbParameter instead of indexing an empty vector, so the caller's value checks fail
// cleanly.
pbParameter onlyParameter(const std::string& declaration) {
  pbKernelInfo k;
  parseInto("kernel K {\n" + declaration + "\n}", k);
  EXPECT_EQ(k.parameters.size(), 1u) << declaration;
  return k.parameters.empty() ? pbParameter() : k.parameters[0];
}

// Each row names which union view to read. For example, "- 1.0" with a space still gives -1, 1e99
// clamps to the float maximum and 1e-999 to 0. An int of 99999999999 clamps to 2147483647, while
// its negative gives -2147483647. "1e5" as an int stops at the e, giving 1, and 1.9 truncates to
// 1.
TEST_F(KernelParser, ValueListsFillTheSlotsOfTheirType) {
  struct Row {
    const char* declaration;
    pbValueView view;
    // Slots a row leaves out are zero by aggregate initialisation, so every row also asserts that
    // the untouched slots stay zero, e.g. the third slot of float3(1, 2).
    double slots[4];
  };
  const Row rows[] = {
      {"parameter float a < defaultValue: 0.5; >;", pbValueView::Float, {0.5}},
      {"parameter float a < defaultValue: - 1.0; >;", pbValueView::Float, {-1.0}},
      {"parameter float a < defaultValue: -1e-3; >;", pbValueView::Float, {-0.001f}},
      {"parameter float a < defaultValue: 2.5E+2; >;", pbValueView::Float, {250.0}},
      {"parameter float a < defaultValue: 1e99; >;", pbValueView::Float, {3.4028234663852886e38}},
      {"parameter float a < defaultValue: 1e-999; >;", pbValueView::Float, {0.0}},
      {"parameter float a < defaultValue: 1.0f; >;", pbValueView::Float, {1.0}},
      {"parameter float3 a < defaultValue: float3(1, 2); >;", pbValueView::Float, {1.0, 2.0, 0.0}},
      {"parameter float2 a < defaultValue: float2(1, 2, 3); >;", pbValueView::Float, {1.0, 2.0, 0.0}},
      {"parameter float2 a < defaultValue: float2(-1, -2); >;", pbValueView::Float, {-1.0, -2.0}},
      {"parameter float2 a < defaultValue: float2(-1, 2); >;", pbValueView::Float, {-1.0, 2.0}},
      {"parameter int a < defaultValue: 7; >;", pbValueView::Integer, {7}},
      {"parameter int2 a < defaultValue: int2(-3, 1.9); >;", pbValueView::Integer, {-3, 1}},
      {"parameter int a < defaultValue: 99999999999; >;", pbValueView::Integer, {2147483647}},
      {"parameter int a < defaultValue: -99999999999; >;", pbValueView::Integer, {-2147483647}},
      {"parameter int a < defaultValue: 1e5; >;", pbValueView::Integer, {1}},
      {"parameter int a < defaultValue: true; >;", pbValueView::Integer, {1}},
      {"parameter float a < defaultValue: true; >;", pbValueView::Float, {1.0}},
      {"parameter bool2 a < defaultValue: true; >;", pbValueView::Byte, {1, 0}},
      {"parameter bool2 a < defaultValue: bool2(0.0, 2); >;", pbValueView::Byte, {0, 1}},
      {"parameter bool4 a < defaultValue: bool4(false, true, false, true); >;", pbValueView::Byte, {0, 1, 0, 1}},
      {"parameter float a < defaultValue: \"3\"; >;", pbValueView::Float, {3.0}},
      {"parameter float a < defaultValue: \"x\"; >;", pbValueView::Float, {0.0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.declaration);
    const pbParameter p = onlyParameter(r.declaration);
    // All four slots are checked, so a list longer than its type, such as float2(1, 2, 3), must
    // not spill into slot 2.
    for (int i = 0; i < 4; ++i) {
      switch (r.view) {
        case pbValueView::Float:
          EXPECT_EQ(p.defaultValue.f[i], static_cast<float>(r.slots[i])) << i;
          break;
        case pbValueView::Integer:
          EXPECT_EQ(p.defaultValue.i[i], static_cast<int32_t>(r.slots[i])) << i;
          break;
        // Byte covers the bool rows, where any nonzero value such as 2 stores 1 and 0.0 stores 0.
        default:
          EXPECT_EQ(p.defaultValue.b[i], static_cast<uint8_t>(r.slots[i])) << i;
      }
    }
  }
}

// Even with a defaultValue given, a string, an image4 or an unknown float9 must leave every byte
// of the value union as zero.
TEST_F(KernelParser, TypesWithoutValuesStoreNothing) {
  for (const char* declaration : {"parameter string s < defaultValue: 4; >;", "parameter image4 s < defaultValue: 4; >;",
                                  "parameter float9 s < defaultValue: 4; >;"}) {
    const pbParameter p = onlyParameter(declaration);
    const pbValueUnion zero{};
    EXPECT_EQ(std::memcmp(&p.defaultValue, &zero, sizeof zero), 0) << declaration;
  }
}

// The test set-up (scripts/packages.sh) generates de_DE.UTF-8; without it this test cannot show anything, so it
// fails rather than pass in the C locale.
TEST_F(KernelParser, NumbersIgnoreTheProcessLocale) {
  // The string setlocale returns may be overwritten by the next call, so the name is copied before
  // the locale is switched.
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  ASSERT_NE(setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
      << "the locale de_DE.UTF-8 is not installed: run scripts/test.sh, or generate it with localedef";
  // Copied while the German locale is active, to prove that the switch took effect.
  const std::string comma = localeconv()->decimal_point;
  const pbParameter p = onlyParameter("parameter float a < defaultValue: 0.25; >;");
  // The locale is restored before any assertion that could return early, so later tests do not run
  // with a comma as the decimal point.
  setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_EQ(comma, ",");
  EXPECT_EQ(p.defaultValue.f[0], 0.25f);
}

// parameterType is matched only when quoted ("angleDegrees" gives 1, bare angleDegrees gives 0).
// aeUIControl matching is case-sensitive. displayName keeps 31 bytes, single quotes are accepted,
// and a repeated enumValues keeps the last value. Keys inside a description's quoted text, even
// with escaped quotes and ">", are ignored.
TEST_F(KernelParser, ParameterMetadataKeysAndTheirTexts) {
  struct Row {
    const char* entry;
    int32_t parameterType, aeUIControl;
    const char *displayName, *enumValues;
  };
  const Row rows[] = {
      {"parameterType: \"angleDegrees\";", 1, 0, "", ""},
      {"parameterType: angleDegrees;", 0, 0, "", ""},
      {"parameterType: \"time\";", 4, 0, "", ""},
      {"aeUIControl: \"aeColor\";", 0, 6, "", ""},
      {"aeUIControl: \"aecolor\";", 0, 0, "", ""},
      {"displayName: \"An unusually long display name for a slider\";", 0, 0, "An unusually long display name ", ""},
      {"displayName: 'single';", 0, 0, "single", ""},
      {"enumValues: \"a|b|c\"; enumValues: \"d\";", 0, 0, "", "d"},
      {"description: \"sets parameterType: \\\"enum\\\" > no\"; aeUIControl: \"aePopup\";", 0, 1, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.entry);
    const pbParameter p = onlyParameter(std::string("parameter float a <") + r.entry + ">;");
    EXPECT_EQ(p.parameterType, r.parameterType);
    EXPECT_EQ(p.aeUIControl, r.aeUIControl);
    EXPECT_STREQ(p.displayName, r.displayName);
    EXPECT_EQ(p.enumValues, aeString(r.enumValues));
  }
}

// languageVersion 1.0 reads as 1, and a version too large clamps to 2147483647. An unknown key
// whose quoted value holds ">" is skipped whole, so the vendor after it is still read. Non-ASCII
// bytes pass through unchanged.
TEST_F(KernelParser, HeaderMetadataTable) {
  struct Row {
    const char* header;
    int32_t languageVersion, version;
    const char *nameSpace, *vendor, *description;
  };
  const Row rows[] = {
      {"<languageVersion : 1.0;> kernel K <version : 3;>", 1, 3, "", "", ""},
      {"kernel K <namespace : \"n\"; vendor : \"v\"; description : \"d > e\";>", 0, 0, "n", "v", "d > e"},
      {"kernel K <version : 99999999999;>", 0, 2147483647, "", "", ""},
      {"kernel K <version :; vendor : \"v\";>", 0, 0, "", "", ""},  // the getter eats the ">"
      {"kernel K <author : \"x > y\"; vendor : \"v\";>", 0, 0, "", "v", ""},
      {"kernel K <vendor : \"Ünïcode vendor\";>", 0, 0, "", "Ünïcode vendor", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.header);
    pbKernelInfo k;
    // An empty body after the header, so only the header decides these fields.
    parseInto(std::string(r.header) + "\n{\n}\n", k);
    EXPECT_STREQ(k.name, "K");
    EXPECT_EQ(k.languageVersion, r.languageVersion);
    EXPECT_EQ(k.version, r.version);
    EXPECT_STREQ(k.nameSpace, r.nameSpace);
    EXPECT_STREQ(k.vendor, r.vendor);
    EXPECT_EQ(k.description, aeString(r.description));
  }
}

// The model's fixed name fields keep 31 bytes, while declaredName and the body keep the full name,
// so lookups by the declared name still find a long name.
TEST_F(KernelParser, LongNamesStayWholeInTheBodyAndFindableInTheModel) {
  const std::string longName = "aParameterNameThatIsMuchLongerThanThirtyOneCharacters";
  const std::string longInput = "anInputImageNameLongerThanThirtyOneBytes";
  pbKernelInfo k;
  parseInto("kernel K {\nparameter float " + longName + " < defaultValue: 1.0; >;\ninput image4 " + longInput +
                ";\noutput pixel4 " + longName + "_out;\n}",
            k);
  ASSERT_EQ(k.parameters.size(), 1u);
  EXPECT_EQ(std::string(k.parameters[0].name), longName.substr(0, 31));
  EXPECT_EQ(k.parameters[0].declaredName(), longName);
  EXPECT_EQ(k.inputs.at(0).declaredName(), longInput);
  EXPECT_EQ(k.output.declaredName(), longName + "_out");
  EXPECT_NE(body(k).find("parameter float " + longName + ";"), std::string::npos) << body(k);
  EXPECT_NE(body(k).find("output pixel4 " + longName + "_out;"), std::string::npos) << body(k);
}

// Metadata is removed and a declaration collapses onto one line. Non-int dependents gain
// "varying", even of an unknown type. A declaration with no name leaves only the text after its
// semicolon, and the word union is renamed. Preprocessor lines pass through, and comments leave
// only whitespace with their line end kept.
TEST_F(KernelParser, DeclarationsAsTheyComeOutInTheBody) {
  struct Row {
    const char* inBody;
    const char* expected;
  };
  const Row rows[] = {
      {"parameter float amount\n  <\n  defaultValue: 1.0;\n  >\n;", "parameter float amount;"},
      {"dependent int count;", "dependent int count;"},
      {"dependent float2 c;", "dependent varying float2 c;"},
      {"dependent vec9 c;", "dependent varying vec9 c;"},
      {"input image4 a, b;", "input image4 a, b;"},
      {"input ;x", "x"},
      {"parameter ;x", "x"},
      {"output pixel4;x", "output pixel4x"},
      {"union u; u.union = 1;", "tsyk_union u; u.tsyk_union = 1;"},
      {"#if A\nx\n#endif\n", "#if A\nx\n#endif\n"},
      {"float a; /* c */ // d\nb", "float a;   \nb"},
  };
  for (const Row& r : rows) {
    pbKernelInfo k;
    parseInto(std::string("kernel K {") + r.inBody + "}", k);
    EXPECT_EQ(body(k), r.expected) << r.inBody;
  }
}

// Each row fixes what a broken text leaves behind. Without a kernel word, the braces' contents are
// still the body and the input is counted. An unterminated #define gets a line end. An ETX or NUL
// byte ends the text there. Stray closing braces are ignored, and unknown types are still counted.
TEST_F(KernelParser, MalformedKernelsEndWithADefinedPartialResult) {
  struct Row {
    const char* what;
    std::string text;
    const char* name;
    size_t inputs, parameters, dependents;
    const char* body;
  };
  const Row rows[] = {
      {"empty text", "", "", 0, 0, 0, ""},
      {"no kernel word", "{\ninput image4 a;\n}", "", 1, 0, 0, "\ninput image4 a;\n"},
      {"kernel word at the end", "kernel", "", 0, 0, 0, ""},
      {"no opening brace", "#define A\nkernel K input image4 a; x y", "K", 1, 0, 0, "#define A\n\ninput image4 a;"},
      {"no closing brace", "kernel K { float x = 1.0;", "K", 0, 0, 0, " float x = 1.0;"},
      {"metadata without >", "kernel K < vendor : \"v\"; { input image4 a; }", "K", 0, 0, 0, ""},
      {"parameter metadata without >", "kernel K { parameter float a < minValue: 1.0; input image4 b; }", "K", 0, 0, 0,
       " parameter float a"},
      {"value list without ;", "kernel K { parameter float a < defaultValue: 1.0 > ; input image4 b; }", "K", 0, 0, 0,
       " parameter float a"},
      {"parameter without a name", "kernel K { parameter float; parameter float , b; }", "K", 0, 1, 0,
       " parameter float; parameter float, b; "},
      {"unknown type", "kernel K { input vec4 a; parameter vec3 p < defaultValue: 1; >; }", "K", 1, 1, 0,
       " input vec4 a; parameter vec3 p; "},
      {"preprocessor line without line end", "#define A 1", "", 0, 0, 0, "#define A 1\n"},
      {"unterminated comment", "kernel K { float a; /* never closed", "K", 0, 0, 0, " float a;  "},
      {"unterminated literal", "kernel K < vendor : \"v; >\n{ }", "K", 0, 0, 0, ""},
      {"stray closing braces", "} kernel K { }", "K", 0, 0, 0, ""},
      {"bytes of no class", "kernel K\xEF\xBB\xBF { input image4 \xC3\xA9t\xC3\xA9; }", "K", 1, 0, 0,
       " input image4 \xC3\xA9t\xC3\xA9; "},
      {"text ends in ETX", std::string("kernel K { input image4 a;\x03 input image4 b; }"), "K", 1, 0, 0,
       " input image4 a;"},
      {"embedded NUL", std::string("kernel K { input image4 a;\0 input image4 b; }", 46), "K", 1, 0, 0,
       " input image4 a;"},
  };
  // The explicit length of 46 on the NUL row keeps the bytes after the NUL in the std::string, so
  // the parser, not the string constructor, has to stop there.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    pbKernelInfo k;
    parseInto(r.text, k);
    EXPECT_STREQ(k.name, r.name);
    EXPECT_EQ(k.inputs.size(), r.inputs);
    EXPECT_EQ(k.parameters.size(), r.parameters);
    EXPECT_EQ(k.dependents.size(), r.dependents);
    EXPECT_EQ(body(k), r.body);
  }
}

}  // namespace
