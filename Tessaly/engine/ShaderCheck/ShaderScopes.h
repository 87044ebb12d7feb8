// The variables a shader declares, bound to their names scope by scope, with what the measure knows of each: the
// depth its value brings where the compiler substitutes it, and its value where the compiler can fold it.
#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ShaderExpression.h"

struct ShaderVariable {
  int64_t depth = 0;  // the depth its value brings where it is read, while the compiler substitutes it
  uint32_t assignments = 0;
  bool substituted = false;  // the compiler substitutes its value where it is read
  bool uniform = false;
  // Surely no constant to the compiler, as an input or a uniform is: a variable given one value that surely varies,
  // where nothing may pass by the assignment (shaderSurelyVaries).
  bool varies = false;
  bool input = false;  // a varying, in or attribute
  bool local = false;  // declared in a function
  int64_t components = 0;  // a uniform's, all of which reading it loads
  ShaderShape shape;       // its type's
  ShaderOrigin origin;     // where its value was made
  // Its value where the compiler can fold it to a constant; a function's parameter, or a value made of constants
  // and parameters only, is folded once a call is inlined, with whatever the call passes.
  ShaderValue value;
  bool fromParameters = false;
  ShaderValue lanes[4];  // a vector's components, each where the compiler can fold it
  // Not known here, but made of constants and calls only (of functions or built-ins), which the compiler may fold
  // once it has inlined them: its value, and each component's (one bit each).
  bool fromCalls = false;
  uint8_t lanesFromCalls = 0;
  // The chain of operations its value was made by, and of it the run from a value carried in from the turn before,
  // when it was made in a turn of the loop numbered `loop` (0: outside every loop).
  int64_t chain = 0;
  int64_t carried = -1;
  uint32_t loop = 0;
  int64_t parts[4] = {0, 0, 0, 0};  // the chain of each component of a vector (the longest is `chain`)
  bool table = false;  // a matrix or an array, which an index selects a part of
  bool structure = false;  // a structure, whose members may be such
  // A table (or a structure) whose one value is made of constants: the compiler makes a constant of it, one copy
  // wherever it is read.
  bool constantTable = false;

  // A component that is a constant, or made of constants and calls only.
  bool laneFolds(int k) const { return lanes[k].known() || (lanesFromCalls & (1u << k)); }
  // A vector whose every component so folds.
  bool lanesFold() const {
    if (shape.rows < 2 || shape.matrix() || shape.array) return false;
    for (int k = 0; k < shape.rows && k < 4; ++k)
      if (!laneFolds(k)) return false;
    return true;
  }
};

class ShaderScopes {
 public:
  // Begins a scope inside the innermost one; the result is where the scope around it begins, for close().
  size_t open();
  // Ends the innermost scope, unbinding its names: the one that began at `outer` is innermost again.
  void close(size_t outer);
  // A new variable in the innermost scope; its id.
  uint32_t declare(std::string_view name, const ShaderVariable& variable);
  // The variable the name is bound to, or null.
  ShaderVariable* find(std::string_view name, uint32_t* id = nullptr);
  ShaderVariable& operator[](uint32_t id) { return variables_[id]; }
  // The names declared in the innermost scope.
  int64_t innermost() const { return static_cast<int64_t>(declared_.size() - scope_); }
  // The variables declared so far, and forgetting those declared since there were `count`, once their scopes are
  // closed: a second reading of a body leaves the ids of what follows as the first reading gave them.
  size_t count() const { return variables_.size(); }
  void forget(size_t count);

 private:
  std::vector<ShaderVariable> variables_;
  std::unordered_map<std::string_view, std::vector<uint32_t>> bindings_;  // a name's variables, innermost last
  std::vector<std::string_view> declared_;                                // names bound, in order
  size_t scope_ = 0;  // where the innermost scope begins in declared_
};
