// A compile-and-link check for tests: a shader pair built in the current context the way the plug-in builds it,
// reporting the driver's first error.
#pragma once
#include <string>

#include "GLHeaders.h"
#include "GLShaderStage.h"

// Compiles and links a vertex and fragment shader pair in the current context. Returns "" when the program
// links, else the stage that failed and the driver's first error line.
inline std::string compileAndLink(const std::string& vertex, const std::string& fragment) {
  // Drivers may put warnings first; the first line that names an error is the useful one.
  auto firstLine = [](const std::string& log) {
    const auto at = log.find("error");
    const auto start = at == std::string::npos ? 0 : log.rfind('\n', at) + 1;
    const auto end = log.find('\n', start);
    return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
  };
  const GLuint program = glCreateProgram();
  std::string error;
  auto compile = [&](GLenum stage, const std::string& text) {
    char log[4096] = {0};
    if (!compileStage(program, stage, text.c_str(), log, sizeof log) && error.empty())
      error = std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + firstLine(log);
  };
  compile(GL_VERTEX_SHADER, vertex);
  compile(GL_FRAGMENT_SHADER, fragment);
  if (error.empty()) {
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[4096] = {0};
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      error = "link: " + firstLine(log);
      if (error == "link: ") error = "link: failed";
    }
  }
  glDeleteProgram(program);
  return error;
}
