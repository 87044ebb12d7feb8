/*
 * Puts one frame's size, pixel aspect and downsampling into a program as three vec2 uniforms
 * looked up by name.
 */
#include "RenderInfo.h"

#include "GLHeaders.h"

void RenderInfo::upload(unsigned program) const {
  // A name the program lacks gets location -1, which glUniform ignores; x carries the aspect, y
  // stays 1.
  glUniform2f(glGetUniformLocation(program, "tsyk_outputPixelSize"), output.pixelAspect, 1.0f);
  glUniform2f(glGetUniformLocation(program, "tsyk_compSize"), static_cast<float>(output.width),
              static_cast<float>(output.height));
  glUniform2f(glGetUniformLocation(program, "tsyk_downsamplingRate"), downsamplingX, downsamplingY);
}
