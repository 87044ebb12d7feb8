// One GLSL expression read without recursion: its depth as the compiler's tree has it (each operator, call or
// constructor, selection, index and ternary one level above its deepest operand; parentheses add none, so
// a + b + c is two levels), and its value where it is a constant. The context may give a variable or a call a depth
// of its own: the compiler substitutes a value assigned once into the expression that uses it, and inlines calls.
// (The preprocessor's conditions, worked out as the driver's preprocessor does, are ShaderCondition's.)
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "ShaderLexer.h"
#include "ShaderShape.h"

struct ShaderValue {
  enum Kind : uint8_t { Unknown, Int, Float };
  Kind kind = Unknown;
  int64_t i = 0;  // an Int, saturated at the ends of 64 bits
  double f = 0;   // a Float

  static ShaderValue integer(int64_t v) { return {Int, v, 0}; }
  static ShaderValue real(double v) { return {Float, 0, v}; }
  bool known() const { return kind != Unknown; }
  double asFloat() const { return kind == Float ? f : static_cast<double>(i); }
  // Unknown stays unknown.
  ShaderValue truth() const;
};

// A binary operator (arithmetic, bitwise, comparison, logical or ",") applied to two constants; unknown where either
// is, or where the result is no constant (a division by zero).
ShaderValue shaderArithmetic(std::string_view op, ShaderValue a, ShaderValue b);

// The value of a GLSL number: decimal, octal or hexadecimal integers, floats with an exponent; suffixes allowed.
// Unknown for a spelling that is no number.
ShaderValue shaderNumber(std::string_view text);

// Where the deepest part of an operand was written, when not where it is read: the line, and the function by the
// context's own numbering (-1 for none).
struct ShaderOrigin {
  uint32_t line = 0;
  int32_t function = -1;
};

// One operand: the depth of its tree, its value where constant, what it is written as, and where its depth comes
// from.
struct ShaderOperand {
  enum Form : uint8_t {
    Other,
    Variable,   // a name alone
    Selection,  // a part of a variable: v.x, v[i]
    Call,       // a call as a whole
  };
  int64_t depth = 0;
  ShaderValue value;
  std::string_view name;  // the variable of a Variable or Selection, the type a constructor's Call makes
  Form form = Other;
  ShaderOrigin origin;
  // The longest run of operations from where its value starts (a constant, a uniform, an input, a texture read) to
  // it, through every variable it was assigned from: the compiler's later passes follow such runs one operation at a
  // time. And how much of that run follows a value carried in from the turn before of the innermost loop (-1 for
  // none), for what the loop's turns add once unrolled. A constant has none: the compiler folds it.
  int64_t chain = 0;
  int64_t carried = -1;
  uint8_t components = 0;  // of a Selection by a swizzle of a variable's vector, one bit each; 0 for any other
  ShaderShape shape;

  // This operand made by one more operation from `part`: its chain one longer.
  void chainOver(const ShaderOperand& part);
};

// What the names of an expression mean, and what the reader reports as it goes. Each report may stop the reading.
class ShaderExpressionContext {
 public:
  virtual ~ShaderExpressionContext() = default;
  // An identifier as an operand: its value if it is a constant's, and the depth it brings into the expression
  // (0 for a plain leaf) with where that was written.
  virtual ShaderOperand operandOf(const ShaderToken& name) = 0;
  // A type name, whose "(" makes a constructor rather than a call.
  virtual bool isTypeName(std::string_view name) = 0;
  // A call of a function that is no constructor, whose deepest argument is `arguments`: sets the depth of its result
  // and where that comes from. False stops the reading.
  virtual bool called(const ShaderToken& name, const ShaderOperand& arguments, ShaderOperand& result) = 0;
  // An assignment (op "=", "+=" and the like, or "++" and "--" with an empty value). False stops the reading.
  virtual bool assigned(const ShaderOperand& target, std::string_view op, const ShaderOperand& value) = 0;
  // An index into `array` (a variable's operand, a part of one, or any other), known or not. False stops the reading.
  virtual bool indexed(const ShaderOperand& array, const ShaderOperand& index, const ShaderToken& at) = 0;
  // A level the expression reached, each time it reaches a new deepest one: an operand that deep (or, with no
  // origin, one bound to become that deep at `at`). False stops the reading.
  virtual bool reached(const ShaderOperand& deepest, const ShaderToken& at) = 0;
  // Parentheses inside one another, each time they go one deeper. False stops the reading.
  virtual bool parenthesized(int64_t depth, const ShaderToken& at) = 0;
  // The shape of a structure's member; one not known where there is no such member.
  virtual ShaderShape memberShape(const ShaderShape& structure, std::string_view member) = 0;
};

