/*
 * Checks the reader that turns graph XML into a pbGraphInfo through its file and in-memory entry
 * points. It covers every field of a full sample graph, comma-separated value lists read into a
 * pbValueUnion, how connection kinds are chosen, defaults for absent or odd attributes, the
 * rewriting of evaluateParameters text, and copying and resetting node records. It also checks the
 * nesting-depth guard against the depth of the tree TinyXML builds, and that a malformed document
 * returns 1 and leaves the target as it was. Most tests are tables of rows run in a loop under
 * SCOPED_TRACE, so a failure names its row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "HostFixture.h"
#include "TinyXmlInput.h"
#include "TinyXmlTree.h"
#include "pbGraphReader.h"

namespace {

using GraphReader = HostFixture;
using Node = pbGraphInfo::pbgNodeInfo;
using Connection = pbGraphInfo::pbgConnectionInfo;

// Built by pasting the TSY_SOURCE_DIR literal onto the path; the sample graph whose contents
// FullGraphFillsEveryField spells out and that several other tests reuse or cut apart.
const std::string kFull = TSY_SOURCE_DIR "/tests/engine/data/full.pbg";

// Binary mode hands the reader the file's bytes with their line ends unchanged, which the
// multi-line evaluateParameters expectations depend on.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Copies by the recorded size, so a comparison covers the whole aeString and does not stop at an
// embedded NUL.
std::string str(const aeString& s) { return std::string(s.c_str(), s.size()); }

TEST_F(GraphReader, FullGraphFillsEveryField) {
  pbGraphInfo g;
  ASSERT_EQ(GenerateGraphInfoFromMemory(readFile(kFull).c_str(), g), 0);

  EXPECT_STREQ(g.name, "BlurTwiceThenTint");
  EXPECT_EQ(g.languageVersion, 1);
  EXPECT_STREQ(g.nameSpace, "tessaly.tests");
  EXPECT_STREQ(g.vendor, "Tessaly");
  EXPECT_EQ(g.version, 2);
  EXPECT_EQ(str(g.description), "Blur, blur again, tint through a mask");

  // Parameters keep document order: a float with range and display metadata, a float2 with a
  // point-relative default, an int with an enum list and a bool2.
  ASSERT_EQ(g.parameters.size(), 4u);
  const pbParameter& strength = g.parameters[0];
  EXPECT_STREQ(strength.name, "strength");
  EXPECT_EQ(strength.type, pbVariable::pbFloat);
  EXPECT_EQ(strength.defaultValue.f[0], 0.5f);
  EXPECT_EQ(strength.minValue.f[0], -1.0f);
  EXPECT_EQ(strength.maxValue.f[0], 10.0f);
  EXPECT_STREQ(strength.displayName, "Strength");
  EXPECT_STREQ(strength.aeDisplayName, "Blur strength");
  EXPECT_EQ(strength.aeUIControl, 3);
  EXPECT_EQ(strength.parameterType, 3);
  EXPECT_FALSE(strength.hasAePointRelativeDefaultValue);

  const pbParameter& center = g.parameters[1];
  EXPECT_EQ(center.type, pbVariable::pbFloat2);
  EXPECT_EQ(center.defaultValue.f[0], 1.0f);
  EXPECT_EQ(center.defaultValue.f[1], 2.0f);
  EXPECT_TRUE(center.hasAePointRelativeDefaultValue);
  EXPECT_EQ(center.aePointRelativeDefaultValue.x, 0.5f);
  EXPECT_EQ(center.aePointRelativeDefaultValue.y, 0.25f);
  EXPECT_EQ(center.aeUIControl, 5);
  EXPECT_EQ(center.parameterType, 6);

  const pbParameter& mode = g.parameters[2];
  EXPECT_EQ(mode.type, pbVariable::pbInt);
  EXPECT_EQ(mode.defaultValue.i[0], 1);
  EXPECT_EQ(mode.maxValue.i[0], 1);
  EXPECT_EQ(str(mode.enumValues), "Soft|Hard");
  EXPECT_EQ(str(mode.aePopupString), "Soft|Hard");
  EXPECT_EQ(mode.aeUIControl, 1);
  EXPECT_EQ(mode.parameterType, 11);

  const pbParameter& flags = g.parameters[3];
  EXPECT_EQ(flags.type, pbVariable::pbBool2);
  EXPECT_EQ(flags.defaultValue.b[0], 1);
  EXPECT_EQ(flags.defaultValue.b[1], 0);

  ASSERT_EQ(g.inputImages.size(), 2u);
  EXPECT_STREQ(g.inputImages[1].name, "mask");
  EXPECT_EQ(g.inputImages[1].type, pbVariable::pbImage4);
  EXPECT_STREQ(g.outputImage.name, "dst");  // only the first output image counts
  EXPECT_EQ(g.outputImage.type, pbVariable::pbImage4);

  ASSERT_EQ(g.kernelSources.size(), 2u);
  // rfind with a start position of 0 is a starts-with test: each kernel source is kept as raw
  // text, version header first.
  EXPECT_EQ(str(g.kernelSources[0]).rfind("<languageVersion : 1.0;>\nkernel Blur\n", 0), 0u);
  ASSERT_EQ(g.kernels.size(), 2u);
  EXPECT_STREQ(g.kernels[0].name, "Blur");
  ASSERT_EQ(g.kernels[0].parameters.size(), 1u);
  EXPECT_EQ(g.kernels[0].parameters[0].maxValue.f[0], 10.0f);
  EXPECT_STREQ(g.kernels[1].name, "Tint");
  EXPECT_EQ(g.kernels[1].inputs.size(), 2u);
  EXPECT_EQ(g.kernels[1].parameters.size(), 2u);

  ASSERT_EQ(g.nodes.size(), 3u);
  const Node& blur1 = g.nodes[0];
  EXPECT_STREQ(blur1.nodeID, "blur1");
  EXPECT_STREQ(blur1.kernelName, "Blur");
  EXPECT_STREQ(blur1.kernelNamespace, "tessaly.tests");
  EXPECT_STREQ(blur1.kernelVendor, "Tessaly");
  EXPECT_EQ(blur1.version, 1);
  EXPECT_STREQ(blur1.clientID, "first");
  // Node-qualified names lose their prefix, graph parameters gain tsyg_, and the field after a dot
  // (v.strength) is left alone even though it spells a parameter name.
  EXPECT_EQ(str(blur1.rewrittenEvaluateParameters),
            "void evaluateParameters()\n{\nradius = tsyg_strength * 4.0;\n"
            "float2 v = tsyg_center; v.x = v.strength;\n}");
  const Node& blur2 = g.nodes[1];
  EXPECT_EQ(blur2.version, 3);
  EXPECT_STREQ(blur2.clientID, "");
  // Without CDATA the text keeps its lines, so the comment ends at its own line end.
  EXPECT_EQ(str(blur2.evaluateParameters),
            "void evaluateParameters()\n{\n    // written without CDATA: its lines must stay lines\n"
            "    blur2::radius = strength;\n}");
  // The line comment is dropped but its indent stays, and the blur2:: qualifier is removed.
  EXPECT_EQ(str(blur2.rewrittenEvaluateParameters), "void evaluateParameters()\n{\n    \n    radius = tsyg_strength;\n}");
  const Node& tint = g.nodes[2];
  EXPECT_EQ(tint.version, 1);
  // A node without an evaluateParameters element leaves both texts empty rather than holding a
  // placeholder.
  EXPECT_TRUE(tint.evaluateParameters.empty());
  EXPECT_TRUE(tint.rewrittenEvaluateParameters.empty());

  struct Expected {
    const char *from, *fromOutput, *to, *toInput;
    int kind;
  };
  // Kind follows the endpoints: image to node is 1, node to node is 2, and anything that ends at
  // an image is 3, whose toInput stays empty.
  const Expected connections[] = {
      {"src", "", "blur1", "src", 1}, {"blur1", "dst", "blur2", "src", 2}, {"blur2", "dst", "tint", "src", 2},
      {"mask", "", "tint", "mask", 1}, {"tint", "dst", "dst", "", 3},
  };
  ASSERT_EQ(g.connections.size(), std::size(connections));
  for (size_t i = 0; i < g.connections.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(g.connections[i].from, connections[i].from);
    EXPECT_STREQ(g.connections[i].fromOutput, connections[i].fromOutput);
    EXPECT_STREQ(g.connections[i].to, connections[i].to);
    EXPECT_STREQ(g.connections[i].toInput, connections[i].toInput);
    EXPECT_EQ(g.connections[i].kind, connections[i].kind);
  }
}

// With skip set the call returns 0 but fills nothing. A missing file and a null path both return 1
// before the final read fills the graph.
TEST_F(GraphReader, ReadsFilesAndHonoursSkip) {
  pbGraphInfo g;
  EXPECT_EQ(GenerateGraphInfo(kFull.c_str(), true, g), 0);
  EXPECT_STREQ(g.name, "");
  EXPECT_EQ(GenerateGraphInfo((kFull + ".missing").c_str(), false, g), 1);
  EXPECT_EQ(GenerateGraphInfo(nullptr, false, g), 1);
  EXPECT_EQ(GenerateGraphInfo(kFull.c_str(), false, g), 0);
  EXPECT_STREQ(g.name, "BlurTwiceThenTint");
  EXPECT_EQ(g.nodes.size(), 3u);
}

// Each row is text, target type and expected slots. Leading blanks are skipped, but a blank before
// the comma ends the list ("1 ,2" gives 1,0). An int reads "1.9" as 1 and then stops at the dot.
// Out-of-range numbers clamp to the int32 or float limits. Extra items are dropped, unreadable
// text gives 0, and string or image types read nothing.
TEST_F(GraphReader, ValueListsReadLikeTheirFormat) {
  struct Row {
    const char* text;
    pbVariable::pbVariableType type;
    // Doubles hold every expectation exactly, including both int32 limits and the largest float,
    // before the cast to the view under test.
    double slots[4];
  };
  using V = pbVariable;
  const Row rows[] = {
      {"1, 2", V::pbFloat2, {1, 2}},
      {"1 ,2", V::pbFloat2, {1, 0}},
      {"  1.5,-2e1", V::pbFloat2, {1.5, -20}},
      {"4,5", V::pbInt3, {4, 5, 0}},
      {"1.9,2", V::pbInt2, {1, 0}},
      {"99999999999", V::pbInt, {2147483647}},
      {"-99999999999", V::pbInt, {-2147483648.0}},
      {"1e999", V::pbFloat, {3.4028234663852886e38}},
      {"-1e999", V::pbFloat, {-3.4028234663852886e38}},
      {"1,2,3,4,5", V::pbFloat4, {1, 2, 3, 4}},
      {"0.25", V::pbPixel1, {0.25}},
      {"x", V::pbFloat, {0}},
      {"", V::pbFloat, {0}},
      {"7", V::pbString, {0}},
      {"7", V::pbImage1, {0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const pbValueUnion v = getCsvUnionValue(r.text, r.type);
    for (int i = 0; i < 4; ++i) {
      // The type's value view picks which union member to compare, since ints and floats share the
      // same storage.
      if (pbTypeInfo(r.type).view == pbValueView::Integer)
        EXPECT_EQ(v.i[i], static_cast<int32_t>(r.slots[i])) << i;
      else
        EXPECT_EQ(v.f[i], static_cast<float>(r.slots[i])) << i;
    }
  }
  // Matrices read one item per element: sixteen for float4x4 and nine for float3x3, whose tenth
  // slot stays 0 though a tenth value was given. Null text reads as all zeros.
  const pbValueUnion m = getCsvUnionValue("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", V::pbFloat4x4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.f[i], i + 1.0f);
  const pbValueUnion nine = getCsvUnionValue("1,2,3,4,5,6,7,8,9,10", V::pbFloat3x3);
  EXPECT_EQ(nine.f[8], 9.0f);
  EXPECT_EQ(nine.f[9], 0.0f);
  const pbValueUnion none = getCsvUnionValue(nullptr, V::pbFloat4);
  EXPECT_EQ(none.f[0], 0.0f);
}

// A token counts as true only if it is exactly "true" up to the comma, in lower case. "true " and
// " true" at the start fail, yet a blank after a comma is skipped ("true, true" gives 1,1). Tokens
// of a thousand characters must not shift later slots.
TEST_F(GraphReader, BooleanListsCompareTokensWithTrue) {
  struct Row {
    std::string text;
    pbVariable::pbVariableType type;
    uint8_t bytes[4];
  };
  using V = pbVariable;
  const std::string longToken(1000, 't');
  const Row rows[] = {
      {"true", V::pbBool, {1}},
      {"true ", V::pbBool, {0}},
      {"TRUE", V::pbBool, {0}},
      {"true,false", V::pbBool2, {1, 0}},
      {"true", V::pbBool2, {1, 0}},
      {" true,false", V::pbBool2, {0, 0}},
      {"true, true", V::pbBool2, {1, 1}},
      {"true,true,true", V::pbBool2, {1, 0}},
      {"1,true", V::pbBool2, {0, 1}},
      {"true,false,true", V::pbBool3, {1, 0, 1}},
      {"false,true,false,true", V::pbBool4, {0, 1, 0, 1}},
      {longToken + ",true", V::pbBool2, {0, 1}},
      {"true," + longToken, V::pbBool2, {1, 0}},
      {"true,true,true," + longToken + "true", V::pbBool4, {1, 1, 1, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text.substr(0, 40));
    const pbValueUnion v = getCsvUnionValue(r.text.c_str(), r.type);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.b[i], r.bytes[i]) << i;
    // Reads the value's first 64 bytes directly, so any write past the slots the type owns shows
    // up as a nonzero byte.
    for (int i = 4; i < 64; ++i) EXPECT_EQ(reinterpret_cast<const uint8_t*>(&v)[i], 0) << i;
  }
}

// Each row is one connect element. fromImage wins over fromNode, toImage makes the kind 3 whatever
// the source, and an element with no attributes still counts as kind 2. A forty-character id is
// cut to 31 characters.
TEST_F(GraphReader, ConnectionKinds) {
  struct Row {
    const char* attributes;
    const char *from, *fromOutput, *to, *toInput;
    int kind;
  };
  const Row rows[] = {
      {"fromImage=\"src\" toNode=\"n\" toInput=\"i\"", "src", "", "n", "i", 1},
      {"fromNode=\"a\" fromOutput=\"o\" toNode=\"b\" toInput=\"i\"", "a", "o", "b", "i", 2},
      {"fromNode=\"a\" fromOutput=\"o\" toImage=\"dst\"", "a", "o", "dst", "", 3},
      {"fromImage=\"src\" toImage=\"dst\"", "src", "", "dst", "", 3},
      {"fromImage=\"src\" fromNode=\"ignored\" toNode=\"n\"", "src", "", "n", "", 1},
      {"", "", "", "", "", 2},
      {"fromNode=\"a_node_id_that_is_forty_characters_long\"", "a_node_id_that_is_forty_charact", "", "", "", 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.attributes);
    pbGraphInfo g;
    // The document is built around the row's attributes, so the single connect element is the only
    // content besides the root.
    ASSERT_EQ(GenerateGraphInfoFromMemory(("<graph><connect " + std::string(r.attributes) + "/></graph>").c_str(), g),
              0);
    ASSERT_EQ(g.connections.size(), 1u);
    const Connection& c = g.connections[0];
    EXPECT_STREQ(c.from, r.from);
    EXPECT_STREQ(c.fromOutput, r.fromOutput);
    EXPECT_STREQ(c.to, r.to);
    EXPECT_STREQ(c.toInput, r.toInput);
    EXPECT_EQ(c.kind, r.kind);
  }
}

// languageVersion defaults to 1 and the graph version to 0. A version metadata element with no
// value or with the value "x2" yields 1, and a node without a version also reads as 1. A leading
// blank before "-4" still parses, and an oversized languageVersion clamps to the int32 maximum.
TEST_F(GraphReader, AttributesThatAreAbsentOrOddTakeTheirDefaults) {
  struct Row {
    const char* xml;
    int32_t languageVersion, version, nodeVersion;
  };
  const Row rows[] = {
      {"<graph/>", 1, 0, 0},
      {"<graph languageVersion=\"3\"><metadata name=\"version\"/></graph>", 3, 1, 0},
      {"<graph><metadata name=\"version\" value=\"x2\"/></graph>", 1, 1, 0},
      {"<graph><metadata name=\"version\" value=\"7\"/><node/></graph>", 1, 7, 1},
      {"<graph languageVersion=\"99999999999\"><node version=\" -4\"/></graph>", 2147483647, 0, -4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.xml);
    pbGraphInfo g;
    ASSERT_EQ(GenerateGraphInfoFromMemory(r.xml, g), 0);
    EXPECT_EQ(g.languageVersion, r.languageVersion);
    EXPECT_EQ(g.version, r.version);
    // Only rows that hold a node element check its version; the others have no node to read.
    if (!g.nodes.empty()) {
      EXPECT_EQ(g.nodes[0].version, r.nodeVersion);
    }
  }
  pbGraphInfo g;
  ASSERT_EQ(GenerateGraphInfoFromMemory(
                "<graph><parameter name=\"p\" type=\"float4\"><metadata name=\"defaultValue\"/></parameter>"
                "<parameter type=\"float\"/><inputImage/><node id=\"a_node_id_that_is_forty_characters_long\" "
                "name=\"a_kernel_name_that_is_forty_characters_\"/></graph>",
                g),
            0);
  // The parameter without a name is not kept, its empty defaultValue metadata reads as 0, and an
  // inputImage without a type gets type 0.
  ASSERT_EQ(g.parameters.size(), 1u);
  EXPECT_EQ(g.parameters[0].defaultValue.f[0], 0.0f);
  ASSERT_EQ(g.inputImages.size(), 1u);
  EXPECT_EQ(g.inputImages[0].type, 0);
  // Node ids and kernel names over 31 characters are cut to 31, as connection names are.
  EXPECT_STREQ(g.nodes.at(0).nodeID, "a_node_id_that_is_forty_charact");
  EXPECT_STREQ(g.nodes.at(0).kernelName, "a_kernel_name_that_is_forty_cha");
}

TEST_F(GraphReader, EvaluateParametersRewriting) {
  pbGraphInfo g;
  // Three graph parameters, one starting with an underscore, which the rewrite renames as
  // _tsyg_under and not tsyg__under.
  for (const char* name : {"strength", "x", "_under"}) {
    pbParameter p;
    p.setName(name);
    g.parameters.push_back(p);
  }
  struct Row {
    const char* what;
    const char* text;
    const char* expected;
  };
  // Rows pin each rule: whole-word matches only, locals that share a parameter's name renamed too,
  // dotted fields untouched, tabs after a line end removed while blanks stay, empty lines
  // collapsed, text after the last brace dropped, other double colons turned to a blank, the node
  // id blanked even in preprocessor lines, a block comment turned into one blank and a line
  // comment dropped up to its line end.
  const Row rows[] = {
      {"node-qualified name", "{\nblur::radius = 1.0;\n}", "{\nradius = 1.0;\n}"},
      {"node id before nothing", "{ blur ; x = 1; }", "{  tsyg_x = 1; }"},
      {"graph parameter", "{ a = strength; }", "{ a = tsyg_strength; }"},
      {"names a parameter's begins or ends", "{ a = strengths + stren + _; }", "{ a = strengths + stren + _; }"},
      {"underscore parameter", "{ a = _under; }", "{ a = _tsyg_under; }"},
      {"local named like a graph parameter", "{ float x = 1.0; }", "{ float tsyg_x = 1.0; }"},
      {"field after a dot", "{ v.x = x; v.strength = s.x; }", "{ v.x = tsyg_x; v.strength = s.x; }"},
      {"node id after a dot", "{ v.blur = 1; }", "{ v.blur = 1; }"},
      {"tabs after a line end", "{\n\t\tx;\n\t}", "{\ntsyg_x;\n}"},
      {"blanks after a line end", "{\n  a;\n  }", "{\n  a;\n  }"},
      {"empty lines", "{\n\n\na;\n}", "{\na;\n}"},
      {"text after the last brace", "void f() { a; }\nmore text", "void f() { a; }"},
      {"other double colon", "{ a::b; }", "{ a b; }"},
      {"node id in a preprocessor line", "#if blur\n{ }", "#if  \n{ }"},
      {"comments", "{ a; /* c */ // d\n}", "{ a;   \n}"},
      {"empty", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Node node;
    // Every row runs against node id "blur", so "blur::" qualifiers and bare "blur" tokens are
    // what gets stripped.
    node.setNodeID("blur");
    node.setEvaluateParameters(r.text);
    node.parse(g);
    EXPECT_EQ(str(node.rewrittenEvaluateParameters), r.expected);
  }
}

