// Rendering through the GL path the plug-in uses on Windows: its own context, GLEW's OpenGL 2.0 and frame buffer
// object entry points, a shader pair, a float texture as render target, and pixels read back.
#include "GLHeaders.h"

#include <gtest/gtest.h>

#include "GLTarget.h"
#include "SetWGLContext.h"
#include "WindowDevice.h"

namespace {

// Each pixel gets its column and row in red and green, and a uniform in blue.
const char* kVertex = "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n";
const char* kFragment =
    "uniform float blue;\n"
    "void main() { gl_FragColor = vec4(floor(gl_FragCoord.x) / 8.0, floor(gl_FragCoord.y) / 4.0, blue, 1.0); }\n";

TEST(GLRender, ShaderRendersIntoAFloatTextureThroughGLEW) {
  ASSERT_EQ(wglGetCurrentContext(), nullptr);
  WindowDevice device;
  device.create();
  ASSERT_TRUE(device.initGLEW());
  {
    SetWGLContext scope(device);
    ASSERT_TRUE(scope.ready());
    ASSERT_NE(glGetString(GL_VERSION), nullptr);
    ASSERT_NE(glGetString(GL_SHADING_LANGUAGE_VERSION), nullptr);

    GLTarget target(8, 4);
    ASSERT_TRUE(target.complete);
    GLProgram program(kVertex, kFragment);
    ASSERT_EQ(program.log, "");
    glUseProgram(program.id);
    glUniform1f(program.uniform("blue"), 0.75f);
    std::vector<float> pixels = target.draw();
    glUseProgram(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    expectTexels(pixels, target.width, target.height,
                 [](int x, int y) { return std::array<float, 4>{x / 8.0f, y / 4.0f, 0.75f, 1.0f}; });
  }
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

}  // namespace
