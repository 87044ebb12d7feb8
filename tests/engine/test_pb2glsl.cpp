// The generated shader text, byte for byte. Kernels are built directly in the model (with the body the kernel
// parser would rebuild), so these tests see the translator alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GoldenFile.h"
#include "HostFixture.h"
#include "PBKParser.h"
#include "pb2glsl.h"
#include "pbGraphInfo.h"
#include "pbGraphReader.h"
#include "pbKernelInfo.h"

namespace {

using Translator = HostFixture;

// Index of a channel letter in "rgba", 0 to 3.
int positionOf(char channel) { return static_cast<int>(std::string("rgba").find(channel)); }

// A suffix as the positions of its letters in "rgba", the order in which channel orders are counted.
std::string positions(const std::string& suffix) {
  // Skips the leading dot, so ".argb" gives "3012"; comparing these strings compares channel
  // orders the way the translator numbers them.
  std::string p;
  for (size_t i = 1; i < suffix.size(); ++i) p += static_cast<char>('0' + positionOf(suffix[i]));
  return p;
}

// Copies by size, so bytes after any NUL are kept.
std::string str(const aeString& s) { return std::string(s.c_str(), s.size()); }

std::string lineStartingWith(const std::string& text, const std::string& start) {
  const auto at = text.find("\n" + start);
  if (at == std::string::npos) return "<none>";
  const auto end = text.find('\n', at + 1);
  return text.substr(at + 1, end - at - 1);
}

// Kernel "K" with inputs src0, src1 and so on of type image4, output "dst" and the given body.
pbKernelInfo kernelWith(int inputs, pbVariable::pbVariableType outputType, const char* body) {
  pbKernelInfo k;
  k.setName("K");
  for (int i = 0; i < inputs; ++i) k.inputs.push_back(pbVariable(pbVariable::pbImage4, ("src" + std::to_string(i)).c_str()));
  k.output = pbVariable(outputType, "dst");
  k.body = body;
  return k;
}

// A kernel with two inputs and dependents of three kinds: one a varying carries as it is (float2), an int and a
// bool3 that travel as float twins, one of them with a leading underscore.
pbKernelInfo standAloneKernel() {
  // The body holds the declarations and functions as the kernel parser would rebuild them, with
  // the vertex-only assignments inside the tsyk_VERTEX_SHADER guard.
  pbKernelInfo k = kernelWith(2, pbVariable::pbPixel4,
                              "\ninput image4 a;\ninput image4 b;\noutput pixel4 dst;\nparameter float amount;\n"
                              "dependent varying float2 c;\ndependent int count;\ndependent bool3 _flags;\n"
                              "void evaluateDependents() {\n#ifdef tsyk_VERTEX_SHADER\n c = float2(1.0, 2.0);"
                              " count = 3; _flags = bool3(true, false, true);\n#endif\n}\n"
                              "void evaluatePixel() { dst = mix(sampleNearest(a, outCoord()), sample(b, c),"
                              " amount * float(count)); }\n");
  // The dependents list repeats the body's three dependent declarations with their types.
  k.dependents.push_back(pbVariable(pbVariable::pbFloat2, "c"));
  k.dependents.push_back(pbVariable(pbVariable::pbInt, "count"));
  k.dependents.push_back(pbVariable(pbVariable::pbBool3, "_flags"));
  return k;
}

TEST_F(Translator, AStandAloneKernelMatchesItsExpectedShaders) {
  aeString vertex("old vertex"), fragment("old fragment");
  // Channel order 18 writes ".argb"; a return of 0 means the texts were produced, replacing the
  // old ones.
  EXPECT_EQ(pbk2glsl(standAloneKernel(), vertex, fragment, 18), 0);
  expectGolden("tests/engine/glsl/standalone.vert", str(vertex));
  expectGolden("tests/engine/glsl/standalone.frag", str(fragment));
}

// A graph of two kernels named alike and one other: graph parameters of two spellings, one node with dependents
// and a rewritten evaluateParameters, one without either.
pbGraphInfo sampleGraph() {
  // Graph parameters "strength" and "_color", whose uniforms become tsyg_strength and _tsyg_color
  // as pbGraphUniformName spells them.
  pbGraphInfo g;
  g.setName("G");
  pbParameter strength;
  strength.type = pbVariable::pbFloat;
  strength.setName("strength");
  pbParameter color;
  color.type = pbVariable::pbFloat3;
  color.setName("_color");
  g.parameters.push_back(strength);
  g.parameters.push_back(color);

  pbKernelInfo tint = kernelWith(1, pbVariable::pbPixel4,
                                 "\ninput image4 src0;\noutput pixel4 dst;\nparameter float3 tint;\n"
                                 "dependent bool on;\n"
                                 "void evaluateDependents() {\n#ifdef tsyk_VERTEX_SHADER\n on = tint.r > 0.5;\n#endif\n}\n"
                                 "void evaluatePixel() { dst = sampleNearest(src0, outCoord()); if (on) dst.rgb *= tint; }\n");
  tint.setName("Tint");
  tint.dependents.push_back(pbVariable(pbVariable::pbBool, "on"));
  // A second kernel named Tint whose body is only the marker SHADOWED, so the fragment text shows
  // which of the two a node picks.
  pbKernelInfo shadow = kernelWith(0, pbVariable::pbPixel4, "SHADOWED");
  shadow.setName("Tint");
  pbKernelInfo flat = kernelWith(0, pbVariable::pbPixel4, "\noutput pixel4 dst;\nvoid evaluatePixel() { dst = pixel4(1.0); }\n");
  flat.setName("Flat");
  g.kernels.push_back(tint);
  g.kernels.push_back(shadow);
  g.kernels.push_back(flat);

  pbGraphInfo::pbgNodeInfo tinted;
  tinted.setNodeID("tinted");
  tinted.setKernelName("Tint");
  // The rewritten function already uses the graph uniform names.
  tinted.rewrittenEvaluateParameters =
      "void evaluateParameters()\n{\n    tint = _tsyg_color * tsyg_strength;\n}";
  pbGraphInfo::pbgNodeInfo flatNode;
  flatNode.setNodeID("flat");
  flatNode.setKernelName("Flat");
  // A node whose kernel name matches no kernel; it is index 2 in the failure test.
  pbGraphInfo::pbgNodeInfo missing;
  missing.setNodeID("missing");
  missing.setKernelName("NoSuchKernel");
  g.nodes.push_back(tinted);
  g.nodes.push_back(flatNode);
  g.nodes.push_back(missing);
  return g;
}

TEST_F(Translator, AGraphNodeMatchesItsExpectedShaders) {
  aeString vertex("old vertex"), fragment("old fragment");
  // Node 0 is "tinted", which has dependents and a rewritten evaluateParameters.
  EXPECT_EQ(pbgNode2glsl(sampleGraph(), 0, vertex, fragment, 18), 0);
  expectGolden("tests/engine/glsl/graphnode.vert", str(vertex));
  expectGolden("tests/engine/glsl/graphnode.frag", str(fragment));
}

TEST_F(Translator, ANodeWithoutDependentsOrFunctionGetsAnEmptyFunctionAndStillCallsItPerPixel) {
  aeString vertex, fragment;
  // Node 1 is "flat", which has neither.
  ASSERT_EQ(pbgNode2glsl(sampleGraph(), 1, vertex, fragment, 18), 0);
  const std::string v = str(vertex), f = str(fragment);
  // In a graph node "parameter" is defined to nothing, while a stand-alone kernel defines it as
  // uniform. The 19 characters cover the define, its line break and the next '#'.
  EXPECT_EQ(f.substr(0, 19), "#define parameter\n#");
  // The graph uniforms come in the graph's order, followed by an empty evaluateParameters.
  EXPECT_NE(f.find("\n\nuniform float tsyg_strength;\nuniform float3 _tsyg_color;\nvoid evaluateParameters(){}\n"),
            std::string::npos);
  EXPECT_EQ(v.substr(v.find("\nvoid main(void)")),
            "\nvoid main(void)\n{\n\ttsyk_vertexPosition = gl_Vertex;\n\tgl_Position = ftransform();\n}\n");
  EXPECT_EQ(f.substr(f.find("\nvoid main(void)")),
            "\nvoid main(void)\n{\n\tevaluateParameters();\n\tevaluatePixel();\n\tgl_FragColor = dst.argb;\n}\n");
}

TEST_F(Translator, ANodeUsesTheFirstKernelOfItsName) {
  aeString vertex, fragment;
  ASSERT_EQ(pbgNode2glsl(sampleGraph(), 0, vertex, fragment, 18), 0);
  // SHADOWED never appears, so the node used the first kernel named Tint.
  EXPECT_EQ(str(fragment).find("SHADOWED"), std::string::npos);
}

TEST_F(Translator, ANodeThatCannotBeTranslatedLeavesBothTextsAsTheyWere) {
  const pbGraphInfo g = sampleGraph();
  // Index 2 names a missing kernel, 3 is one past the last node, and -1 and 1000 are out of range;
  // each returns -1 and leaves both texts as they were.
  for (int index : {2, 3, -1, 1000}) {
    SCOPED_TRACE(index);
    aeString vertex("old vertex"), fragment("old fragment");
    EXPECT_EQ(pbgNode2glsl(g, index, vertex, fragment, 18), -1);
    EXPECT_EQ(str(vertex), "old vertex");
    EXPECT_EQ(str(fragment), "old fragment");
  }
}

TEST_F(Translator, EveryChannelOrderIsAPermutationWhoseInputSuffixUndoesItsOutputSuffix) {
  // 24 is the number of orders of four channels; each suffix is a dot and four letters.
  for (int k = 0; k < 24; ++k) {
    SCOPED_TRACE(k);
    const std::string in = str(pbSwizzleIn(k)), out = str(pbSwizzleOut(k));
    ASSERT_EQ(in.size(), 5u);
    ASSERT_EQ(out.size(), 5u);
    // Sampling reorders a texel by IN, writing reorders the result by OUT: together they give the texel back.
    for (int i = 0; i < 4; ++i) {
      // Traced for k = 3, IN ".ragb" and OUT ".rbag": for i = 1, OUT holds 'b' at position 2; IN[1
      // + 2] is 'g', position 1, which equals i.
      const char sampled = in[1 + positionOf(out[1 + i])];
      EXPECT_EQ(positionOf(sampled), i) << "in " << in << " out " << out;
    }
    // Outputs rise strictly with k when read as positions, from "0123" at 0 to "3210" at 23, so k
    // numbers the orders lexicographically.
    if (k > 0) {
      EXPECT_LT(positions(str(pbSwizzleOut(k - 1))), positions(out)) << "lexicographic order";
    }
  }
  // Pinned pairs: 0 and 23 are their own inverses, while 8 and 12, and 9 and 18, swap IN and OUT
  // with each other.
  struct Row {
    int k;
    const char* in;
    const char* out;
  } rows[] = {{0, ".rgba", ".rgba"},  {3, ".ragb", ".rbag"},  {8, ".brga", ".gbra"}, {9, ".argb", ".gbar"},
              {12, ".gbra", ".brga"}, {17, ".abrg", ".bagr"}, {18, ".gbar", ".argb"}, {23, ".abgr", ".abgr"}};
  for (const Row& r : rows) {
    EXPECT_EQ(str(pbSwizzleIn(r.k)), r.in) << r.k;
    EXPECT_EQ(str(pbSwizzleOut(r.k)), r.out) << r.k;
  }
  // An order out of range gives empty suffixes.
  for (int k : {-1, 24, 1000}) {
    EXPECT_EQ(str(pbSwizzleIn(k)), "");
    EXPECT_EQ(str(pbSwizzleOut(k)), "");
  }
}

TEST_F(Translator, TheChannelOrderReachesTheSampleLineAndTheOutput) {
  // An order in range puts IN in the swizzle define of both shaders and OUT on the output line. An
  // order out of range drops the define and writes dst with no suffix.
  struct Case {
    int k;
    const char* swizzleLine;
    const char* output;
  } cases[] = {
      {0, "#define tsyk_SWIZZLE_IN .rgba", "\tgl_FragColor = dst.rgba;"},
      {3, "#define tsyk_SWIZZLE_IN .ragb", "\tgl_FragColor = dst.rbag;"},
      {18, "#define tsyk_SWIZZLE_IN .gbar", "\tgl_FragColor = dst.argb;"},
      {24, "<none>", "\tgl_FragColor = dst;"},
      {-1, "<none>", "\tgl_FragColor = dst;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    aeString vertex, fragment;
    // The body only declares the output, which is enough for the output line.
    pbk2glsl(kernelWith(1, pbVariable::pbPixel4, "output pixel4 dst;"), vertex, fragment, c.k);
    EXPECT_EQ(lineStartingWith(str(fragment), "#define tsyk_SWIZZLE_IN"), c.swizzleLine);
    EXPECT_EQ(lineStartingWith(str(vertex), "#define tsyk_SWIZZLE_IN"), c.swizzleLine);
    EXPECT_EQ(lineStartingWith(str(fragment), "\tgl_FragColor"), c.output);
  }
}

TEST_F(Translator, TheInputCountLineHoldsOneDigitFromOneToEight) {
  // The input count is raised to 1 when there are none and written as one digit; with 9 inputs no
  // digit follows the space.
  struct Case {
    int inputs;
    const char* line;
  } cases[] = {{0, "#define tsyk__INPUT_MAX 1"},
               {1, "#define tsyk__INPUT_MAX 1"},
               {8, "#define tsyk__INPUT_MAX 8"},
               {9, "#define tsyk__INPUT_MAX "}};
  for (const Case& c : cases) {
    aeString vertex, fragment;
    pbk2glsl(kernelWith(c.inputs, pbVariable::pbPixel4, ""), vertex, fragment, 18);
    EXPECT_EQ(lineStartingWith(str(fragment), "#define tsyk__INPUT_MAX"), c.line) << c.inputs;
  }
}

TEST_F(Translator, NarrowOutputsAreWidenedToFourChannelsBeforeTheChannelOrder) {
  // A narrow output is widened to a vec4 first. One channel repeats into rgb with alpha 1.0, two
  // channels give three copies of x with y as alpha, and three channels get alpha 1.0. The widened
  // value then takes the OUT suffix of order 18.
  struct Case {
    pbVariable::pbVariableType type;
    const char* output;
  } cases[] = {
      {pbVariable::pbPixel1, "\tgl_FragColor = vec4(vec3(dst), 1.0).argb;"},
      {pbVariable::pbPixel2, "\tgl_FragColor = vec4(dst.xxx, dst.y).argb;"},
      {pbVariable::pbPixel3, "\tgl_FragColor = vec4(dst, 1.0).argb;"},
      {pbVariable::pbPixel4, "\tgl_FragColor = dst.argb;"},
  };
  for (const Case& c : cases) {
    aeString vertex, fragment;
    pbk2glsl(kernelWith(1, c.type, ""), vertex, fragment, 18);
    EXPECT_EQ(lineStartingWith(str(fragment), "\tgl_FragColor"), c.output);
  }
}

TEST_F(Translator, TheDefinitionsAndTheRuntimeLibraryStandWholeInBothShaders) {
  aeString vertex, fragment;
  // The marker BODY shows where the kernel body lands.
  pbk2glsl(kernelWith(1, pbVariable::pbPixel4, "BODY"), vertex, fragment, 18);
  const std::string v = str(vertex), f = str(fragment);
  const std::string first = "#define AIF_FLASH_TARGET 0\n", last = "#define inverseSqrt inversesqrt\n";
  // defsEnd is one past the last define's line break.
  const auto defs = f.find(first), defsEnd = f.find(last) + last.size();
  ASSERT_NE(defs, std::string::npos);
  const std::string definitions = f.substr(defs, defsEnd - defs);
  // The definitions run 28 lines from the first define to the last.
  EXPECT_EQ(std::count(definitions.begin(), definitions.end(), '\n'), 28);
  const std::string libFirst = "uniform vec2 tsyk_outputPixelSize;\n",
                    libLast = "vec4 dod(sampler2D i){return vec4(0,0,0,0);}\n";
  const auto lib = f.find(libFirst), libEnd = f.find(libLast) + libLast.size();
  ASSERT_NE(lib, std::string::npos);
  // One index past defsEnd means a single '\n' between the two blocks, which is the empty line.
  EXPECT_EQ(lib, defsEnd + 1) << "one empty line between them";
  const std::string library = f.substr(lib, libEnd - lib);
  // The library is pinned at 2181 bytes in 33 lines, so any change to it shows.
  EXPECT_EQ(library.size(), 2181u);
  EXPECT_EQ(std::count(library.begin(), library.end(), '\n'), 33);
  // After the library come two line breaks, the body, three line breaks and the 'v' that starts
  // the next text.
  EXPECT_EQ(f.substr(libEnd, 10), "\n\nBODY\n\n\nv");
  // The vertex shader is the same prefix behind its own define.
  EXPECT_EQ(v.substr(0, 28), "\n#define tsyk_VERTEX_SHADER\n");
  // The 28 characters are the leading break, the 26-character define and its break; everything
  // after them matches the fragment text up to the library's end.
  EXPECT_EQ(v.substr(28, libEnd), f.substr(0, libEnd));
  // The fragment text opens with parameter defined as uniform, so the vertex text carries the same
  // define right after its own.
  EXPECT_EQ(f.substr(0, 26), "#define parameter uniform\n");
}

TEST_F(Translator, AKernelWithoutDependentsOnlyPlacesItsVertices) {
  aeString vertex, fragment;
  // With no dependents, the vertex main only places the vertex and the fragment main calls
  // evaluatePixel and writes dst. Nothing of evaluateParameters or of graph uniforms appears.
  pbk2glsl(kernelWith(1, pbVariable::pbPixel4, ""), vertex, fragment, 18);
  const std::string v = str(vertex), f = str(fragment);
  EXPECT_EQ(v.substr(v.find("\nvoid main(void)")),
            "\nvoid main(void)\n{\n\ttsyk_vertexPosition = gl_Vertex;\n\tgl_Position = ftransform();\n}\n");
  EXPECT_EQ(f.substr(f.find("\nvoid main(void)")),
            "\nvoid main(void)\n{\n\tevaluatePixel();\n\tgl_FragColor = dst.argb;\n}\n");
  EXPECT_EQ(v.find("evaluateParameters"), std::string::npos);
  EXPECT_EQ(f.find("evaluateParameters"), std::string::npos);
  EXPECT_EQ(f.find("tsyg_"), std::string::npos);
}

TEST_F(Translator, ALongOutputOrDependentNameIsWrittenAsTheKernelDeclaresIt) {
  // A 40-character name, used for both the output and an int dependent.
  const std::string longName(40, 'n');
  pbKernelInfo k = kernelWith(1, pbVariable::pbPixel4, "");
  k.output.setName(longName.c_str());
  k.dependents.push_back(pbVariable(pbVariable::pbInt, longName.c_str()));
  aeString vertex, fragment;
  // Order 0 writes ".rgba".
  pbk2glsl(k, vertex, fragment, 0);
  EXPECT_EQ(lineStartingWith(str(fragment), "\tgl_FragColor"), "\tgl_FragColor = " + longName + ".rgba;");
  // The int dependent is assigned from its float twin, tsyk_ followed by its name, cast back to
  // int, with the name written in full.
  EXPECT_EQ(lineStartingWith(str(fragment), "\t" + longName), "\t" + longName + " = int(tsyk_" + longName + ");");
}

// A narrow input keeps its declaration and is renamed with its width tag just behind it; only the widths the
// kernel declares get their overloads, and a swizzle spelled like a narrow input's name is spelled another way.
TEST_F(Translator, NarrowInputsGetTheirWidthTagBehindTheirDeclaration) {
  // The input full has width four, while a and rgb have width three and have names that are also
  // swizzles. The ".a" after a call and the number 0.5e1 show where a swizzle is respelled and
  // where it is not.
  const pbKernelInfo k = kernelWith(3, pbVariable::pbPixel4,
                                    "\ninput image4 full;\ninput image3 a, rgb;\noutput pixel4 dst;\n"
                                    "void evaluatePixel() { pixel3 p = sampleNearest(a, outCoord()) + sample(rgb, outCoord());\n"
                                    "  dst = pixel4(p.rgb, 1.0).a + sampleNearest(full, outCoord()) .a * 0.5e1; }\n");
  aeString vertex, fragment;
  pbk2glsl(k, vertex, fragment, 18);
  const std::string f = str(fragment);
  // Each width-three name gets a define that maps it to the width tag and itself, one per name and
  // each followed by an empty line, right after the declaration that names them.
  EXPECT_NE(f.find("\ninput image4 full;\ninput image3 a, rgb;\n#define a tsyk_image3, a\n\n#define rgb tsyk_image3, rgb\n\n"),
            std::string::npos)
      << f;
  // Swizzles are respelled in xyzw, so ".rgb" becomes ".xyz" and ".a" becomes ".w" even after a
  // space. The number 0.5e1 is left as it is.
  EXPECT_NE(f.find("dst = pixel4(p.xyz, 1.0).w + sampleNearest(full, outCoord()) .w * 0.5e1; }"), std::string::npos);
  // Width three gets a vec3 tag constant and one overload per sampling and query function, each
  // taking the tag's type first. Each overload forwards to the four-channel function and keeps
  // three channels for samples.
  EXPECT_NE(f.find("\nconst vec3 tsyk_image3 = vec3(0);\n"
                   "vec3 sample(vec3 width, sampler2D index, vec2 coord){return sample(index,coord).xyz;}\n"
                   "vec3 sampleLinear(vec3 width, sampler2D index, vec2 coord){return sampleLinear(index,coord).xyz;}\n"
                   "vec3 sampleNearest(vec3 width, sampler2D index, vec2 coord){return sampleNearest(index,coord).xyz;}\n"
                   "vec2 pixelSize(vec3 width, sampler2D index){return pixelSize(index);}\n"
                   "float pixelAspectRatio(vec3 width, sampler2D index){return pixelAspectRatio(index);}\n"
                   "vec4 dod(vec3 width, sampler2D index){return dod(index);}\n\n\n"),
            std::string::npos);
  // No width-one or width-two input is declared, so neither gets a tag or overloads.
  EXPECT_EQ(f.find("tsyk_image1"), std::string::npos);
  EXPECT_EQ(f.find("tsyk_image2"), std::string::npos);
  const std::string v = str(vertex);
  // Once the vertex define prefix is stripped, both shaders agree up to main.
  EXPECT_EQ(v.substr(28, v.find("\nvoid main") - 28), f.substr(0, f.find("\nvoid main")));
}

TEST_F(Translator, TheNarrowWidthsTakeTheirChannels) {
  // Each width keeps its own channels: one takes x, two take x and w, and three take x, y and z.
  // Width four adds no overload at all.
  struct Case {
    const char* type;
    const char* nearest;
  } cases[] = {
      {"image1", "float sampleNearest(float width, sampler2D index, vec2 coord){return sampleNearest(index,coord).x;}"},
      {"image2", "vec2 sampleNearest(vec2 width, sampler2D index, vec2 coord){return sampleNearest(index,coord).xw;}"},
      {"image3", "vec3 sampleNearest(vec3 width, sampler2D index, vec2 coord){return sampleNearest(index,coord).xyz;}"},
      {"image4", ""},
  };
  for (const Case& c : cases) {
    aeString vertex, fragment;
    pbk2glsl(kernelWith(1, pbVariable::pbPixel4, ("\ninput " + std::string(c.type) + " src;\n").c_str()), vertex,
             fragment, 18);
    const std::string nearest = c.nearest, f = str(fragment);
    if (nearest.empty())
      EXPECT_EQ(f.find("width, sampler2D"), std::string::npos);
    else
      EXPECT_EQ(lineStartingWith(f, nearest.substr(0, nearest.find('(') + 1)), nearest) << c.type;
  }
}

// The parser reads a declaration through its ";", so the keyword repeated before it is one more word of the same
// declaration: its names get one define each, however often the keyword comes back.
TEST_F(Translator, AKeywordRepeatedInsideADeclarationStartsNoDeclarationOfItsOwn) {
  constexpr int kRepeats = 300;
  // One declaration in which the keyword comes back 300 times, each time before the name b, all
  // read through the single ';'.
  std::string body = "\ninput image1 a";
  for (int i = 0; i < kRepeats; ++i) body += " input image1 b";
  body += ";\noutput pixel4 dst;\n";
  aeString vertex, fragment;
  pbk2glsl(kernelWith(1, pbVariable::pbPixel4, body.c_str()), vertex, fragment, 18);
  const std::string f = str(fragment);
  auto count = [&](const std::string& line) {
    int n = 0;
    // Each search restarts one past the last hit, so every occurrence counts.
    for (size_t at = f.find(line); at != std::string::npos; at = f.find(line, at + 1)) ++n;
    return n;
  };
  // a gets one define, b gets one per repeat, and the repeated keyword itself is taken as a name
  // 300 times.
  EXPECT_EQ(count("\n#define a tsyk_image1, a\n"), 1);
  EXPECT_EQ(count("\n#define b tsyk_image1, b\n"), kRepeats);
  EXPECT_EQ(count("\n#define input tsyk_image1, input\n"), kRepeats);
}

// A kernel that declares a dependent array keeps every dependent as a plain global and fills them per fragment:
// no varyings or twins, evaluateDependents unguarded and called before evaluatePixel, nothing extra per vertex.
TEST_F(Translator, ADependentArrayMovesEvaluateDependentsToTheFragmentStage) {
  pbKernelInfo k = kernelWith(0, pbVariable::pbPixel4,
                              "\noutput pixel4 dst;\ndependent varying float table[3];\ndependent int count;\n"
                              "dependent varying float2 c;\n"
                              "void evaluateDependents() {\n#ifdef tsyk_VERTEX_SHADER\n table[0] = 1.0; count = 1;"
                              " c = float2(0.5);\n#endif\n}\n"
                              "void evaluatePixel() { dst = pixel4(table[count] * c.x); }\n");
  // table is listed as a plain float; only its declaration in the body shows it as an array.
  k.dependents.push_back(pbVariable(pbVariable::pbFloat, "table"));
  k.dependents.push_back(pbVariable(pbVariable::pbInt, "count"));
  k.dependents.push_back(pbVariable(pbVariable::pbFloat2, "c"));
  aeString vertex, fragment;
  pbk2glsl(k, vertex, fragment, 18);
  const std::string v = str(vertex), f = str(fragment);
  // varying is dropped from every dependent, and the vertex guard becomes "#if 1", so the
  // assignments are no longer limited to the vertex shader.
  EXPECT_NE(f.find("\n\n\noutput pixel4 dst;\ndependent float table[3];\ndependent int count;\ndependent float2 c;\n"
                   "void evaluateDependents() {\n#if 1\n table[0] = 1.0;"),
            std::string::npos)
      << f;
  EXPECT_EQ(f.find("varying float"), std::string::npos);
  // count gets no float twin.
  EXPECT_EQ(f.find("tsyk_count"), std::string::npos);
  EXPECT_EQ(v.substr(v.find("\nvoid main(void)")),
            "\nvoid main(void)\n{\n\ttsyk_vertexPosition = gl_Vertex;\n\tgl_Position = ftransform();\n}\n");
  // Per fragment, evaluateDependents runs before evaluatePixel, while the vertex main does nothing
  // extra.
  EXPECT_EQ(f.substr(f.find("\nvoid main(void)")),
            "\nvoid main(void)\n{\n\tevaluateDependents();\n\tevaluatePixel();\n\tgl_FragColor = dst.argb;\n}\n");
}

TEST_F(Translator, GraphUniformNamesNeverDoubleAnUnderscore) {
  // A leading underscore moves in front of the prefix; the empty name and null both give the bare
  // prefix.
  EXPECT_EQ(str(pbGraphUniformName("a")), "tsyg_a");
  EXPECT_EQ(str(pbGraphUniformName("_a")), "_tsyg_a");
  EXPECT_EQ(str(pbGraphUniformName("")), "tsyg_");
  EXPECT_EQ(str(pbGraphUniformName(nullptr)), "tsyg_");
}

// The line each line of a shader came from, found by the text it holds: every line of `shader` that holds `probe`
// must name `origin`, and one at least must hold it.
void expectOrigin(const aeString& shader, const pbShaderLines& lines, const std::string& probe, int32_t origin) {
  const std::string text = str(shader);
  // One origin per line, counting the last line even when it is empty after a final break.
  ASSERT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1, lines.size());
  size_t found = 0, line = 0;
  // Using start <= size lets the loop visit the empty tail after a final '\n'. Setting start = end
  // + 1 ends the loop once end reaches the size.
  for (size_t start = 0; start <= text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.substr(start, end - start).find(probe) != std::string::npos) {
      ++found;
      // lines is indexed by zero-based line, while the message prints the line one-based.
      EXPECT_EQ(lines[line], origin) << probe << " on line " << line + 1;
    }
    start = end + 1;
  }
  EXPECT_GT(found, 0u) << probe;
}

