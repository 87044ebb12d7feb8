// One kernel through the engine on Windows: parsed and translated to GLSL by the engine, compiled with GLEW's
// entry points in the plug-in's own context and drawn into a float texture in the host's channel order.
#include "GLHeaders.h"

#include <gtest/gtest.h>

#include <memory>

#include "GLTarget.h"
#include "PBKParser.h"
#include "SetWGLContext.h"
#include "SimHost.h"
#include "WindowDevice.h"
#include "aeLibInit.h"
#include "pb2glsl.h"
#include "pbKernelInfo.h"

namespace {

const char* kKernel = R"(<languageVersion : 1.0;>
kernel Ramp
<   namespace : "Tessaly tests"; vendor : "Tessaly"; version : 1; description : "position and a parameter"; >
{
    parameter float blue < minValue : 0.0; maxValue : 1.0; defaultValue : 0.5; >;
    output pixel4 dst;

    void evaluatePixel()
    {
        float2 p = outCoord();
        dst = pixel4(p.x / 8.0, p.y / 4.0, blue, 0.25);
    }
}
)";

// The host keeps pixels as alpha, red, green, blue.
const int kHostChannelOrder = 18;

TEST(KernelRender, EngineKernelRendersInThePluginsContext) {
  tsyhost::SimHost host;
  PF_InData in = host.makeInData();
  {
    // Engine text lives in host memory, so a command is being handled.
    aeLibInit call(PF_Cmd_SEQUENCE_SETUP, 7, &in);
    pbKernelInfo kernel;
    PBKParser(kKernel, kernel).parse();
    ASSERT_EQ(kernel.parameters.size(), 1u);
    aeString vertex, fragment;
    ASSERT_EQ(pbk2glsl(kernel, vertex, fragment, kHostChannelOrder), 0);

    WindowDevice device;
    device.create();
    ASSERT_TRUE(device.initGLEW());
    SetWGLContext scope(device);
    ASSERT_TRUE(scope.ready());

    GLTarget target(8, 4);
    ASSERT_TRUE(target.complete);
    GLProgram program(vertex.c_str(), fragment.c_str());
    ASSERT_EQ(program.log, "") << vertex.c_str() << fragment.c_str();
    glUseProgram(program.id);
    // The render description that a kernel node uploads: full resolution, square pixels, no inputs.
    glUniform2f(program.uniform("tsyk_outputPixelSize"), 1.0f, 1.0f);
    glUniform2f(program.uniform("tsyk_compSize"), 8.0f, 4.0f);
    glUniform2f(program.uniform("tsyk_downsamplingRate"), 1.0f, 1.0f);
    ASSERT_NE(program.uniform("blue"), -1);
    glUniform1f(program.uniform("blue"), 0.75f);
    std::vector<float> pixels = target.draw();
    glUseProgram(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Alpha first; outCoord() is the pixel's centre.
    expectTexels(pixels, target.width, target.height, [](int x, int y) {
      return std::array<float, 4>{0.25f, (x + 0.5f) / 8.0f, (y + 0.5f) / 4.0f, 0.75f};
    });
  }
  EXPECT_EQ(host.ledgerReport(), "");
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

}  // namespace
