// One stage of a kernel node's program compiled in the current context: by the plug-in in the host's context, by
// the shader probe in its own before that, and by the benchmarks' and tests' programs that must be built alike.
#pragma once
#include "GLHeaders.h"

// Compiles `source` as a shader of `stage` (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) and attaches it to `program`
// when it compiled. The shader object is deleted either way: an attached shader lives on inside the program. The
// driver's info log goes into `log`, cut to `size` bytes with its terminating zero (none is read when `size` is 0,
// and `log` may then be null). True when the stage compiled.
bool compileStage(GLuint program, GLenum stage, char const* source, char* log, GLsizei size);