TEST_F(Translator, EveryLineOfTheShadersKnowsWhereInTheKernelItCameFrom) {
  // Metadata, comments over several lines and a preprocessor line before the kernel all leave the body with fewer
  // lines than the kernel; evaluateDependents gains two.
  const char* source =
      "#define GAIN 2.0\n"                                    // 1
      "<languageVersion : 1.0;>\n"                            // 2
      "kernel Lines\n"                                        // 3
      "<   namespace : \"t\";\n"                              // 4
      "    vendor : \"t\";\n"                                 // 5
      "    version : 1;\n"                                    // 6
      ">\n"                                                   // 7
      "{\n"                                                   // 8
      "    input image1 mask;\n"                              // 9
      "    output pixel4 dst;\n"                              // 10
      "    parameter float amount\n"                          // 11
      "    <\n"                                               // 12
      "        minValue: 0.0;\n"                              // 13
      "        maxValue: 1.0;\n"                              // 14
      "    >;\n"                                              // 15
      "    dependent float half;\n"                           // 16
      "    /* a comment\n"                                    // 17
      "       over two lines */\n"                            // 18
      "    void evaluateDependents()\n"                       // 19
      "    {\n"                                               // 20
      "        half = amount * 0.5;\n"                        // 21
      "    }\n"                                               // 22
      "    void evaluatePixel()\n"                            // 23
      "    {\n"                                               // 24
      "        float m = sampleNearest(mask, outCoord());\n"  // 25
      "        dst = pixel4(m * half * GAIN);\n"              // 26
      "    }\n"                                               // 27
      "}\n";
  pbKernelInfo kernel;
  PBKParser parser(aeString(source), kernel);
  parser.parse();
  aeString vertex, fragment;
  pbShaderLines vertexLines, fragmentLines;
  // Given the two line lists, pbk2glsl fills in each line's origin alongside the texts.
  pbk2glsl(kernel, vertex, fragment, 18, &vertexLines, &fragmentLines);
  for (const auto& stage : {std::make_pair(&vertex, &vertexLines), std::make_pair(&fragment, &fragmentLines)}) {
    expectOrigin(*stage.first, *stage.second, "#define GAIN 2.0", 1);
    expectOrigin(*stage.first, *stage.second, "input image1 mask;", 9);
    // The width tag the translator puts behind a narrow input's declaration comes from the declaration's line.
    expectOrigin(*stage.first, *stage.second, "#define mask tsyk_image1, mask", 9);
    expectOrigin(*stage.first, *stage.second, "parameter float amount;", 11);
    expectOrigin(*stage.first, *stage.second, "dependent varying float half;", 16);
    expectOrigin(*stage.first, *stage.second, "half = amount * 0.5;", 21);
    expectOrigin(*stage.first, *stage.second, "float m = sampleNearest", 25);
    expectOrigin(*stage.first, *stage.second, "dst = pixel4(m * half * GAIN);", 26);
    // Generated lines such as the library's uniforms and main name 0.
    expectOrigin(*stage.first, *stage.second, "uniform vec2 tsyk_compSize;", 0);
    expectOrigin(*stage.first, *stage.second, "void main(void)", 0);
  }
}

