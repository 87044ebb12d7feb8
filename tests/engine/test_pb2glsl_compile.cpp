// Translated kernels compiled and linked by Mesa.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "EngineGLFixture.h"
#include "GoldenFile.h"
#include "pb2glsl.h"
#include "pbKernelInfo.h"

namespace {

using TranslatedShaders = EngineGLFixture;

std::string readRepoFile(const std::string& path) {
  std::ifstream in(std::string(TSY_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(TranslatedShaders, TheExpectedStandAloneShadersLink) {
  EXPECT_EQ(compileAndLink(readRepoFile("tests/engine/glsl/standalone.vert"),
                           readRepoFile("tests/engine/glsl/standalone.frag")),
            "");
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

}  // namespace
