// Graph descriptions written in code, as the graph-file reader would fill them.
#pragma once
#include "pbGraphInfo.h"

class GraphBuilder {
 public:
  explicit GraphBuilder(char const* name) { info.setName(name); }

  GraphBuilder& image(char const* name) {
    info.inputImages.push_back(pbVariable(pbVariable::pbImage4, name));
    return *this;
  }
  GraphBuilder& kernel(const pbKernelInfo& k) {
    info.kernels.push_back(k);
    return *this;
  }
  GraphBuilder& node(char const* id, char const* kernelName) {
    info.nodes.emplace_back();
    info.nodes.back().setNodeID(id);
    info.nodes.back().setKernelName(kernelName);
    return *this;
  }
  // kind 1: image into a node input, 2: node into a node input, 3: into the output image.
  GraphBuilder& connect(int kind, char const* from, char const* to, char const* input = "") {
    pbGraphInfo::pbgConnectionInfo c;
    c.setFromNode(from);
    c.setToNode(to);
    c.setToInput(input);
    c.kind = kind;
    info.connections.push_back(c);
    return *this;
  }
  GraphBuilder& output(char const* from) { return connect(3, from, "out"); }

  pbGraphInfo info;
};
