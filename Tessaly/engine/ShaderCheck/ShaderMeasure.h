// Measures the tokens of a GLSL shader against the limits, the way the compiler will meet them.
//
// The compiler's costs go beyond what the text shows, and the measures follow it:
// - It inlines every call, so a function costs its own tokens, variables and nesting plus those of every call it
//   makes, once per call.
// - It unrolls a loop of a known count of at most 32 turns, so what such a loop holds counts once per turn.
// - It substitutes a value assigned once (and a copy of one, and a call's result) into the expression that reads
//   it, so a chain of such variables becomes one deep expression: a variable read brings the depth of its value,
//   a call the depth of the function's returned value. A variable assigned more than once brings none from then
//   on, since the compiler keeps it as a variable.
// Every measure errs on the side of more: no use count is kept, overloads count as the costliest, and a variable
// assigned once so far counts as assigned once.
//
// The reading has no recursion of its own: statements, structures and expressions are followed on explicit
// stacks, and it stops at the first limit passed. It is tolerant: a text that is no valid GLSL is read on as well
// as it goes. Only valid text reaches the compiler's costly stages, and for valid text the measures cover what
// the compiler builds.
#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ShaderExpression.h"
#include "ShaderLexer.h"
#include "ShaderLimits.h"

class ShaderMeasure : private ShaderExpressionContext {
 public:
  ShaderMeasure(ShaderTokenSource& source, const ShaderLimitValues& limits, ShaderLimitFinding& finding);

  // Reads every token; false at the first limit passed, with the finding filled in.
  bool run();
  // The function whose body the tokens ended in, if they ended inside one.
  std::string_view openFunction() const { return open_; }

 private:
  struct Call {
    std::string_view name;
    int64_t nesting;     // statement nesting where the call is made
    int64_t multiplier;  // turns of the unrolled loops around it
  };
  struct Function {
    std::string_view name;
    uint32_t line = 0;
    int64_t tokens = 0;
    int64_t elements = 0;  // components of its arrays and structures
    int64_t branches = 0;
    int64_t samples = 0;
    int64_t nesting = 0;
    std::vector<Call> calls;
  };
  // What a call brings into the expression it is made in: its returned value's depth, and the depth of the
  // deepest expression of the function, both over its arguments' depth.
  struct Profile {
    int64_t returned = 0;
    int64_t deepest = 0;
    ShaderOrigin returnedOrigin, deepestOrigin;
  };
  // What a function costs with its calls inlined.
  struct Inlined {
    int64_t tokens = 0;
    int64_t elements = 0;
    int64_t branches = 0;
    int64_t samples = 0;
    int64_t nesting = 0;
    int64_t depth = 0;  // the longest chain of calls that starts with it
  };
  struct Variable {
    int64_t value = 0;  // the depth its value brings where it is read, while it may be substituted
    uint32_t assignments = 0;
    bool substituted = false;  // the compiler substitutes its value where it is read
    bool uniform = false;
    ShaderOrigin origin;  // where its value was made
  };
  struct Qualifiers {
    bool isConst = false;
    bool isUniform = false;
  };
  struct Level {
    enum Kind : uint8_t { Block, If, Loop, Do } kind;
    bool more;          // an if's else, a do's while, is still to come
    size_t outerScope;  // where the scope around it begins in declared_
    int64_t turns;      // a loop the compiler unrolls: its turns; else 1
  };
  // An unrolled loop: the variables it assigns, with the depth their values had before it.
  struct Loop {
    int64_t turns;
    int64_t multiplier;  // turns of this loop and every one around it
    std::vector<std::pair<uint32_t, int64_t>> before;
    std::unordered_set<uint32_t> seen;
  };

  // Tokens, counted as they are taken.
  bool peek(ShaderToken& t, size_t ahead = 0);
  void take();

  void declarationOrFunction();
  bool qualifierAhead();
  // Qualifiers, then a type: its size in components, or -1 when there is no type.
  int64_t type(Qualifiers& qualifiers);
  int64_t structure();
  // The declarators after a type whose first name is taken: sizes, initializers, constants.
  void declarators(int64_t typeSize, Qualifiers qualifiers, const ShaderToken& first);
  void localDeclaration();
  // "[size]": the number of elements; 1 for "[]", whose size the indices used decide.
  int64_t arraySize();
  void function(const ShaderToken& name);
  void body();
  // A statement has ended: the if, loop or do around it ends with it, unless an else or while follows.
  void statementEnded();
  void parenthesizedCondition();
  // A for loop's header: the number of turns when the compiler can count them, else 0.
  int64_t forHeader();
  bool startsDeclaration();
  ShaderExpression::Result expression(bool commaEnds);
  void skipPast(std::string_view end);

