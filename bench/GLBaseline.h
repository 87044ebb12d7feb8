// The least OpenGL that renders the frame the plug-in renders, on a context of the same kind: the same generated
// shaders, textures and frame buffers made once, then per frame one upload of the layer, one draw per kernel and
// one read-back into the output buffer. What the plug-in spends beyond this is its own overhead.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "AE_Effect.h"

struct _CGLContextObject;

namespace bench {

// Compiles and links one shader pair on the current context; false (and the program deleted) when a stage does
// not compile or the pair does not link.
bool linkProgram(const std::string& vertex, const std::string& fragment, unsigned& program);

class GLBaseline {
 public:
  // One kernel of the chain: its translated shaders, the sampler its predecessor feeds, and the values of its
  // own uniforms (one to four floats each).
  struct Stage {
    std::string vertex, fragment;
    std::string input;
    std::vector<std::pair<std::string, std::vector<float>>> uniforms;
  };

  // For host buffers of that size and channel size (1, 2 or 4 bytes).
  GLBaseline(const std::vector<Stage>& stages, int width, int height, uint32_t channelSize);
  ~GLBaseline();
  GLBaseline(const GLBaseline&) = delete;
  GLBaseline& operator=(const GLBaseline&) = delete;

  // Empty when every program linked.
  const std::string& error() const { return error_; }
  void render(const PF_EffectWorld& in, PF_EffectWorld& out);

 private:
  _CGLContextObject* context_ = nullptr;
  int width_, height_;
  uint32_t channelSize_;
  std::vector<unsigned> programs_;
  unsigned input_ = 0, targets_[2] = {0, 0}, frameBuffers_[2] = {0, 0};
  std::string error_;
};

}  // namespace bench