TEST_F(Translator, ANodesLinesComeFromItsKernelOrItsEvaluateParameters) {
  const std::string xml =
      "<graph name=\"G\">\n"
      "<parameter type=\"float\" name=\"gain\"/>\n"
      "<kernel><![CDATA[<languageVersion : 1.0;>\n"  // kernel line 1
      "kernel K <namespace:\"t\"; vendor:\"t\"; version:1;>\n"
      "{\n"
      "  output pixel4 dst;\n"                              // 4
      "  parameter float amount;\n"                         // 5
      "  void evaluatePixel() { dst = pixel4(amount); }\n"  // 6
      "}\n]]></kernel>\n"
      "<node id=\"n\" name=\"K\"><evaluateParameters><![CDATA[\n"  // evaluateParameters line 1 is empty
      "void evaluateParameters()\n"                                // 2
      "{\n"                                                        // 3
      "\n"                                                         // 4, a blank line the rewriting drops
      "    n::amount = gain * 2.0;\n"                              // 5
      "}\n"
      "]]></evaluateParameters></node>\n"
      "</graph>\n";
  pbGraphInfo graph;
  ASSERT_EQ(GenerateGraphInfoFromMemory(xml.c_str(), graph), 0);
  aeString vertex, fragment;
  pbShaderLines vertexLines, fragmentLines;
  // In a node, kernel lines keep their numbers within the kernel text, evaluateParameters lines
  // are negative, and generated lines are 0.
  ASSERT_EQ(pbgNode2glsl(graph, 0, vertex, fragment, 18, &vertexLines, &fragmentLines), 0);
  expectOrigin(fragment, fragmentLines, "void evaluatePixel() { dst = pixel4(amount); }", 6);
  expectOrigin(fragment, fragmentLines, "amount = tsyg_gain * 2.0;", -5);
  expectOrigin(fragment, fragmentLines, "uniform float tsyg_gain;", 0);
}

}  // namespace
