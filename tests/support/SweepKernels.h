// The kernels the compiler sweep feeds to Mesa: for each dimension of a kernel that the driver's compiler pays for
// (nesting depth, count of statements, locals, functions, array sizes, ...), a function from that quantity to the
// text of a kernel file (or a graph file) that grows only along it. A dimension is one entry of the table.
#pragma once
#include <string>
#include <vector>

namespace testkit {

struct SweepDimension {
  const char* name;
  // True when the text is a graph file (.pbg), else a kernel file (.pbk).
  bool graph;
  // The file's text for a quantity n >= 1.
  std::string (*text)(long n);
};

const std::vector<SweepDimension>& sweepDimensions();
// Null when no dimension has the name.
const SweepDimension* findDimension(const std::string& name);

}  // namespace testkit
