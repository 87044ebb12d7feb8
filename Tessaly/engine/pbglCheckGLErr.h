// Checks OpenGL for an error and reports it on the debug channel.
#pragma once

// glGetError(); a non-zero code is printed as "OpenGL Error: " and GLU's text for it.
unsigned pbglCheckGLErr();
