// Translated kernels compiled and linked by Mesa.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GLCompile.h"
#include "HostGLFixture.h"
#include "KernelFiles.h"
#include "pb2glsl.h"
#include "pbGraphInfo.h"
#include "pbGraphReader.h"
#include "pbKernelInfo.h"

namespace {

using TranslatedShaders = HostGLFixture;

std::string readRepoFile(const std::string& path) { return readFile(std::string(TSY_SOURCE_DIR) + "/" + path); }

TEST_F(TranslatedShaders, TheExpectedStandAloneShadersLink) {
  EXPECT_EQ(compileAndLink(readRepoFile("tests/engine/glsl/standalone.vert"),
                           readRepoFile("tests/engine/glsl/standalone.frag")),
            "");
}

TEST_F(TranslatedShaders, TheExpectedGraphNodeShadersLink) {
  EXPECT_EQ(compileAndLink(readRepoFile("tests/engine/glsl/graphnode.vert"),
                           readRepoFile("tests/engine/glsl/graphnode.frag")),
            "");
}

// Every node of a graph file, read by the graph reader, links: graph parameters as uniforms of both spellings,
// rewritten evaluateParameters functions, a node with dependents and one without a function of its own.
TEST_F(TranslatedShaders, EveryNodeOfAGraphFileLinks) {
  const std::string xml = readRepoFile("tests/engine/graphs/two_nodes.pbg");
  pbGraphInfo graph;
  ASSERT_EQ(GenerateGraphInfoFromMemory(xml.c_str(), graph), 0);
  ASSERT_EQ(graph.nodes.size(), 3u);
  for (int i = 0; i < static_cast<int>(graph.nodes.size()); ++i) {
    SCOPED_TRACE(graph.nodes[i].nodeID);
    aeString vertex, fragment;
    ASSERT_EQ(pbgNode2glsl(graph, i, vertex, fragment, 18), 0);
    EXPECT_NE(std::string(fragment.c_str()).find("uniform float3 _tsyg_color;"), std::string::npos);
    EXPECT_EQ(compileAndLink(vertex.c_str(), fragment.c_str()), "");
  }
}

// Every output width makes a shader that compiles: gl_FragColor always gets four channels.
TEST_F(TranslatedShaders, EveryOutputWidthLinks) {
  struct Case {
    pbVariable::pbVariableType type;
    const char* body;
  } cases[] = {
      {pbVariable::pbPixel1, "output pixel1 dst;\nvoid evaluatePixel() { dst = 0.5; }\n"},
      {pbVariable::pbPixel2, "output pixel2 dst;\nvoid evaluatePixel() { dst = pixel2(0.5, 1.0); }\n"},
      {pbVariable::pbPixel3, "output pixel3 dst;\nvoid evaluatePixel() { dst = pixel3(0.5); }\n"},
      {pbVariable::pbPixel4, "output pixel4 dst;\nvoid evaluatePixel() { dst = pixel4(0.5); }\n"},
  };
  for (const Case& c : cases) {
    pbKernelInfo k;
    k.output = pbVariable(c.type, "dst");
    k.body = c.body;
    for (int order : {0, 18, 23}) {
      aeString vertex, fragment;
      pbk2glsl(k, vertex, fragment, order);
      EXPECT_EQ(compileAndLink(vertex.c_str(), fragment.c_str()), "") << pbTypeWord(c.type) << " order " << order;
    }
  }
}

// Dependent arrays link, as large as real kernels make them (a varying of that size crashed Mesa's linker), of
// float, int and bool elements and beside ordinary dependents, in a stand-alone kernel and in a graph node; while
// indexing an ordinary dependent is not mistaken for an array.
TEST_F(TranslatedShaders, DependentArraysLink) {
  const char* const bodies[] = {
      "output pixel4 dst;\ndependent varying float table[1024];\ndependent int counts[4], count;\n"
      "dependent bool flags[2];\ndependent varying float2 c;\n"
      "void evaluateDependents() {\n#ifdef tsyk_VERTEX_SHADER\n for (int i = 0; i < 1024; ++i) table[i] = float(i);\n"
      " counts[3] = 2; count = counts[3]; flags[1] = true; c = float2(0.5);\n#endif\n}\n"
      "void evaluatePixel() { dst = pixel4(table[int(outCoord().x)] * float(count) * c.y, flags[1] ? 1.0 : 0.0, 0, 1); }\n",
      "output pixel4 dst;\ndependent varying float2 c;\n"
      "void evaluateDependents() {\n#ifdef tsyk_VERTEX_SHADER\n c[0] = 1.0; c[1] = 0.5;\n#endif\n}\n"
      "void evaluatePixel() { float independent[2]; independent[0] = c[1]; dst = pixel4(independent[0]); }\n",
  };
  for (const char* body : bodies) {
    pbKernelInfo k;
    k.setName("K");
    k.output = pbVariable(pbVariable::pbPixel4, "dst");
    for (const char* name : {"table", "counts", "count", "flags", "c"})
      if (std::strstr(body, name)) k.dependents.push_back(pbVariable(pbVariable::pbFloat, name));
    k.body = body;
    aeString vertex, fragment;
    pbk2glsl(k, vertex, fragment, 18);
    EXPECT_EQ(compileAndLink(vertex.c_str(), fragment.c_str()), "") << body;
    EXPECT_EQ(std::string(fragment.c_str()).find("#if 1") == std::string::npos, std::strstr(body, "table") == nullptr);

    pbGraphInfo graph;
    graph.kernels.push_back(k);
    graph.nodes.emplace_back();
    graph.nodes.back().setKernelName("K");
    ASSERT_EQ(pbgNode2glsl(graph, 0, vertex, fragment, 18), 0);
    EXPECT_EQ(compileAndLink(vertex.c_str(), fragment.c_str()), "") << "graph node: " << body;
  }
}

// Our own kernels cover every type, dependents of every kind with evaluateDependents, the region functions,
// preprocessor lines, user functions, matrices, the samplers, eight inputs and narrow outputs.
class OwnKernels : public HostGLFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(OwnKernels, ParseTranslateAndLink) {
  const std::string source = readRepoFile(std::string("tests/engine/kernels/") + GetParam());
  ASSERT_FALSE(source.empty());
  pbKernelInfo kernel;
  parseKernel(source, kernel);
  ASSERT_NE(kernel.output.type, pbVariable::pbNoType);
  for (int order : {18, 0}) {
    const Shaders shaders = translateKernel(kernel, order);
    EXPECT_EQ(compileAndLink(shaders.vertex, shaders.fragment), "") << "channel order " << order;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, OwnKernels,
                         ::testing::Values("every_type.pbk", "dependents.pbk", "regions.pbk", "preprocessor.pbk",
                                           "functions.pbk", "eight_inputs.pbk", "generator_pixel3.pbk",
                                           "mask_pixel1.pbk", "macro_block.pbk"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
