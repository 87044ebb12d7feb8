// Reads the tokens of a GLSL shader as the compiler will meet them and measures them against the limits: the
// declarations, structures and functions at the top level, the statements of each function, and each expression
// (through ShaderExpression).
//
// The compiler's costs go beyond what the text shows, and the measures follow it (Mesa 22.3):
// - It inlines every call, so a function costs its own tokens, branches, texture reads, arrays and nesting plus
//   those of every call it makes, once per call, wherever the function's body stands (ShaderCallGraph).
// - It unrolls a loop it can count to at most 32 turns, so what such a loop holds counts once per turn
//   (ShaderLoops), unless the least its body surely costs the driver (ShaderFloor), times its turns, passes what the
//   driver unrolls and nothing may force it: such a loop, as a rule one around a loop of texture reads, stays a loop,
//   and counts only the turns that hold the reads the driver could make if it unrolled it after all, and its tokens
//   once (floorsDone).
//   It unrolls in NIR, whose values are no trees: a loop adds nothing to an expression's depth, whether each turn
//   makes a fresh value or reads the one the turn before made.
// - It works on vectors and matrices a component at a time, and writes a built-in function out as a run of
//   operations (a sine as a polynomial): what an expression's operations cost beyond one a token is their work
//   (ShaderExpression), counted like its tokens, except in a loop that stays a loop, where it counts for the turns the
//   driver could unroll were each operation one of its instructions and the reads none.
// - Within a stretch of statements it substitutes a value assigned once (and a copy of one, and a call's result)
//   into the expression that reads it, so a chain of such variables becomes one deep expression: a variable read
//   brings the depth of its value, a call the depth of the function's returned value. A variable assigned more than
//   once brings none from then on, since the compiler keeps it as a variable.
// - Its later passes see no trees but values made one from another, and some follow a value back one operation at a
//   time, recursing as they go (Mesa's range analysis, asked about a comparison, an abs, a clamp, a min or a max of
//   it): so the chain of operations that makes each value is counted through every variable, assigned once or
//   again and again, through calls, and through the turns of an unrolled loop, where a value carried from one turn
//   to the next grows by the turn's chain each turn while a value made afresh each turn does not. The analysis
//   stops at the value a loop that stays a loop carries into its next turn, so a chain across such a loop grows
//   there by one turn's; it is counted with the turns the loop's other costs count, for the driver may unroll it
//   after all.
// - It makes a constant of a matrix or array assigned once a value made of constants, and a copy of that constant
//   wherever the variable is read: a copy read at an index it cannot fold stays whole, and costs it far more than
//   the copies. The copies are made once calls are inlined and before loops are unrolled: each call makes its own,
//   the turns of an unrolled loop share one, and a loop's counter folds in each turn.
// Every measure errs on the side of more: no use count is kept, overloads count as the costliest, a variable
// assigned once so far counts as assigned once, and a loop counts as unrolled where the driver might unroll it.
//
// A function's body is read once all the functions it calls are known, since a call brings its function's whole
// depth: a body that calls a function declared before and defined after it waits, its tokens kept, until that
// function is read. The reading has no recursion of its own: statements, structures and expressions are followed on
// explicit stacks, and it stops at the first limit passed. It is tolerant: a text that is no valid GLSL is read on as
// well as it goes. Only valid text reaches the compiler's costly stages, and for valid text the measures cover what
// the compiler builds.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ShaderCallGraph.h"
#include "ShaderExpression.h"
#include "ShaderFolding.h"
#include "ShaderLexer.h"
#include "ShaderLimits.h"
#include "ShaderLoops.h"
#include "ShaderScopes.h"
#include "ShaderVaries.h"

class ShaderMeasure : private ShaderExpressionContext {
 public:
  ShaderMeasure(ShaderTokenSource& source, const ShaderLimitValues& limits, ShaderLimitFinding& finding);

  // Reads every token; false at the first limit passed, with the finding filled in.
  bool run();
  // The function whose body the tokens ended in, if they ended inside one.
  std::string_view openFunction() const { return open_; }
  // What the shader costs the driver, once run() has kept every limit.
  const ShaderCounts& counts() const { return counts_; }

