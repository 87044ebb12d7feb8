// A node of the render graph: a kernel node (Node) or an input-image node (ImageNode), linked to the nodes it
// reads through named input sockets.
#pragma once
#include "RenderInfo.h"
#include "aeLibInit.h"
#include "aeVector.h"
#include "pbImage.h"

class pbGraph;

class NodeBase : public aeBase {
 public:
  struct Socket {
    NodeBase* source = nullptr;  // the node whose output feeds this input; null until wired
    char name[64] = {};          // the kernel input's name, which is also its sampler uniform's name
  };
  struct PixelSize {
    float x;
    float y;
  };

  NodeBase(const pbGraph& graph, char const* name);
  ~NodeBase() override = default;
  NodeBase(const NodeBase&) = delete;
  NodeBase& operator=(const NodeBase&) = delete;

  // 1 for a kernel node, 0 for an image node.
  virtual int nodeType() const = 0;
  // Copies the node's output of this frame into the image's buffer (host channel order and scaling).
  virtual void ReadPixels(pbImage& image) const = 0;
  // Produces the node's output for this frame, after the outputs of the nodes it reads.
  virtual void render(const RenderInfo& info) = 0;
  // Ends the frame: the node shrinks its texture and may render again.
  virtual void clear() = 0;
  // Binds the node's output to `unit` for the sampler `name` of a consumer's program.
  virtual void updateTexture(unsigned program, char const* name, int unit) const = 0;
  // The pixel size (x, y) that the node's output shows a consumer.
  virtual PixelSize getPixelSize(const RenderInfo& info) const = 0;
  virtual unsigned getGLTextureHandle() const = 0;

  // The first socket called `name`, or null.
  Socket* getSocketByName(char const* name);
  // The first socket whose name, cut to a name field as pbCopyName cuts it, is `cutName`, or null: a graph
  // file's connection keeps 31 characters of the input it feeds, while the socket keeps up to 63.
  Socket* getSocketByCutName(char const* cutName);
  // True when this node is `other` or reads it, directly or through other nodes.
  bool isIncludeNode(const NodeBase* other) const;
  // True when this node reads itself.
  bool isCyclicDependent() const;
  // True when some cycle lies among this node and the nodes it reads, whether or not it passes through this one.
  bool readsCycle() const;

  char name[32] = {};
  const pbGraph* owner;
  aeVector<Socket> sockets;
  bool done = false;

 protected:
  void addSocket(char const* socketName);
};
