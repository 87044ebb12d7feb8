// One stage compiled into a program: attached only when it compiled, its shader object gone either way, and the
// driver's log handed back whole or cut to the room given, always terminated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GLCompile.h"
#include "GLFixture.h"
#include "GLShaderStage.h"

namespace {

constexpr char kGood[] = "void main() { gl_FragColor = vec4(1.0); }\n";
constexpr char kBad[] = "void main() { gl_FragColor = vec4(notDeclared); }\n";

GLint attachedShaders(GLuint program) {
  GLint n = -1;
  glGetProgramiv(program, GL_ATTACHED_SHADERS, &n);
  return n;
}

using ShaderStage = GLFixture;

TEST_F(ShaderStage, AttachesWhatCompiledAndHandsBackTheDriversLog) {
  const struct {
    const char* what;
    const char* source;
    bool compiles;
  } kCases[] = {{"good", kGood, true}, {"bad", kBad, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const GLuint program = glCreateProgram();
    char log[4096];
    std::memset(log, 'x', sizeof log);
    EXPECT_EQ(compileStage(program, GL_FRAGMENT_SHADER, c.source, log, sizeof log), c.compiles);
    EXPECT_EQ(attachedShaders(program), c.compiles ? 1 : 0);
    ASSERT_NE(std::memchr(log, '\0', sizeof log), nullptr);
    // The driver's own words, not a first few bytes of them.
    if (!c.compiles) {
      EXPECT_NE(std::string(log).find("error: `notDeclared' undeclared"), std::string::npos) << log;
    }
    // The shader object lives on only inside the program: none is left once the program goes.
    GLuint shader = 0;
    GLsizei count = 0;
    glGetAttachedShaders(program, 1, &count, &shader);
    glDeleteProgram(program);
    if (count == 1) {
      EXPECT_EQ(glIsShader(shader), GL_FALSE);
    }
  }
}

TEST_F(ShaderStage, ALogIsCutToTheRoomGivenOrNotReadAtAll) {
  const GLuint program = glCreateProgram();
  char whole[4096] = {};
  ASSERT_FALSE(compileStage(program, GL_FRAGMENT_SHADER, kBad, whole, sizeof whole));
  const size_t length = std::strlen(whole);
  ASSERT_GT(length, 8u);

  char cut[9];
  std::memset(cut, 'x', sizeof cut);
  EXPECT_FALSE(compileStage(program, GL_FRAGMENT_SHADER, kBad, cut, sizeof cut));
  EXPECT_EQ(std::string(cut), std::string(whole, sizeof cut - 1));

  EXPECT_FALSE(compileStage(program, GL_FRAGMENT_SHADER, kBad, nullptr, 0));
  EXPECT_TRUE(compileStage(program, GL_FRAGMENT_SHADER, kGood, nullptr, 0));
  glDeleteProgram(program);
}

// The tests' own compile-and-link check reports the stage and the driver's error line through it.
TEST_F(ShaderStage, ThePairCheckNamesTheStageThatFailed) {
  const std::string vertex = "void main() { gl_Position = gl_Vertex; }\n";
  EXPECT_EQ(compileAndLink(vertex, kGood), "");
  const std::string error = compileAndLink(vertex, kBad);
  EXPECT_EQ(error.rfind("fragment: ", 0), 0u) << error;
  EXPECT_NE(error.find("`notDeclared' undeclared"), std::string::npos) << error;
}

}  // namespace
