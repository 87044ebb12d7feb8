/*
 * Holds what every node shares: a bounded name, named sockets that point at source nodes, and
 * reachability queries. Each query runs a fresh SourceWalk, whose seen list keeps repeated visits
 * from repeating work.
 */
#include "NodeBase.h"

#include <cstring>

#include "pbVariable.h"

namespace {

void copyBounded(char* field, size_t size, char const* text) {
  // Keeps at most size - 1 characters and always terminates: with a 32-byte field, a 40-character
  // name keeps 31, and null text gives an empty name.
  const size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) std::memcpy(field, text, n);
  field[n] = '\0';
}

// Depth-first walk over the sources. Nodes on the current path are grey, finished ones black; an edge back to a
// grey node closes a cycle. The walk ends on any graph, cyclic or not.
class SourceWalk {
 public:
  bool reaches(const NodeBase* from, const NodeBase* target) {
    if (from == target) return true;
    // A node already searched without reaching the target is not searched again in the same walk,
    // so each node is expanded at most once.
    if (seen.find(from) != seen.size()) return false;
    seen.push_back(from);
    for (const NodeBase::Socket& s : from->sockets)
      if (s.source && reaches(s.source, target)) return true;
    return false;
  }

  bool hasCycle(const NodeBase* node) {
    if (grey.find(node) != grey.size()) return true;
    if (seen.find(node) != seen.size()) return false;
    grey.push_back(node);
    for (const NodeBase::Socket& s : node->sockets)
      if (s.source && hasCycle(s.source)) return true;
    grey.pop_back();
    // A node turns black only after all its sources are finished, so meeting a black node later is
    // not a cycle.
    seen.push_back(node);
    return false;
  }

 private:
  aeVector<const NodeBase*> seen;
  aeVector<const NodeBase*> grey;
};

}  // namespace

NodeBase::NodeBase(const pbGraph& graph, char const* nodeName) : owner(&graph) {
  copyBounded(name, sizeof name, nodeName);
}

void NodeBase::addSocket(char const* socketName) {
  sockets.emplace_back();
  copyBounded(sockets.back().name, sizeof sockets.back().name, socketName);
}

NodeBase::Socket* NodeBase::getSocketByName(char const* socketName) {
  if (!socketName) return nullptr;
  for (Socket& s : sockets)
    if (std::strcmp(s.name, socketName) == 0) return &s;
  return nullptr;
}

NodeBase::Socket* NodeBase::getSocketByCutName(char const* cutName) {
  if (!cutName) return nullptr;
  for (Socket& s : sockets) {
    char cut[32];
    // Cut into a 32-byte buffer, so socket names that differ only after the cut match the first
    // socket in order.
    pbCopyName(cut, s.name);
    if (std::strcmp(cut, cutName) == 0) return &s;
  }
  return nullptr;
}

bool NodeBase::isIncludeNode(const NodeBase* other) const { return SourceWalk().reaches(this, other); }

bool NodeBase::isCyclicDependent() const {
  SourceWalk walk;
  // One walk serves every socket, so a node that failed to reach this one from an earlier socket
  // is skipped for later sockets.
  for (const Socket& s : sockets)
    if (s.source && walk.reaches(s.source, this)) return true;
  return false;
}

bool NodeBase::readsCycle() const { return SourceWalk().hasCycle(this); }
