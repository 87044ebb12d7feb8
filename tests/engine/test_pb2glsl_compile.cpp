// Translated kernels compiled and linked by Mesa.
#include <gtest/gtest.h>

#include <string>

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

// A dependent array cannot travel as a varying (Mesa's linker crashes on large ones): it is refused with a clear
// compile error, while indexing an ordinary dependent is not mistaken for one.
TEST_F(TranslatedShaders, ADependentArrayIsRefusedWithAClearError) {
  struct Case {
    const char* body;
    bool refused;
  } cases[] = {
      {"output pixel4 dst;\ndependent varying float table[300];\n"
       "void evaluateDependents() {\n#ifdef tsyk_VERTEX_SHADER\n table[0] = 1.0;\n#endif\n}\n"
       "void evaluatePixel() { dst = pixel4(table[0]); }\n",
       true},
      {"output pixel4 dst;\ndependent varying float2 c;\n"
       "void evaluateDependents() {\n#ifdef tsyk_VERTEX_SHADER\n c[0] = 1.0; c[1] = 0.5;\n#endif\n}\n"
       "void evaluatePixel() { float independent[2]; independent[0] = c[1]; dst = pixel4(independent[0]); }\n",
       false},
  };
  for (const Case& c : cases) {
    pbKernelInfo k;
    k.output = pbVariable(pbVariable::pbPixel4, "dst");
    k.dependents.push_back(pbVariable(c.refused ? pbVariable::pbFloat : pbVariable::pbFloat2, c.refused ? "table" : "c"));
    k.body = c.body;
    aeString vertex, fragment;
    pbk2glsl(k, vertex, fragment, 18);
    const std::string error = compileAndLink(vertex.c_str(), fragment.c_str());
    if (c.refused)
      EXPECT_NE(error.find("dependent arrays are not supported"), std::string::npos) << error;
    else
      EXPECT_EQ(error, "");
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
