// One kernel through the engine on Windows: parsed, translated, compiled and rendered by the engine's render graph
// with GLEW's entry points in the plug-in's own context, and read back in the host's channel order.
#include "GLHeaders.h"

#include <gtest/gtest.h>

#include <memory>

#include "GLTarget.h"
#include "NodeBase.h"
#include "PBKParser.h"
#include "SetWGLContext.h"
#include "SimHost.h"
#include "WindowDevice.h"
#include "aeLibInit.h"
#include "pbGraph.h"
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

TEST(KernelRender, EngineRendersAKernelInThePluginsContext) {
  tsyhost::SimHost host;
  PF_InData in = host.makeInData();
  {
    // The engine's objects live in host memory, so a command is being handled.
    aeLibInit call(PF_Cmd_SMART_RENDER, 7, &in);
    pbKernelInfo kernel;
    PBKParser(kKernel, kernel).parse();

    WindowDevice device;
    device.create();
    ASSERT_TRUE(device.initGLEW());
    SetWGLContext scope(device);
    ASSERT_TRUE(scope.ready());

    // Building the graph translates the kernel and compiles its shaders in the current context.
    pbGraph* graph = new pbGraph(kernel, pbGraph::eSwizzleARGB);
    ASSERT_TRUE(graph->isValid());
    ASSERT_EQ(graph->parameters.size(), 1u);
    graph->parameters[0]->value.f[0] = 0.75f;

    // A 32-bit float frame of 8 x 4 pixels in the host's alpha, red, green, blue order.
    const uint32_t w = 8, h = 4;
    std::vector<float> out(w * h * 4, -9.0f);
    RenderInfo info;
    info.output.layerIndex = 0;
    info.output.channelSize = 4;
    info.output.channelCount = 4;
    info.output.width = w;
    info.output.height = h;
    info.output.rowLength = w;
    graph->render(info);
    pbImage image = info.output;
    image.data = out.data();
    graph->nodes[graph->outputNodeIndex]->ReadPixels(image);
    graph->clear();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    delete graph;

    // Alpha first; outCoord() is the pixel's centre.
    expectTexels(out, w, h, [](int x, int y) {
      return std::array<float, 4>{0.25f, (x + 0.5f) / 8.0f, (y + 0.5f) / 4.0f, 0.75f};
    });
  }
  EXPECT_EQ(host.ledgerReport(), "");
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

}  // namespace
