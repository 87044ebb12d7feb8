// The render graph of one loaded kernel or graph file: its nodes, which of them is the output, and the
// parameters every kernel node uploads into its program.
#pragma once
#include <cstdint>

#include "GLHeaders.h"
#include "RenderInfo.h"
#include "ShaderLimits.h"
#include "aeLibInit.h"
#include "aeString.h"
#include "aeVector.h"
#include "pbParameter.h"
#include "pbValueUnion.h"

class NodeBase;
class ImageNode;
class ProbeGate;
class pbKernelInfo;
class pbGraphInfo;

class pbGraph : public aeBase {
 public:
  // Channel orders: the k-th permutation of r, g, b, a in lexicographic order is the swizzle a kernel's output
  // goes through; inputs are sampled through its inverse. The host's alpha-red-green-blue pixels need 18.
  enum eSwizzle : int32_t {
    eSwizzleRGBA = 0,
    eSwizzleARGB = 18,
    eSwizzleABGR = 23,
  };

  // A kernel has at most this many inputs: they are bound to texture units 1 to 8.
  static constexpr unsigned MaxInputs = 8;

  class Parameter {
   public:
    explicit Parameter(const pbParameter& p);
    Parameter(const Parameter&) = default;
    Parameter& operator=(const Parameter&) = default;
    ~Parameter() = default;

    // Sets this parameter's uniform in `program` (which must be in use) from the current values.
    void upload(unsigned program) const;
    void upload_noControl(unsigned program) const;
    // Prints the name, type and the description's default, minimum and maximum on channel 0.
    void dumpParamInfo() const;
    // One line: the name without its graph prefix, " = ", the type and the current values in brackets.
    void writePhotoShopParamDescription(aeString& out) const;

    int32_t aeIndex = -1;      // first host parameter mapped onto this one; -1 for none
    pbParameter description;   // the name (declaredName() is the uniform's full name) and the metadata
    pbValueUnion value;        // the values in force, laid out like the description's value blocks
  };

  // With a gate, every kernel node's shaders are compiled only as far as the gate allows (ProbeGate.h).
  pbGraph(const pbKernelInfo& kernel, eSwizzle order, ProbeGate* gate = nullptr);
  pbGraph(const pbGraphInfo& graph, eSwizzle order, ProbeGate* gate = nullptr);
  ~pbGraph() override;
  pbGraph(const pbGraph&) = delete;
  pbGraph& operator=(const pbGraph&) = delete;

  bool isValid() const;
  // Renders the output node and, before it, every node it reads. Does nothing on a graph that is not valid.
  void render(const RenderInfo& info);
  // Ends the frame on every node: textures shrink to one pixel and every node may render again.
  void clear();

  int numImageNodes() const;
  ImageNode* getImageNodeByIndex(int n) const;
  // Index of the first node called `name`; the node count when there is none.
  int searchNodeIndexByName(char const* name) const;
  NodeBase* searchNodeByName(char const* name) const;

  void uploadParameters(unsigned program) const;
  void dumpGraphInfo() const;

  // A one-pixel transparent black texture, bound for kernel inputs that no connection feeds.
  GLuint getBlankTexture() const { return blankTexture; }

  aeString name;
  aeString description;
  bool errorFlag = false;
  int32_t outputNodeIndex = -1;
  aeVector<NodeBase*> nodes;
  eSwizzle channelOrder;
  aeVector<Parameter*> parameters;

 private:
  void describe(char const* heading, const class pbMetadata& meta);
  // A node of kind N built on this graph with these arguments, and listed in `nodes`.
  template <class N, class... Args>
  N* addNode(Args&&... args);
  void addParameter(const pbParameter& p);
  // Deletes the nodes, the parameters and the blank texture; the destructor's work, also done when a constructor
  // fails.
  void release();
  bool refuseWideKernel(const pbKernelInfo& kernel);
  void checkWiring();

  GLuint blankTexture = 0;
  // What the driver's compiler may be given for all the graph's kernels together: each node spends its share as it
  // is built, and a node past what is left is not compiled.
  ShaderBudget shaderBudget;
};