 private:
  // What a call brings into the expression it is made in: its returned value's depth, and the depth of the
  // deepest expression of the function, both over its arguments' depth.
  struct Profile {
    int64_t returned = 0;
    int64_t deepest = 0;
    ShaderOrigin returnedOrigin, deepestOrigin;
    // The same for chains: the returned value's, and the longest the function makes.
    int64_t returnedChain = 0;
    int64_t longestChain = 0;
    int64_t ifs = 0;  // outside loops, those of the functions it calls there included

    // The deeper and longer of each: a call may pick any overload.
    void widen(const Profile& other);
  };
  struct Qualifiers {
    bool isConst = false;
    bool isUniform = false;
    bool isVarying = false;
    bool isInput = false;  // varying, in or attribute
    bool isOut = false, isInout = false;
  };
  // A variable's value as a loop found it, and how much the loop's assignments move it a turn, where each is a step
  // by a constant: the counter of a loop.
  struct Moved {
    ShaderFolded start;
    ShaderValue step;
    bool constant = true;  // each assignment gave it a constant, or stepped it by one
    int varyingSteps = 0;  // the steps by a value that surely varies (i += count)
    // Given a constant or a value that surely varies: no counter the driver can count turns by, unless it folds
    // away the ifs around those assignments. And how far its steps alone move it a turn, the turns it then counts.
    bool reset = false;
    ShaderValue stepBesidesResets = ShaderValue::integer(0);
  };
  struct Level {
    enum Kind : uint8_t { Block, If, Loop, Do } kind;
    bool more;          // an if's else, a do's while, is still to come
    size_t outerScope;  // where the scope around it begins
    bool closesScope;   // it ends a scope of its own (the function's body ends with the function)
    // A loop's: what the function had cost when it began and the calls made before it; its condition; the
    // variables it assigns.
    ShaderCosts before;
    size_t callsBefore = 0;
    std::vector<ShaderToken> condition;
    // The conditions on which it goes on, of each "if (c) break;" that stands in its body: c's comparison negated.
    std::vector<std::vector<ShaderToken>> goesOn;
    std::unordered_map<uint32_t, Moved> moved;
    // The same for the components of vectors (c.x++), by variable and component: 4 x id + component.
    std::unordered_map<uint32_t, Moved> lanesMoved;
    // A loop's chains: its number; the variables it assigns, those its statements are about to assign included;
    // those read at their value from before the turn while not yet known to be assigned in it; the longest chain
    // it makes, and the longest it assigns; the longest run from a value carried in from the turn before that it
    // assigns, and where that was made.
    uint32_t serial = 0;
    std::unordered_set<uint32_t> assigns, readEarly;
    // A loop's: the chain of each variable it assigns, as the loop found it (taken at its first assignment).
    std::unordered_map<uint32_t, int64_t> chainsBefore;
    // An if's: the variables it assigns, each with what it held before the if, and at the end of the first way
    // through once its else begins.
    struct Merged {
      ShaderVariable before, first;
      bool split = false;  // `first` is told
    };
    std::unordered_map<uint32_t, Merged> merges;
    bool split = false;  // its else has begun
    bool firstLeaves = false, secondLeaves = false;  // that way through it ends in a jump (return, break, ...)
    // Its condition is made of constants and calls alone, or of constants and a function's parameters alone.
    bool conditionFolds = false, conditionFromParameters = false;
    int64_t longest = 0, assignedLongest = 0, carriedMost = -1;
    ShaderOrigin longestAt, carriedAt;
    // A loop's record (in loops_), the indices that are no constant before it, and whether a break, return or
    // discard may end it before its turns are done.
    size_t record = 0;
    int64_t indicesBefore = 0;
    bool exits = false;
    bool leavesAtOnce = false;  // a break, return or discard under no if in its body: it turns once at most
    bool keepsLoop = false;  // a loop inside it stays a loop: the driver unrolls no loop around one it keeps
    // The variables its condition compares, one each side, by name and by id: the counter, where the loop turns a
    // number of times the driver counts, whether its step comes before what reads it or after. And the reads of
    // constant tables indexed by one of them, by that variable: free if it is the counter of a loop the compiler
    // unrolls, as each turn's index is then a constant.
    std::string_view compared[2];
    uint32_t comparedIds[2] = {UINT32_MAX, UINT32_MAX};
    struct Reads {
      int64_t count = 0;
      uint32_t line = 0;  // of the last
    };
    std::unordered_map<uint32_t, Reads> counterReads;
  };
  // What one expression of the function being read surely costs the driver (ShaderFloor), told once the whole
  // function is read: only a value that reaches what the function gives back or leaves in the shader's variables
  // is compiled.
  struct Made {
    static constexpr uint32_t kNothing = UINT32_MAX;
    uint32_t target = kNothing;  // the variable it assigns
    bool replaces = false;       // a whole new value
    bool given = false;          // returned, or assigned to a variable beyond the function
    bool passed = false;         // made of the function's parameters
    bool holdsRead = false;      // a texture read made afresh each turn, or a value made of one
    int64_t cost = 0;
    size_t loop = SIZE_MAX;      // the innermost loop around it
    size_t readsFrom = 0, readsTo = 0;  // the variables it reads, in reads_
    size_t callsFrom = 0, callsTo = 0;  // the calls it makes, in the function's
    std::vector<uint32_t> assigns;      // every variable it assigns, whole or in part, itself or by a call
    bool always = false;                // made wherever the function goes: under no if, in no loop
    std::vector<uint32_t> differsIn;     // the loops around it each of whose turns gives its variable a new value
  };
  // A loop of the function being read: what a turn costs and what counted it, until the function is read and it is
  // known whether the driver surely keeps it.
  struct LoopRecord {
    size_t parent = SIZE_MAX;
    uint32_t serial = 0;  // its level's
    int64_t turns = 0;
    bool sure = false;       // its turns are surely the driver's, each with the whole body
    bool doubt = false;      // it may turn fewer times, but no more
    bool candidate = false;  // counted once for now: it may stay a loop, if its turns surely cost enough
    bool kept = false;       // its turns surely cost more than the driver unrolls
    bool uncounted = false;  // its turns are surely not the driver's to count (keptUncounted): it stays a loop
    bool once = false;       // it turns once at most (Level::leavesAtOnce): the driver makes an if of it
    int64_t counted = 1;     // the turns its costs count
    // Those its tokens count: one where the driver keeps it.
    friend int64_t tokenTurns(const LoopRecord& r) { return r.kept ? 1 : r.counted; }
    ShaderCosts turn;
    size_t callsFrom = 0, callsTo = 0;
  };
  // A function whose body waits for the functions it calls to be defined: its tokens from the "(" on, and how
  // many of the names it calls are not yet defined.
  struct Waiting {
    ShaderToken name;
    std::vector<ShaderToken> tokens;
    size_t pending = 0;
  };