// A null kernel name is accepted. reset clears the id, version and source text but keeps
// rewrittenEvaluateParameters, and a copy made before the reset keeps its own strings.
TEST_F(GraphReader, NodeRecordsResetAndCopy) {
  Node n;
  n.setNodeID("id");
  n.setKernelName(nullptr);
  n.version = 4;
  n.setEvaluateParameters("void evaluateParameters() {}");
  n.setEvaluateParameters(nullptr);  // leaves the text
  n.rewrittenEvaluateParameters = "kept";
  Node copy(n);
  n.reset();
  EXPECT_STREQ(n.nodeID, "");
  EXPECT_EQ(n.version, 0);
  EXPECT_TRUE(n.evaluateParameters.empty());
  EXPECT_EQ(str(n.rewrittenEvaluateParameters), "kept");
  EXPECT_STREQ(copy.nodeID, "id");
  EXPECT_EQ(str(copy.evaluateParameters), "void evaluateParameters() {}");
}

// Repeats a piece n times; used to build deep or repeated markup.
std::string times(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// Every construct that can hide or show an element must end where TinyXML ends it, or the nesting guard can be
// led to let a deep document through to the library's recursion.
TEST(NestingGuard, ReadsEveryConstructAsTinyXmlDoes) {
  struct Row {
    const char* what;
    std::string xml;
    TiXmlEncoding encoding;
    bool exact;  // false where the guard may read on past an error the library stops at
  };
  // The unknown encoding rows begin without a declaration, or with one naming UTF-8 or Latin-1, to
  // check how each case treats a byte-order mark.
  const TiXmlEncoding utf8 = TIXML_ENCODING_UTF8, unknown = TIXML_ENCODING_UNKNOWN;
  const Row rows[] = {
      {"open elements", times("<a>", 40), utf8, true},
      {"closed elements", times("<a>", 40) + times("</a>", 40), utf8, true},
      {"end tags with white space", times("<a>", 40) + times("</a \n>", 40), utf8, true},
      {"empty elements between", times("<a><b/><c x='1'/>", 40), utf8, true},
      {"a processing instruction ends at the first >", "<?pi >" + times("<a>", 40), utf8, true},
      {"a processing instruction ended by ?>", "<?pi ?>" + times("<a>", 40), utf8, true},
      {"a declaration ends at the first > outside its values",
       "<?xml version='>' encoding=\"UTF-8\" ?>" + times("<a>", 40), utf8, true},
      {"a declaration in capitals", "<?XML version='1.0'?>" + times("<a>", 40), utf8, true},
      {"a declaration inside an element", "<r><?xml version='1.0'?>" + times("<a>", 40), utf8, true},
      {"a document type", "<!DOCTYPE graph [ <!ELEMENT a ANY> ]>" + times("<a>", 40), utf8, true},
      {"stray end tags at document level are skipped", times("</a>", 40) + times("<a>", 40), utf8, true},
      {"a comment hides elements", "<!-- <a><a><a> -->" + times("<a>", 40), utf8, true},
      {"a comment never closed", "<!-- " + times("<a>", 40), utf8, true},
      {"CDATA hides elements", times("<a><![CDATA[<a><a></a>]]>", 40), utf8, true},
      {"CDATA at the end of the text", "<a><![CDATA[<a>]]>", utf8, true},
      {"quoted > and / in attributes", times("<a x='>' y=\"/>\">", 40), utf8, true},
      {"unquoted attributes", times("<a x=1 y=b>", 40), utf8, true},
      {"an unquoted attribute with a quote stops", times("<a x=1'>", 40), utf8, true},
      {"a reference swallows an end tag", times("<a>&#</a>#1;", 40), utf8, true},
      {"a hexadecimal reference swallows an end tag", times("<a>&#x</a>x1f;", 40), utf8, true},
      {"a reference in a value swallows the quote", times("<a x=\"&#\"/>#1;\">", 40), utf8, true},
      {"a reference that is not one stops", "<a>" + times("<a>&#</a>z;", 40), utf8, true},
      {"named references", times("<a x='&apos;&amp;'>&lt;&gt;&quot;", 40), utf8, true},
      {"text with brackets and quotes", times("<a>' \" > ]]> --> ?>", 40), utf8, true},
      {"a mismatched end tag stops", "<a><b></c>" + times("<a>", 40), utf8, true},
      {"an end tag that only begins with the name stops", "<a><b></bb>" + times("<a>", 40), utf8, true},
      {"a byte-order mark inside a tag is white space in UTF-8",
       times("<\xEF\xBB\xBF" "a \xEF\xBF\xBE>", 40) + times("</a\xEF\xBB\xBF>", 40) + times("<a>", 5), utf8, true},
      {"a byte-order mark between elements", times("<a>\xEF\xBB\xBF", 40), utf8, true},
      {"multi-byte names and text", times("<\xC3\xA9t\xC3\xA9>caf\xC3\xA9 \xE2\x82\xAC", 40), utf8, true},
      {"document text after the root stops the document", "<r/> text " + times("<a>", 40), utf8, true},
      {"a repeated attribute stops the library", "<a x='1' x='2'>" + times("<a>", 40), utf8, false},
      {"an element name after white space", "< a>" + times("<a>", 40), utf8, true},
      {"a file with a byte-order mark", "\xEF\xBB\xBF" + times("<\xEF\xBB\xBF" "a>", 40), unknown, true},
      {"a file without a declaration", times("<\xEF\xBB\xBF" "a>", 40) + times("</a>", 40), unknown, true},
      {"a file declared UTF-8", "<?xml version='1.0' encoding='UTF-8'?>" + times("<a>", 40), unknown, true},
      {"a file declared Latin-1", "<?xml encoding='latin1'?>" + times("<a>\xEF\xBB\xBF", 40), unknown, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Both readers are handed the same prepared text, so any difference comes from how they read
    // it.
    const std::string text = withCompleteUtf8(r.xml.c_str());
    const int library = tinyXmlTreeDepth(text, r.encoding);
    // A limit of 1000 sits far above the forty levels any row reaches, so the guard measures the
    // full depth here instead of stopping early.
    const int guard = tinyXmlDepth(text.c_str(), r.encoding, 1000);
    // Inexact rows only require the guard to count at least as deep as the library, so any error
    // it gives can only make it reject more.
    if (r.exact)
      EXPECT_EQ(guard, library);
    else
      EXPECT_GE(guard, library);
  }
}

// The guard stops reading once the depth passes its limit, and says so.
TEST(NestingGuard, StopsPastTheLimit) {
  // Past the limit the guard stops and returns one more than the limit (257 for 256), while
  // exactly 256 levels returns 256 and empty text returns 0.
  EXPECT_EQ(tinyXmlDepth(times("<a>", 300).c_str(), TIXML_ENCODING_UTF8, 256), 257);
  EXPECT_EQ(tinyXmlDepth(times("<a>", 256).c_str(), TIXML_ENCODING_UTF8, 256), 256);
  EXPECT_EQ(tinyXmlDepth("", TIXML_ENCODING_UTF8, 256), 0);
}

TEST_F(GraphReader, MalformedGraphsFailCleanlyAndLeaveTheTargetAsItWas) {
  const std::string full = readFile(kFull);
  // A hundred thousand unclosed elements, far past any depth the guard allows; the rows below put
  // various constructs in front of it.
  const std::string deep = times("<a>", 100000);
  std::string deepButClosed = "<graph>";
  for (int i = 0; i < 300; ++i) deepButClosed += "<a>";
  for (int i = 0; i < 300; ++i) deepButClosed += "</a>";
  deepButClosed += "</graph>";
  struct Row {
    const char* what;
    std::string xml;
  };
  const Row rows[] = {
      {"empty text", ""},
      {"only white space", " \n\t"},
      {"truncated", full.substr(0, full.size() / 2)},
      {"truncated in a CDATA section", full.substr(0, full.find("kernel Tint"))},
      {"wrong root", "<graphs><node id=\"a\"/></graphs>"},
      {"root named in a comment only", "<!--graph--><other/>"},
      {"not XML", "kernel K { }"},
      {"unclosed elements", deep},
      {"nesting beyond the limit", deepButClosed},
      // Shapes that once passed the guard and overflowed the stack inside the library.
      {"deep nesting behind a processing instruction", "<?pi >" + deep},
      {"deep nesting behind stray end tags", times("</a>", 100000) + deep},
      {"deep nesting whose end tags references swallow", "<graph>" + times("<a>&#</a>#1;", 100000)},
      {"mismatched end tag", "<graph><node></graph>"},
      // The library would step over the end of the text by the length the last lead byte announces.
      {"a name cut inside a UTF-8 sequence", "<graph name=\"g\"><node id=\"n\"/><inputImage\xF0\x9F"},
      {"a fuzzer's find: a name cut inside a UTF-8 sequence",
       readFile(TSY_SOURCE_DIR "/tests/engine/fuzz/pbg/cut-utf8-name.pbg")},
      {"a lead byte without its continuation", "<graph><param\xE0ter name=\"p\"/><node id=\"n\"></graph>"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    pbGraphInfo g;
    // The target is filled beforehand, so a failed read that wrote a partial result would change
    // its name or parameter count.
    g.setName("before");
    pbParameter kept;
    kept.setName("kept");
    g.parameters.push_back(kept);
    // An allocation of exactly the text's size, so the sanitizer build sees any read of ours past its end (TinyXML
    // itself is not instrumented: the fuzz seed of the cut UTF-8 sequence guards its over-read).
    std::unique_ptr<char[]> exact(new char[r.xml.size() + 1]);
    // The copy includes the terminating NUL, so the heap block ends exactly where the text's
    // terminator does.
    std::memcpy(exact.get(), r.xml.c_str(), r.xml.size() + 1);
    EXPECT_EQ(GenerateGraphInfoFromMemory(exact.get(), g), 1);
    EXPECT_STREQ(g.name, "before");
    EXPECT_EQ(g.parameters.size(), 1u);
    EXPECT_TRUE(g.nodes.empty() && g.kernels.empty() && g.connections.empty());
  }
  pbGraphInfo g;
  // A null text pointer also fails with 1 and nothing is read.
  EXPECT_EQ(GenerateGraphInfoFromMemory(nullptr, g), 1);
}

// Each row is a document that parses despite its oddities, with the node and kernel counts it must
// give. None declares an output image, so the output name must stay empty.
TEST_F(GraphReader, WellFormedButOddGraphsStillRead) {
  struct Row {
    const char* what;
    std::string xml;
    size_t nodes, kernels;
  };
  // Attribute values of 200000 characters go into fixed name fields and into a bool2 default; this
  // test only requires that the read still succeeds.
  const std::string longValue(200000, 'v');
  std::string nestedOk = "<graph>";
  for (int i = 0; i < 100; ++i) nestedOk += "<a>";
  for (int i = 0; i < 100; ++i) nestedOk += "</a>";
  nestedOk += "<node id=\"n\"/></graph>";
  // Kernel elements with no text, only a comment, or only a child element give no kernel, while
  // text that is not a valid kernel still gives one kernel and one source.
  const Row rows[] = {
      {"missing output image", "<graph><node id=\"n\" name=\"K\"/></graph>", 1, 0},
      {"very long attribute values",
       "<graph name=\"" + longValue + "\"><node id=\"" + longValue + "\"/><parameter name=\"" + longValue +
           "\" type=\"bool2\"><metadata name=\"defaultValue\" value=\"" + longValue + "," + longValue +
           "\"/></parameter></graph>",
       1, 0},
      {"kernel without text", "<graph><kernel/><kernel><!-- c --></kernel><kernel><x/></kernel></graph>", 0, 0},
      {"kernel that is not a kernel", "<graph><kernel>not a kernel at all</kernel></graph>", 0, 1},
      {"nesting within the limit", nestedOk, 1, 0},
      {"quoted brackets in attributes", "<graph name=\"a>b\"><node id=\"<\"/></graph>", 1, 0},
      {"Latin-1 and UTF-8 text in values", "<graph name=\"caf\xE9 \xE2\x82\xAC\"><node id=\"n\"/></graph>", 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    pbGraphInfo g;
    ASSERT_EQ(GenerateGraphInfoFromMemory(r.xml.c_str(), g), 0);
    EXPECT_EQ(g.nodes.size(), r.nodes);
    EXPECT_EQ(g.kernels.size(), r.kernels);
    // Sources and parsed kernels are expected in equal numbers, one of each per kernel element
    // that has text.
    EXPECT_EQ(g.kernelSources.size(), r.kernels);
    EXPECT_STREQ(g.outputImage.name, "");
  }
}

}  // namespace
