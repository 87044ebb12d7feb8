// The OpenGL declarations the plug-in is written against: OpenGL 2.0 with its GLSL entry points, the EXT
// frame-buffer entry points and GLU, all called directly (libGL exports them).
#pragma once
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