  // Tokens, counted as they are taken, from the text or from a body kept for later.
  bool peek(ShaderToken& t, size_t ahead = 0);
  void take();

  void declarationOrFunction();
  bool qualifierAhead();
  // Qualifiers, then a type with the sizes of an array type ("float[4]"): its size in components, or -1 when there
  // is no type.
  int64_t type(Qualifiers& qualifiers);
  int64_t structure();
  // The declarators after a type whose first name is taken: sizes, initializers, constants.
  void declarators(int64_t typeSize, Qualifiers qualifiers, const ShaderToken& first);
  void localDeclaration();
  // The components of a vector of `size` that an initializer makes, each where it is a constant: a constructor of
  // constants (vec2(0.0), ivec3(0, 1, 2)).
  void lanesOf(ShaderTokenSpan init, int64_t size, ShaderValue lanes[4]);
  // The components a swizzle assigned `value` names, one bit each, and their values where constants (c.xy =
  // ivec2(0, 1)); none for a swizzle that names one twice, or is none.
  uint8_t swizzleGiven(std::string_view swizzle, ShaderTokenSpan value, ShaderValue values[4]);
  // "[size]": the number of elements; 1 for "[]", whose size the indices used decide.
  int64_t arraySize();
  // A function's prototype or definition, from its "(" on: read now, or kept until the functions its body calls
  // are defined.
  void function(const ShaderToken& name);
  // Reads a function's prototype or definition from its "(" on.
  void define(const ShaderToken& name);
  // A function whose loops count their turns from its parameters, called with some of them constants: the driver
  // inlines the call and counts the turns those constants give. So the first reading notes each such call
  // (boundName), and the second reads the function's body again for each, its parameters given those constants,
  // under a name of its own that the calls then name (readBound).
  // A call may also give a parameter a value that surely varies (a uniform's) or moves with the counter of a loop
  // around it (movesWithCounter), "v" in the key: no loop of the body the driver can count by it, which is read with
  // that parameter one that surely varies.
  struct Bound {
    std::string key;  // the constants, as the name's own part: "(?,i2,v)"
    std::vector<ShaderValue> values;
    std::vector<bool> varying;
  };
  // The name a call being read calls: the body read for the constants it gives, or the function's own.
  std::string_view boundName(const ShaderToken& name);
  // An argument that moves with the counter of a loop around the call in the function being read: that counter once,
  // plus or minus numbers, constants, uniforms and the function's parameters it never assigns. The driver unrolls
  // the loops inside a loop before that loop (innermost first), and no loop around one it keeps: so a loop of the
  // callee bounded by such an argument is kept, however the loop around is counted.
  bool movesWithCounter(ShaderTokenSpan argument);
  void readBound(const ShaderToken& name, const std::vector<ShaderToken>& tokens);
  // Reads a function kept whole, with its parameters given (binding), or as calls that give none read it, where a
  // chain its loops' turns in doubt may take past its limit waits for such a call (softFindings_, called).
  void readKept(const ShaderToken& name, const std::vector<ShaderToken>& tokens, const Bound* binding);
  // A function's definition, from its "(" to the "}" or ";" that ends it, taken into `tokens`; false where no ")"
  // ends its parameters (no function).
  bool definition(std::vector<ShaderToken>& tokens);
  void defineOnce(const ShaderToken& name);
  // The functions read so far that the text defines, not the bodies read again for calls.
  int64_t textFunctions() const { return static_cast<int64_t>(functions_.size() - boundFunctions_); }
  // A function's parameter: its variable (none for one without a name), and whether it passes a value back.
  struct Parameter {
    uint32_t variable = UINT32_MAX;
    bool out = false, inout = false;
  };
  // Once a function's body is read: what it passes back through each parameter.
  void parametersSettled(std::string_view function, const std::vector<Parameter>& parameters);
  // A variable a statement passes to a function that passes a value back through it: the step by which the call
  // moves it (unknown where it is no constant step), and the value it is given, as deep and with as long a chain as
  // the function makes it over the call's arguments: the compiler substitutes it as it does a call's result.
  struct PassedTo {
    uint32_t variable;
    std::string_view name;
    ShaderValue step;
    ShaderOperand value;
    int lane = -1;  // the component passed (f(c.x)), or -1 for the variable whole
  };
  std::vector<PassedTo> passedToCalls(ShaderTokenSpan statement);
  // Reads the kept functions that no longer wait for any, and at the end of the text every one still waiting.
  void readWaiting(bool all);
  void body();
  // A statement has ended: the if, loop or do around it ends with it, unless an else or while follows.
  void statementEnded();
  // "(condition)"; its tokens are kept in `tokens` when given.
  void parenthesizedCondition(std::vector<ShaderToken>* tokens = nullptr);
  // A for loop's header, up to its ")": the loop's level begins after its first part.
  void forHeader();
  bool startsDeclaration();
  // An expression, and the ";" after it when it ends a statement; its tokens are kept in `tokens` when given.
  ShaderExpression::Result expression(bool commaEnds, bool endsStatement, std::vector<ShaderToken>* tokens = nullptr);
  void skipPast(std::string_view end);

