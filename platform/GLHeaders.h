// The OpenGL declarations the plug-in is written against: OpenGL 2.0 with its GLSL entry points, the EXT
// frame-buffer entry points and GLU. Linux calls them directly (libGL exports them); Windows' opengl32 exports
// only OpenGL 1.1, so there GLEW loads the rest once the plug-in's context exists.
#pragma once
#if defined(_WIN32)
#include <GL/glew.h>
#include <GL/glu.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#endif
