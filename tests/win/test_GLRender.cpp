// Rendering through the GL path the plug-in uses on Windows: its own context, GLEW's OpenGL 2.0 and frame buffer
// object entry points, a shader pair, a float texture as render target, and pixels read back.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "SetWGLContext.h"
#include "WindowDevice.h"

namespace {

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    ADD_FAILURE() << log;
  }
  return shader;
}

// Each pixel gets its column and row in red and green, and a uniform in blue.
const char* kVertex =
    "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n";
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

    const int w = 8, h = 4;
    GLuint texture = 0, fbo = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glGenFramebuffersEXT(1, &fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));

    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, "blue"), 0.75f);

    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_POLYGON);
    glVertex2f(0, 0);
    glVertex2f(w, 0);
    glVertex2f(w, h);
    glVertex2f(0, h);
    glEnd();

    std::vector<float> pixels(w * h * 4, -1.0f);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, pixels.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float* p = &pixels[(y * w + x) * 4];
        EXPECT_FLOAT_EQ(p[0], x / 8.0f) << x << "," << y;
        EXPECT_FLOAT_EQ(p[1], y / 4.0f) << x << "," << y;
        EXPECT_FLOAT_EQ(p[2], 0.75f) << x << "," << y;
        EXPECT_FLOAT_EQ(p[3], 1.0f) << x << "," << y;
      }

    glUseProgram(0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glDeleteFramebuffersEXT(1, &fbo);
    glDeleteTextures(1, &texture);
  }
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

}  // namespace