  // A new variable in the innermost scope, maybe with the operand it starts as; `elements` its size when it
  // counts among arrays and structures.
  uint32_t declare(const ShaderToken& name, const ShaderOperand* value, int64_t elements, ShaderVariable variable);
  bool pushLevel(Level::Kind kind, bool closesScope = true);
  void popLevel();
  // Ends a loop's level: what its body cost counts once per turn the driver unrolls it for.
  // Once an if's first way through is read and its else begins: the variables it assigns hold what they held
  // before it.
  void elseBegun(Level& l);
  // Once an if is read: what the variables it assigns hold after it.
  void ifEnded(const Level& l);
  // Gives the variable `id` what `from` holds, as far as the check follows it: its value, its components', its chains.
  void hold(uint32_t id, const ShaderVariable& from);
  void loopEnded(const Level& l);
  // The turns of a loop: how many the driver unrolls it for, 0 or 1 when it keeps it as a loop; `exact` when they
  // are counted from constants alone rather than guessed; `compared` the variable its condition compares (0: none).
  int64_t turnsOf(const Level& l, bool& exact, uint32_t& compared);
  int64_t turnsWhile(const Level& l, const std::vector<ShaderToken>& condition, bool& exact, uint32_t& compared);
  // After an if's condition: where the if is "if (c) break;" in a loop's own body, the loop goes on while c fails.
  void breakCondition(const std::vector<ShaderToken>& condition);
  // What a loop's turns add to the chains of the values carried through them, and what the loop around it, if any,
  // takes of them.
  void chainsThrough(const Level& l, int64_t turns);
  // Whether every assignment of the variable in the loop so far gives it a constant or steps it by one, from a
  // constant (or a value made of constants and calls), each of a vector's components so or left as it was: a
  // counter, which is a constant in each unrolled turn.
  bool isCounter(const Level& l, uint32_t id);
  // The innermost loop being read, or null.
  Level* innermostLoop();
  // A statement that begins with a variable it then assigns ("r = ...", "c.x += ...", "++i"): that variable
  // is assigned in each loop around it, before the statement reads it.
  void markTarget();
  // How much of a variable's chain, read now, follows a value carried in from the turn before of the innermost loop.
  int64_t carriedOf(uint32_t id, const ShaderVariable& v);
  // A value made in the function being read: within the limit of chains, and the longest of the innermost loop.
  void chainMade(int64_t chain, ShaderOrigin where);
  void functionsDone();
  // The end of a function, or of the text: a chain past its limit is told, unless a loop read so far stays a loop.
  void chainsSettled();
  // Reads the whole text again, the chains through each loop that stays a loop counted with the turns its other
  // costs count: the result of run().
  bool readAgain();
  bool stop(ShaderLimit limit, int64_t found, ShaderOrigin where, ShaderOrigin value = ShaderOrigin());
  // True when `found` keeps the limit; otherwise the reading stops with this finding, placed on `line` of the
  // function being read; `value`, when it has a line, is where the value that made it was made.
  bool within(ShaderLimit limit, int64_t found, uint32_t line, ShaderOrigin value = ShaderOrigin());
  // Where the reading is: the last token's line in the function being read.
  ShaderOrigin here() const;

