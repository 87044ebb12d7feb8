#include "ImageNode.h"

#include "GLPixelFormat.h"

ImageNode::ImageNode(const pbGraph& graph, char const* nodeName) : NodeBase(graph, nodeName) { target.create(); }

ImageNode::~ImageNode() { target.destroy(); }

const pbImage* ImageNode::findImage(const RenderInfo& info) const {
  for (const pbImage& image : info.inputs)
    if (image.layerIndex == layerIndex && image.isValid()) return &image;
  return nullptr;
}

void ImageNode::render(const RenderInfo& info) {
  if (done) return;
  done = true;
  const pbImage* image = findImage(info);
  GLClientFormat f;
  // Without an image the node stays transparent black at its present size; a buffer that OpenGL could only
  // overrun counts as no image.
  if (!image || !clientFormatFor(*image, f)) {
    target.clearToTransparent();
    return;
  }
  const GLTextureStorage storage = textureStorageFor(image->channelSize);
  const int32_t w = static_cast<int32_t>(info.output.width);
  const int32_t h = static_cast<int32_t>(info.output.height);
  target.resize(storage.internalFormat, w, h, GL_RGBA, storage.type);
  const GLPixelRect r = clipToArea(*image, target.width, target.height, f.bytesPerPixel);
  // Only what the image leaves uncovered needs clearing; a layer as large as the render covers everything.
  if (r.empty() || r.x != 0 || r.y != 0 || r.width != w || r.height != h) target.clearToTransparent();
  if (r.empty()) return;
  glBindTexture(GL_TEXTURE_2D, target.texture);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(image->rowLength));
  if (f.format != GL_RGBA) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (f.scale16) setPixelTransferScale(2.0f);
  glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, f.format, f.type, r.data);
  if (f.scale16) setPixelTransferScale(1.0f);
}

// The one-pixel texture gets fresh storage; clearing the large one first would be wasted work.
void ImageNode::clear() {
  target.shrink();
  done = false;
}

void ImageNode::ReadPixels(pbImage& image) const {
  if (done) target.readImage(image);
}

void ImageNode::updateTexture(unsigned program, char const* socketName, int unit) const {
  bindTextureToUnit(program, socketName, unit, target.texture);
}

NodeBase::PixelSize ImageNode::getPixelSize(const RenderInfo& info) const {
  PixelSize size{1.0f, 1.0f};
  for (const pbImage& image : info.inputs)
    if (image.layerIndex == layerIndex && image.isValid()) size.x = image.pixelAspect;
  return size;
}
