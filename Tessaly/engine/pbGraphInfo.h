// One parsed graph file: graph parameters, images, the kernel sources and their parsed kernels, nodes and
// connections.
#pragma once
#include <cstdint>

#include "aeString.h"
#include "aeVector.h"
#include "pbKernelInfo.h"
#include "pbMetadata.h"
#include "pbParameter.h"
#include "pbVariable.h"

class pbGraphInfo : public pbMetadata {
 public:
  // One graph node: which kernel it runs and the evaluateParameters function that feeds that kernel's parameters.
  class pbgNodeInfo {
   public:
    pbgNodeInfo() { reset(); }
    pbgNodeInfo(const pbgNodeInfo&) = default;
    pbgNodeInfo& operator=(const pbgNodeInfo&) = default;
    ~pbgNodeInfo() = default;

    void setNodeID(char const* text) { pbCopyName(nodeID, text); }
    void setKernelName(char const* text) { pbCopyName(kernelName, text); }
    void setKernelNamespace(char const* text) { pbCopyName(kernelNamespace, text); }
    void setKernelVendor(char const* text) { pbCopyName(kernelVendor, text); }
    void setClientID(char const* text) { pbCopyName(clientID, text); }
    void setEvaluateParameters(char const* text) {
      if (text) evaluateParameters = text;
    }
    // Empties the five names and evaluateParameters and zeroes the version; the rewritten text stays.
    void reset();
    // Rewrites evaluateParameters into rewrittenEvaluateParameters for the node's shaders: the node's own
    // "id::parameter" names become plain names and graph parameters become their uniform names.
    void parse(const pbGraphInfo& graph);

    char nodeID[32];
    char kernelName[32];
    char kernelVendor[32];
    char kernelNamespace[32];
    int32_t version;
    aeString evaluateParameters;
    char clientID[32];
    aeString rewrittenEvaluateParameters;
    // The line of evaluateParameters (1-based) that each line of the rewritten text begins on.
    aeVector<int32_t> rewrittenLines;
  };

  // Kinds of connection.
  enum { FromImage = 1, FromNode = 2, ToOutput = 3 };

  // One connection: an input image or node into a node input, or a node into the output image.
  class pbgConnectionInfo {
   public:
    void setFromImage(char const* text) { pbCopyName(from, text); }
    void setFromNode(char const* text) { pbCopyName(from, text); }
    void setFromOutput(char const* text) { pbCopyName(fromOutput, text); }
    void setToImage(char const* text) { pbCopyName(to, text); }
    void setToNode(char const* text) { pbCopyName(to, text); }
    void setToInput(char const* text) { pbCopyName(toInput, text); }

    char from[32] = {};
    char fromOutput[32] = {};
    char to[32] = {};
    char toInput[32] = {};
    int32_t kind = 0;
  };

  pbGraphInfo() = default;
  pbGraphInfo(const pbGraphInfo&) = default;
  pbGraphInfo& operator=(const pbGraphInfo&) = default;

  // Rebuilds `kernels` from `kernelSources` and rewrites every node's evaluateParameters; returns the number of
  // kernel sources.
  int parseAllKernel();

  aeVector<pbParameter> parameters;
  aeVector<pbVariable> inputImages;
  pbVariable outputImage;
  aeVector<pbKernelInfo> kernels;
  aeVector<aeString> kernelSources;
  aeVector<pbgNodeInfo> nodes;
  aeVector<pbgConnectionInfo> connections;
};
