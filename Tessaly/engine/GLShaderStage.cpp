/*
 * Compiles one shader stage and attaches it to the program only when it compiled. The info log is
 * fetched either way.
 */
#include "GLShaderStage.h"

bool compileStage(GLuint program, GLenum stage, char const* source, char* log, GLsizei size) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (size > 0) {
    // The log starts empty, so it reads as empty when the driver writes nothing.
    log[0] = '\0';
    glGetShaderInfoLog(shader, size, nullptr, log);
  }
  if (ok == GL_TRUE) glAttachShader(program, shader);
  glDeleteShader(shader);
  return ok == GL_TRUE;
}