class ShaderExpression {
 public:
  struct Result {
    bool empty = true;  // no operand at all
    int64_t depth = 0;
    ShaderValue value;
    ShaderOperand::Form form = ShaderOperand::Other;
    ShaderOrigin origin;  // of the deepest operand
    int64_t chain = 0;    // the longest chain among its operands, and carried run
    int64_t carried = -1;
    // The operations it costs the driver beyond the one each operator's or call's token stands for: an operation
    // on a vector is one a component, a product of matrices one a multiplication and one an addition, a built-in
    // function what the driver writes it out as (builtinWork).
    int64_t work = 0;
    int64_t operations = 0;  // its operators and built-in calls, each at least one instruction of the driver's
  };

  explicit ShaderExpression(ShaderExpressionContext& context) : context_(context) {}

  // Reads tokens while they continue the expression, and stops before the first that cannot: ';', a brace, a ')'
  // or ']' or ':' that closes nothing opened here, a ',' at the top level when `commaEnds`, or a word where an
  // operator belongs. A malformed expression is read as far as it goes; every token read is taken.
  Result read(ShaderTokenSource& source, bool commaEnds);
  // Whether a report of the context stopped the last reading.
  bool stopped() const { return stopped_; }

 private:
  typedef ShaderOperand Operand;
  struct Pending {
    enum Kind : uint8_t { Binary, Prefix, Colon, Group, Call, Index, Question };
    Kind kind = Binary;
    int8_t precedence = 0;
    std::string_view op = {};  // the operator, or the name a call was made through
    size_t operandBase = 0;    // operands below this belong outside the bracket
    int64_t baseDepth = 0;     // a call's or index's operand: the function selected from, the array
    ShaderOrigin baseOrigin = {};
    ShaderOperand deepestArgument = {};
    ShaderOperand longest = {};  // a call's or index's operand and arguments: the longest chain and carried run
    std::string_view baseName = {};  // an index's variable, or the type its constructor makes
    ShaderOperand::Form baseForm = ShaderOperand::Other;  // an index's: what the array is written as
    ShaderShape baseShape = {};                            // an index's: the shape of what it selects from
    ShaderShape widest = {};                               // a call's: its widest argument's shape
    bool constructor = false;
    int arguments = 0;
    ShaderValue first = {}, second = {}, third = {};  // a call's first arguments, for constants made by conversions
    ShaderToken at = {};
  };

  bool isBracket(const Pending& p) const { return p.kind >= Pending::Group; }
  bool push(const Operand& operand, const ShaderToken& at);
  // A new operand one level over the deepest of `parts`, and from where that is.
  bool pushOver(std::initializer_list<const Operand*> parts, ShaderValue value, const ShaderToken& at);
  Operand pop();
  // Every pending entry but a pair of parentheses wraps the operand still to come in one more level, so their
  // number is a depth the expression is bound to reach: reported at once, it keeps the stack within the limit.
  bool pushPending(const Pending& p, const ShaderToken& at);
  Pending popPending();
  // An operator or a built-in call that costs `work` beyond its token.
  void operation(int64_t work);
  // Applies the operator on top of the stack to its operands.
  bool reduce(const ShaderToken& at);
  // Applies operators while the top one binds at least as tightly as `precedence` (more tightly for a right
  // associative one). Stops at a bracket.
  bool reduceAbove(int precedence, bool rightAssociative, const ShaderToken& at);
  // The innermost open bracket, or null.
  Pending* openBracket();
  // Closes the innermost bracket: its operand or arguments become one operand.
  bool closeBracket(const ShaderToken& at);
  void argument();
  bool operatorToken(const ShaderToken& t, bool commaEnds, bool& ends);

  ShaderExpressionContext& context_;
  std::vector<Operand> operands_;
  std::vector<Pending> pending_;
  ShaderToken lastName_;  // the identifier that names what a "(" calls
  int64_t levels_ = 0;    // pending entries that are no parentheses
  int64_t parentheses_ = 0;
  int64_t deepest_ = 0;
  int64_t work_ = 0, operations_ = 0;
  bool stopped_ = false;
};