  // The tokens taken since begin(), kept while one or more readers want them.
  size_t recordFrom();
  ShaderTokenSpan recorded(size_t from) const;
  void recordDone();
  // After an expression whose tokens were recorded: what its assignments did to the values the compiler can fold,
  // and to the counters of the loops around it.
  void assignmentsDone(ShaderTokenSpan statement);
  // After an expression whose tokens were recorded, and which made texture reads from `samples` on and the calls
  // from `calls` on: what it surely costs the driver, added to the function's floor.
  void floorDone(ShaderTokenSpan made, int64_t samples, size_t calls);
  // The loops around the tokens of whose counters they read one, or a variable given a new value each turn of the
  // loop (differsIn_): unrolled, each turn of such a loop makes them anew.
  std::vector<uint32_t> loopsDiffering(ShaderTokenSpan tokens);
  // Once a loop's condition is read: what it compares.
  void conditionRead(Level& l);
  // Whether the compiler surely cannot fold the tokens to a constant (shaderSurelyVaries), and what one operand of
  // them is to it: an input, a uniform or a part of one, a texture read, a conversion of such, a variable that
  // surely varies, or a constant.
  bool surelyVaries(ShaderTokenSpan tokens);
  ShaderOperandClass operandClass(ShaderTokenSpan operand);
  int variesDepth_ = 0;  // conversions and built-ins whose arguments are being read: a few at most
  // Whether a loop whose turns the text does not tell stays a loop for the driver too: its condition compares a
  // value that surely varies, or a counter that starts at one or moves by one. Otherwise the driver may count the
  // turns where the text could not, and unroll it.
  bool keptUncounted(const Level& l);
  // The turns of a loop whose counter is given constants or values that surely vary besides its steps, where the
  // driver folds away every if around them: 0 where the text does not tell them.
  int64_t turnsBesidesResets(const Level& l);
  // The steps by which the texture reads among `tokens` scale their coordinates by uniforms, once each is made
  // (uniformSteps): where two reads differ, so does each step before them, an instruction of each read's own that
  // nothing folds (a uniform's value is unknown to the driver).
  int64_t readScalings(ShaderTokenSpan tokens);
  // Those of one value scaled by uniforms one operation after another ("c * u / v"); 0 for any other expression.
  int64_t uniformSteps(ShaderTokenSpan tokens);
  // The most texture reads that `instructions` of the driver's can hold, where none is folded away: each read one,
  // one that takes in its value, and the steps that scale its coordinates by uniforms (two at most counted, as the
  // kernels' sampling functions make), which the reads of the samplers at the same coordinates share.
  int64_t readsWithin(int64_t instructions) const;
  // Once a function is read: what it surely costs, which of its loops the driver surely keeps, and the costs of
  // those it does not counted once per turn after all.
  void floorsDone();
  // A function's floor; nothing for a built-in.
  ShaderFloor floorOf(std::string_view function) const;
  // Once a function is read: which of its loops outside every other loop the driver may keep as loops (its
  // ShaderCosts::keptLoops), and what it costs the driver at most.
  void keptLoopsDone();
  // Once a function is read: its loops and calls that make a value that reaches what it gives (liveLoops_,
  // liveCalls_), followed back from its end through every assignment, in part or through a call's out parameter too.
  void liveDone();
  // Follows which variables hold a read made afresh each turn, once the variable a value is made for is known.
  void targetKnown(const Made& m);

