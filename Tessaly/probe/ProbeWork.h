// The probe's OpenGL work: a context of the plug-in's own kind, made through its platform layer, and for each
// shader pair what the plug-in would do with it in the host's process: compile both stages, link them, and draw
// one pass with the render state of a kernel node (its render target, its sampled input textures, its uniforms,
// its polygon), which is where a driver like llvmpipe generates the shader's code.
#pragma once
#include <functional>
#include <string>

#include "GLHeaders.h"
#include "GLRenderTarget.h"
#include "ProbeProtocol.h"

namespace probe {

class ProbeWork {
 public:
  ProbeWork() = default;
  ProbeWork(const ProbeWork&) = delete;
  ProbeWork& operator=(const ProbeWork&) = delete;

  // Makes the context current on the calling thread, where all later work must run, and warms the driver up with a
  // trivial pair, so that its one-time set-up is not charged to the first shader. False with the reason when it
  // cannot.
  bool start(std::string& why);

  // The driver's verdict on one pair; `begin` is told each step before it is taken.
  DriverVerdict judge(const std::string& vertex, const std::string& fragment, const std::function<void(Phase)>& begin);

 private:
  void draw(GLuint program);

  GLRenderTarget target_;
  GLuint input_ = 0;  // the texture every sampler of a pair reads
};

}  // namespace probe
