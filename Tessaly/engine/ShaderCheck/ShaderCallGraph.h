// The functions of a shader and the calls between them: what each costs by itself, and what it costs once every call
// it makes is inlined, as the compiler inlines them. A call counts its function's full cost wherever it stands, before
// or after the function's body.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// The costs that add up as a function grows: each is counted once per call, and all but the constant tables' reads
// once per turn of a loop the compiler unrolls.
struct ShaderCosts {
  int64_t tokens = 0;
  int64_t elements = 0;  // components of arrays and structures
  int64_t branches = 0;  // ifs and loops
  int64_t samples = 0;   // texture reads
  // Reads of a constant table at an index the compiler cannot fold: each is a copy of the table. The turns of an
  // unrolled loop read one copy, made before the loop is unrolled.
  int64_t constantReads = 0;
  // Operators and built-in calls, and the operations they cost beyond one a token (ShaderExpression::Result).
  int64_t operations = 0;
  int64_t work = 0;
  int64_t maskedWork = 0;  // work after ifs outside loops, once per such if before it
  // Loops outside every other loop that the driver may keep as loops, one after another, with the function's calls
  // inlined already: told once the function is read (ShaderMeasure::keptLoopsDone), which alone knows which calls
  // stand outside every loop (inside one, their loops are inside that loop).
  int64_t keptLoops = 0;

  // Adds `other` `times` times over, its constant tables' reads once.
  void add(const ShaderCosts& other, int64_t times = 1);
  // What has been added since `before`.
  ShaderCosts since(const ShaderCosts& before) const;
  // What has been added since `before` counts `times` times, the constant tables' reads once.
  void repeatSince(const ShaderCosts& before, int64_t times);
};

struct ShaderCall {
  std::string_view name;
  int64_t nesting;     // statement nesting where the call is made
  int64_t multiplier;  // turns of the unrolled loops around it
  int64_t workTurns;   // those its operations' work counts (ShaderCosts::work)
  int64_t tokenTurns;  // those its tokens count: the body of a loop the driver keeps is compiled once
  int64_t ifsBefore;   // ifs outside loops before it in its function, as the work after them counts them (maskingIfs)
  bool outer;          // made outside every loop of its function
};

struct ShaderFunction {
  std::string_view name;
  uint32_t line = 0;
  ShaderCosts own;
  int64_t nesting = 0;
  std::vector<ShaderCall> calls;
};

// One name's cost with its calls inlined. The compiler may pick any overload, so a name costs what its costliest
// one does, and calls whatever any of them calls.
struct ShaderInlined {
  std::string_view name;
  uint32_t line = 0;  // of its first definition
  ShaderCosts costs;
  int64_t nesting = 0;
  int64_t depth = 0;  // the longest chain of calls that starts with it
  std::vector<ShaderCall> calls;
  std::vector<size_t> callees;  // of each call, the name called; calls of names never defined are left out
  bool called = false;          // some function calls it
};

// Every name's costs, in the order the names were first defined. Without recursion; a call back into a function
// still open (recursion, which the compiler refuses) adds nothing.
std::vector<ShaderInlined> inlineCalls(const std::vector<ShaderFunction>& functions);