  // The expression reader's questions.
  ShaderOperand operandOf(const ShaderToken& name) override;
  bool isTypeName(std::string_view name) override;
  bool called(const ShaderToken& name, const ShaderOperand& arguments, ShaderOperand& result) override;
  bool assigned(const ShaderOperand& target, std::string_view op, const ShaderOperand& value) override;
  bool indexed(const ShaderOperand& array, const ShaderOperand& index, const ShaderToken& at) override;
  // `count` more reads of constant tables in the function being read, the last on `line`.
  bool readConstants(int64_t count, uint32_t line);
  bool reached(const ShaderOperand& deepest, const ShaderToken& at) override;
  ShaderShape memberShape(const ShaderShape& structure, std::string_view member) override;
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

  ShaderTokenSource& text_;
  const std::vector<ShaderToken>* kept_ = nullptr;  // the body being read from where it was kept, or null
  size_t keptAt_ = 0;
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
  int64_t tokens_ = 0;  // read from the text
  int64_t taken_ = 0;   // taken, from the text or a kept body
  bool stopped_ = false;
  std::vector<ShaderToken> read_;  // every token taken from the text, for a second reading
  std::vector<ShaderToken> recording_;
  int recorders_ = 0;

  std::unordered_map<std::string_view, int64_t> structures_;  // a structure's size in components
  std::unordered_map<std::string_view, int64_t> structureDepths_;
  // The shapes of each structure's members, by its number less one, and the numbers of the named ones.
  std::vector<std::unordered_map<std::string_view, ShaderShape>> structureMembers_;
  std::unordered_map<std::string_view, uint16_t> structureNumbers_;
  uint16_t lastStructure_ = 0;  // the number of the structure defined last
  std::unordered_map<std::string_view, ShaderValue> constants_;
  ShaderScopes scopes_;
  ShaderFolding folding_{scopes_, constants_};
  int64_t globalElements_ = 0;  // components of the arrays and structures at the top level
  int64_t varyings_ = 0;        // components of the values passed between the shaders
  std::unordered_set<uint32_t> uniformsRead_;
  std::unordered_map<std::string_view, std::unordered_set<uint32_t>> uniformsOf_;  // the uniforms each name reads
  std::vector<ShaderFunction> functions_;
  std::unordered_map<std::string_view, Profile> profiles_;
  // What the function being read surely costs the driver so far, and what a call of each function does (the least
  // of its overloads).
  ShaderFloor floor_;
  std::unordered_map<std::string_view, ShaderFloor> floors_;
  // Each function's loops the driver may keep one after another, and the most instructions it may make of it: its
  // operations, their work and its texture reads, with its calls inlined (the costliest of its overloads).
  std::unordered_map<std::string_view, int64_t> keptLoopsOf_, instructionsOf_;
  // The functions a loop of which the driver surely keeps, where what it makes reaches what the function gives. And of
  // the function being read, once liveDone has told them: the loops inside which a value is made that reaches what
  // the function gives, and the calls whose result does (a loop or call that makes nothing that does, the driver
  // removes).
  std::unordered_set<std::string_view> uncountedIn_;
  std::vector<bool> liveLoops_, liveCalls_;
  std::vector<Made> made_;
  std::vector<uint32_t> reads_;
  // The variables of the function being read that hold a texture read made afresh each turn, or a value made of
  // one: a sum they are added to costs the driver an instruction each turn as surely as one the read is added to.
  std::unordered_set<uint32_t> freshReads_;
  // The variables of the function being read whose value each turn of these loops makes anew, by their serials.
  std::unordered_map<uint32_t, std::vector<uint32_t>> differsIn_;
  std::unordered_map<size_t, int64_t> heldReads_;  // such reads not yet added to a sum, by their innermost loop
  std::vector<LoopRecord> loops_;
  // The chains through a loop the driver keeps count the turns its other costs count, which only the end of its
  // function tells. So the first reading counts every turn, and a chain past its limit waits (chainPast_) for the
  // end of its function; where a loop read by then stays a loop, the text is read again (again_), with the turns
  // each such loop counts (keptTurns_, by the loop's serial number).
  bool again_ = false;
  std::unordered_map<uint32_t, int64_t> keptTurns_;
  bool chainWaits_ = false;
  // A global given no value where it is declared, and wherever it is given one, one that surely varies, where
  // nothing may pass by the assignment: surely no constant to the compiler (the kernels' dependents, which the
  // translator's main gives the values of inputs). Only the whole text tells, so where there are such globals the
  // text is read again, knowing them from the start (variesGlobals_).
  std::unordered_set<uint32_t> globalsVarying_, globalsOther_, variesGlobals_;
  struct {
    int64_t found = 0;
    ShaderOrigin where, value;
  } chainPast_;
  bool returning_ = false;  // the expression being read is returned
  ShaderFunction* current_ = nullptr;  // the function being read
  Profile currentProfile_;
  std::string_view open_;
  // Names declared by a prototype and not yet defined, with the functions whose bodies wait for them; the
  // parameters each name is declared and defined with.
  std::unordered_map<std::string_view, std::vector<size_t>> undefined_;
  std::unordered_map<std::string_view, std::unordered_set<std::string>> declared_, defined_;
  std::vector<Waiting> waiting_;
  // What a function passes back through each parameter: nothing (an in parameter), or a new value, which is the one
  // passed in moved by a constant step where every assignment of the parameter is such a step (`i++` in
  // `void inc(inout int i)`), so that a loop's counter passed to it stays a counter; and the depth and chain of the
  // value it last assigns the parameter, over its parameters'. While a function is read, the step by which its
  // assignments so far move each variable (unknown once one is no step by a constant), and the depth of the value
  // each was last assigned.
  struct PassedBack {
    bool passes = false;
    ShaderValue step;
    int64_t depth = 0, chain = 0;
  };
  std::unordered_map<std::string_view, std::vector<PassedBack>> passedBack_;
  std::unordered_map<uint32_t, ShaderValue> steps_;
  std::unordered_map<uint32_t, int64_t> madeDepths_;
  int64_t ifsBefore_ = 0;  // ifs outside loops ended so far in the function being read
  // The arguments of the calls of the expression being read that pass values back, by where the call's name stands,
  // in the order they were read.
  std::unordered_map<const char*, std::deque<ShaderOperand>> callArguments_;
  std::vector<size_t> ready_;
  bool lastTypeIsStructure_ = false;  // the type the last declaration began with is a structure
  bool lastTypeIsMatrix_ = false;
  bool lastTypeIsSampler_ = false;
  bool lastTypeIsArray_ = false;  // an array type: "float[4]"
  std::string_view lastTypeName_;
  ShaderShape lastTypeShape_;
  // The samplers the uniforms declared so far hold (-1 where a structure or an array type may hold any number), and
  // the fewest steps by which a texture read read so far scales its coordinates by uniforms.
  int64_t samplers_ = 0;
  int64_t leastSteps_ = INT64_MAX;
  // The widest shape each function of the shader gives back, of all its overloads.
  std::unordered_map<std::string_view, ShaderShape> returnShapes_;
  std::vector<Level> levels_;
  uint32_t loopsBegun_ = 0;
  // The functions whose loops count by their parameters, and the calls that give those constants (Bound), by
  // function; in the second reading, the names of the bodies read for them, by function and key, and what the
  // bodies read for calls that give no constants found past a limit.
  std::unordered_set<std::string_view> byParameters_;
  size_t parameters_ = 0;  // the named parameters of the function being read
  std::unordered_set<uint32_t> parameterIds_, passesBack_;  // their variables, and those of out and inout ones
  std::vector<uint32_t> statementAssigns_;  // what the expression being read assigns (Made::assigns)
  std::unordered_map<std::string_view, std::vector<Bound>> bound_;
  std::unordered_map<std::string, std::string_view> boundNames_;
  std::deque<std::string> boundNameTexts_;
  const Bound* binding_ = nullptr;  // the parameters' values, while a body is read so
  bool softly_ = false;             // a function is read for calls that give its parameters no constants
  std::unordered_map<std::string_view, ShaderLimitFinding> softFindings_;  // chains past the limit so found
  ShaderLimitFinding inherited_;  // such a chain a function being read so brings by a call
  // Calls a body read for constants makes with constants of its own, not yet read: the text is read again with them
  // (readAgain), where this reading may be revised (revisable_): then what it found past a limit is no finding
  // (revised_).
  std::unordered_map<std::string_view, std::vector<Bound>> more_;
  bool revisable_ = false, revised_ = false;
  static constexpr int kBoundPasses = 3;
  // At most this many bodies read again for one function; past it, a call costs what the function does for any
  // parameters.
  static constexpr size_t kBoundPerFunction = 16;
  // The tokens of the bodies read for calls: at most kBoundReadings times the text's, and kBoundTokens more.
  static constexpr int64_t kBoundReadings = 4, kBoundTokens = 65536;
  int64_t boundTokens_ = 0, boundBudget_ = 0;
  uint32_t boundLoops_ = 1u << 30;  // the serials of loops read so, apart from the text's own
  size_t boundFunctions_ = 0;       // the bodies read so, among functions_
  // The variables an expression being read assigns, with the values they had.
  std::vector<std::pair<uint32_t, ShaderFolded>> assignedNow_;
  ShaderCounts counts_;
};