  // A new variable in the innermost scope, maybe with the operand it starts as; `elements` its size when it
  // counts among arrays and structures.
  void declare(const ShaderToken& name, const ShaderOperand* value, int64_t elements, bool uniform = false);
  Variable* variable(std::string_view name, uint32_t* id = nullptr);
  // Ends the innermost binding made.
  void unbind();
  bool pushLevel(Level::Kind kind, int64_t turns = 1);
  void popLevel();
  int64_t multiplier() const { return loops_.empty() ? 1 : loops_.back().multiplier; }
  void functionsDone();
  bool stop(ShaderLimit limit, int64_t found, ShaderOrigin where, ShaderOrigin value = ShaderOrigin());
  // True when `found` keeps the limit; otherwise the reading stops with this finding, placed on `line` of the
  // function being read; `value`, when it has a line, is where the value that made it was made.
  bool within(ShaderLimit limit, int64_t found, uint32_t line, ShaderOrigin value = ShaderOrigin());
  // Where the reading is: the last token's line in the function being read.
  ShaderOrigin here() const;

  // The expression reader's questions.
  ShaderOperand operandOf(const ShaderToken& name) override;
  bool isTypeName(std::string_view name) override;
  bool called(const ShaderToken& name, const ShaderOperand& arguments, ShaderOperand& result) override;
  bool assigned(const ShaderOperand& target, std::string_view op, const ShaderOperand& value) override;
  bool indexed(int64_t index, const ShaderToken& at) override;
  bool reached(const ShaderOperand& deepest, const ShaderToken& at) override;
  bool parenthesized(int64_t depth, const ShaderToken& at) override;

  // The tokens as the expression reader takes them, counted like every other.
  class Counted : public ShaderTokenSource {
   public:
    explicit Counted(ShaderMeasure& m) : m_(m) {}
    bool peek(ShaderToken& t) override { return m_.peek(t); }
    void take() override { m_.take(); }

   private:
    ShaderMeasure& m_;
  };

  ShaderTokenSource& source_;
  const ShaderLimitValues& limits_;
  ShaderLimitFinding& finding_;
  ShaderExpression expression_;
  Counted counted_{*this};
  // The tokens peeked at and not yet taken (at most the two a declaration is told by).
  class Ahead {
   public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const ShaderToken& operator[](size_t i) const { return tokens_[(first_ + i) % 3]; }
    const ShaderToken& front() const { return tokens_[first_]; }
    void push_back(const ShaderToken& t) { tokens_[(first_ + count_++) % 3] = t; }
    void pop_front() {
      first_ = (first_ + 1) % 3;
      --count_;
    }

   private:
    ShaderToken tokens_[3];
    size_t first_ = 0, count_ = 0;
  };
  Ahead ahead_;
  ShaderToken last_;
  int64_t tokens_ = 0;
  bool stopped_ = false;

  std::unordered_map<std::string_view, int64_t> structures_;  // a structure's size in components
  std::unordered_map<std::string_view, int64_t> structureDepths_;
  std::unordered_map<std::string_view, ShaderValue> constants_;
  std::vector<Variable> variables_;
  std::unordered_map<std::string_view, std::vector<uint32_t>> bindings_;  // a name's variables, innermost last
  std::vector<std::string_view> declared_;                                // names bound, in order
  size_t scope_ = 0;            // where the innermost scope begins in declared_
  int64_t globalElements_ = 0;  // components of the arrays and structures at the top level
  std::unordered_set<uint32_t> uniformsRead_;
  std::vector<Function> functions_;
  std::unordered_map<std::string_view, Profile> profiles_;
  Function* current_ = nullptr;  // the function being read
  Profile currentProfile_;
  std::string_view open_;
  bool lastTypeIsStructure_ = false;  // the type the last declaration began with is a structure
  ShaderToken declaredCounter_;       // the first name the last declaration gave a value, and that value
  ShaderValue declaredStart_;
  std::vector<Level> levels_;
  std::vector<Loop> loops_;
};
