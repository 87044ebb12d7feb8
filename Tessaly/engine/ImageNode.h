// A node that shows one of the frame's input images (a host layer) as a texture of the render size.
#pragma once
#include <cstdint>

#include "GLRenderTarget.h"
#include "NodeBase.h"

class ImageNode : public NodeBase {
 public:
  ImageNode(const pbGraph& graph, char const* name);
  ~ImageNode() override;

  int nodeType() const override { return 0; }
  void ReadPixels(pbImage& image) const override;
  void render(const RenderInfo& info) override;
  void clear() override;
  void updateTexture(unsigned program, char const* name, int unit) const override;
  PixelSize getPixelSize(const RenderInfo& info) const override;
  unsigned getGLTextureHandle() const override { return target.texture; }

  int32_t layerIndex = -1;  // the effect's layer parameter that feeds this node; -1 for none
  GLRenderTarget target;

 private:
  // The first valid input image of the frame that comes from this node's layer, or null.
  const pbImage* findImage(const RenderInfo& info) const;
};
