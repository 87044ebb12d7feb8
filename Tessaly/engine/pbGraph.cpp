/*
 * Builds and owns the render graph for one kernel or one graph file. Each constructor copies the
 * parameters, makes a blank input texture, adds image and kernel nodes, wires sockets to their
 * sources and picks the output node. Any exception runs release before it is rethrown. A kernel
 * with too many inputs is refused before any node is made, so errorFlag stays set, there is no
 * output and isValid is false. render draws only through the output node.
 */
#include "pbGraph.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "GLRenderTarget.h"
#include "ImageNode.h"
#include "Node.h"
#include "pb2glsl.h"
#include "pbGraphInfo.h"
#include "pbKernelInfo.h"
#include "pbPrint.h"

namespace {

// Headlines here already end in a newline, so the graph name lands on a line of its own.
void printNotice(char const* headline, const aeString& graphName) {
  aeString text = headline;
  text += graphName;
  text += "\n";
  pbPrint(text.c_str(), PrintNotice);
}

GLuint createBlankTexture() {
  const GLubyte transparent[4] = {0, 0, 0, 0};
  const GLuint texture = createSampledTexture();
  // A row length of 0 keeps any earlier unpack setting from changing how the single zero texel is
  // read.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, transparent);
  return texture;
}

}  // namespace

pbGraph::pbGraph(const pbKernelInfo& kernel, eSwizzle order, ProbeGate* gate)
    : name(kernel.name), channelOrder(order) {
  // A constructor that throws skips the destructor, so release frees whatever was made so far
  // before the exception goes on.
  try {
    for (const pbParameter& p : kernel.parameters) addParameter(p);
    blankTexture = createBlankTexture();
    if (!refuseWideKernel(kernel)) {
      // The only kernel node is first in the list, hence output index 0. Each input then gets an
      // ImageNode of the same name, wired to the socket of that name when the node has one.
      Node* node = addNode<Node>(kernel, shaderBudget, gate);
      outputNodeIndex = 0;
      for (const pbVariable& input : kernel.inputs) {
        ImageNode* image = addNode<ImageNode>(input.declaredName());
        if (NodeBase::Socket* s = node ? node->getSocketByName(input.declaredName()) : nullptr) s->source = image;
      }
    }
    describe("Pixel Bender Kernel : ", kernel);
  } catch (...) {
    release();
    throw;
  }
}

pbGraph::pbGraph(const pbGraphInfo& graph, eSwizzle order, ProbeGate* gate)
    : name(graph.name), channelOrder(order) {
  try {
    for (const pbParameter& p : graph.parameters) {
      pbParameter renamed(p);
      // A parameter with neither display name keeps its plain name for display before taking its
      // uniform name, so a is shown as a but named tsyg_a.
      if (!renamed.displayName[0] && !renamed.aeDisplayName[0]) renamed.setDisplayName(p.name);
      // The shaders declare the whole prefixed name; `name` keeps the first 31 characters for display.
      renamed.setName(pbGraphUniformName(p.declaredName()).c_str());
      addParameter(renamed);
    }
    blankTexture = createBlankTexture();
    bool wide = false;
    for (const pbGraphInfo::pbgNodeInfo& n : graph.nodes)
      for (const pbKernelInfo& k : graph.kernels)
        if (std::strcmp(k.name, n.kernelName) == 0) {
          // Once one kernel is wide, the short-circuit skips every later check, so only the first
          // notice is printed. A node whose kernel name matches no kernel is not checked.
          wide = wide || refuseWideKernel(k);
          break;
        }
    if (!wide) {
      // Image nodes come first, so graph node j is not nodes[j] when the graph has input images.
      for (const pbVariable& image : graph.inputImages) addNode<ImageNode>(image.declaredName());
      for (unsigned j = 0; j < graph.nodes.size(); ++j) addNode<Node>(graph, j, shaderBudget, gate);
      for (const pbGraphInfo::pbgConnectionInfo& c : graph.connections) {
        if (c.kind == pbGraphInfo::ToOutput) {
          // With several output connections the last one wins. A name that matches no node gives
          // the node count, which isValid rejects; -1 remains only when there is no output
          // connection.
          outputNodeIndex = searchNodeIndexByName(c.from);
        } else if (c.kind == pbGraphInfo::FromImage || c.kind == pbGraphInfo::FromNode) {
          NodeBase* source = searchNodeByName(c.from);
          NodeBase* target = searchNodeByName(c.to);
          // A connection whose source or socket is missing is dropped, and that input is left to
          // the blank texture.
          NodeBase::Socket* socket = target ? target->getSocketByCutName(c.toInput) : nullptr;
          if (source && socket) socket->source = source;
        }
      }
      checkWiring();
    }
    describe("Pixel Bender Graph : ", graph);
  } catch (...) {
    release();
    throw;
  }
}

pbGraph::~pbGraph() { release(); }

void pbGraph::release() {
  for (NodeBase* node : nodes) delete node;
  nodes.clear();
  for (Parameter* p : parameters) delete p;
  parameters.clear();
  if (blankTexture) glDeleteTextures(1, &blankTexture);
  blankTexture = 0;
}

