// A float texture in a frame buffer object to draw into, and a shader program built from two texts: what the
// render tests on Windows need around the plug-in's own context. Needs a ready context current.
#pragma once
#include "GLHeaders.h"
#include "GLShaderStage.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

class GLProgram {
 public:
  GLProgram(const std::string& vertex, const std::string& fragment) : id(glCreateProgram()) {
    compile(GL_VERTEX_SHADER, vertex);
    compile(GL_FRAGMENT_SHADER, fragment);
    glLinkProgram(id);
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked) {
      char text[2048] = "";
      glGetProgramInfoLog(id, sizeof text, nullptr, text);
      log += "link: " + std::string(text);
    }
  }
  ~GLProgram() { glDeleteProgram(id); }
  GLProgram(const GLProgram&) = delete;
  GLProgram& operator=(const GLProgram&) = delete;

  GLint uniform(const char* name) const { return glGetUniformLocation(id, name); }

  GLuint id;
  std::string log;  // empty when both shaders compiled and the program linked

 private:
  void compile(GLenum kind, const std::string& source) {
    char text[2048] = "";
    if (!compileStage(id, kind, source.c_str(), text, sizeof text))
      log += (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + std::string(text);
  }
};

class GLTarget {
 public:
  GLTarget(int w, int h) : width(w), height(h) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffersEXT(1, &fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    complete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  }
  ~GLTarget() {
    glDeleteFramebuffersEXT(1, &fbo);
    glDeleteTextures(1, &texture);
  }
  GLTarget(const GLTarget&) = delete;
  GLTarget& operator=(const GLTarget&) = delete;

  // Draws one polygon over the whole target in pixel coordinates with the program, and reads the texels back
  // (four floats each, rows from the bottom). The program is bound by the caller, with its uniforms set.
  std::vector<float> draw() {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_POLYGON);
    glVertex2f(0, 0);
    glVertex2f(float(width), 0);
    glVertex2f(float(width), float(height));
    glVertex2f(0, float(height));
    glEnd();
    std::vector<float> pixels(width * height * 4, -1.0f);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return pixels;
  }

  int width, height;
  GLuint texture = 0, fbo = 0;
  bool complete = false;
};

// Compares every texel that GLTarget::draw read back with what `expected` gives for its column and row.
template <class Expected>
void expectTexels(const std::vector<float>& pixels, int width, int height, Expected expected) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::array<float, 4> want = expected(x, y);
      for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(pixels[(y * width + x) * 4 + c], want[c]) << x << "," << y << " channel " << c;
    }
}
