/*
 * Reads one OpenGL error code and returns it either way; when it is non-zero, it is printed with
 * GLU's description on the debug channel.
 */
#include "pbglCheckGLErr.h"

#include "GLHeaders.h"
#include "aeString.h"
#include "pbPrint.h"

unsigned pbglCheckGLErr() {
  const GLenum code = glGetError();
  if (code != GL_NO_ERROR) {
    const GLubyte* text = gluErrorString(code);
    aeString message = "OpenGL Error: ";
    message += text ? reinterpret_cast<char const*>(text) : "(No Error String)";
    message += "\n";
    pbPrint(message.c_str(), PrintDebug);
  }
  return code;
}