// Each is listed before it is made, so that none is ever outside the lists that delete it.
template <class N, class... Args>
N* pbGraph::addNode(Args&&... args) {
  // If new throws, the slot stays null, and release and every loop here step over it.
  nodes.push_back(nullptr);
  N* node = new N(*this, std::forward<Args>(args)...);
  nodes.back() = node;
  return node;
}

void pbGraph::addParameter(const pbParameter& p) {
  parameters.push_back(nullptr);
  parameters.back() = ::new Parameter(p);
}

// A kernel reads at most MaxInputs images; a wider one is refused before any of its shaders is built.
bool pbGraph::refuseWideKernel(const pbKernelInfo& kernel) {
  if (kernel.inputs.size() <= MaxInputs) return false;
  char headline[96];
  std::snprintf(headline, sizeof headline, "Kernel %s has more than %u inputs.\n", kernel.name, MaxInputs);
  printNotice(headline, name);
  errorFlag = true;
  return true;
}

// The output must exist, and no cycle may lie among the nodes it reads: rendering would never end there.
void pbGraph::checkWiring() {
  if (outputNodeIndex == -1) printNotice("No output node.\n", name);
  // Only refuseWideKernel ever sets the flag, and this runs only when no kernel was refused.
  errorFlag = false;
  if (outputNodeIndex >= 0 && static_cast<size_t>(outputNodeIndex) < nodes.size() && nodes[outputNodeIndex]) {
    errorFlag = nodes[outputNodeIndex]->readsCycle();
    if (errorFlag) printNotice("Cyclick Dependency detected.\n", name);
  }
}

void pbGraph::describe(char const* heading, const pbMetadata& meta) {
  char version[32];
  // Version 3, name blur and no vendor give "… : blur", "version : 3", "Vendor : -", an empty
  // line, then the description.
  std::snprintf(version, sizeof version, "%d\n", meta.version);
  description = heading;
  description += meta.name[0] ? meta.name : "-";
  description += "\nversion : ";
  description += version;
  description += "Vendor : ";
  description += meta.vendor[0] ? meta.vendor : "-";
  description += "\n\n";
  description += meta.description;
}

bool pbGraph::isValid() const {
  return outputNodeIndex >= 0 && static_cast<size_t>(outputNodeIndex) < nodes.size() &&
         nodes[outputNodeIndex] != nullptr && !errorFlag;
}

// A render size that no texture can take would leave every node drawing into nothing; such a frame is skipped, and
// reading back then writes nothing.
void pbGraph::render(const RenderInfo& info) {
  GLint largest = 0;
  // If the query leaves 0, every size is over the limit and no frame renders.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  const uint32_t limit = static_cast<uint32_t>(largest);
  if (info.output.width == 0 || info.output.height == 0 || info.output.width > limit || info.output.height > limit)
    return;
  if (isValid()) nodes[outputNodeIndex]->render(info);
}

void pbGraph::clear() {
  for (NodeBase* node : nodes)
    if (node) node->clear();
}

int pbGraph::numImageNodes() const {
  int n = 0;
  for (NodeBase* node : nodes)
    if (node && node->nodeType() == 0) ++n;
  return n;
}

ImageNode* pbGraph::getImageNodeByIndex(int n) const {
  if (n < 0 || static_cast<size_t>(n) >= nodes.size()) return nullptr;
  for (NodeBase* node : nodes)
    if (node && node->nodeType() == 0 && n-- == 0) return static_cast<ImageNode*>(node);
  return nullptr;
}

int pbGraph::searchNodeIndexByName(char const* nodeName) const {
  size_t i = 0;
  for (; i < nodes.size(); ++i)
    if (nodes[i] && nodeName && std::strcmp(nodes[i]->name, nodeName) == 0) break;
  return static_cast<int>(i);
}

NodeBase* pbGraph::searchNodeByName(char const* nodeName) const {
  const size_t i = static_cast<size_t>(searchNodeIndexByName(nodeName));
  return i < nodes.size() ? nodes[i] : nullptr;
}

void pbGraph::uploadParameters(unsigned program) const {
  for (const Parameter* p : parameters)
    if (p) p->upload(program);
}

void pbGraph::dumpGraphInfo() const {
  aeString text = "graph : ";
  text += name;
  text += "\nnodes:\n";
  char line[96];
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!nodes[i]) continue;
    // Lines are cut at 96 bytes. Type 1 is labelled Node: and every other type ImageNode:.
    std::snprintf(line, sizeof line, "\t%d %s%s\n", static_cast<int>(i),
                  nodes[i]->nodeType() == 1 ? "Node:" : "ImageNode:", nodes[i]->name);
    text += line;
  }
  text += "parameters:\n";
  pbPrint(text.c_str(), PrintDebug);
  for (size_t i = 0; i < parameters.size(); ++i) {
    std::snprintf(line, sizeof line, "index:%d\n", static_cast<int>(i));
    pbPrint(line, PrintDebug);
    parameters[i]->dumpParamInfo();
  }
}
