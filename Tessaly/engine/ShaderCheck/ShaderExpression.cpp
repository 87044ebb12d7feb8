/*
 * Reads one GLSL expression from a token source without recursion, using two stacks: operands_
 * holds finished operands, and pending_ holds operators and open brackets. read alternates between
 * wanting an operand and wanting an operator; reduce and closeBracket fold the top pending entry
 * into a new operand one level above its deepest part. Along the way it folds constants, tracks
 * each operand's shape, chain and carried run, and sums the extra work of operators and built-ins.
 * Each new deepest level, each parenthesis nesting, each assignment, each index and each
 * non-constructor call is reported to the context. A false answer sets stopped_, which halts
 * reading and every later step until read resets all state.
 */
#include "ShaderExpression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "Saturating.h"
#include "ShaderWords.h"

namespace {

using namespace saturating;

// One row of the table: `right` marks right associativity, which reduceAbove uses when precedences
// are equal.
struct BinaryOperator {
  std::string_view text;
  int8_t precedence;
  bool right;
};

// GLSL's binary operators from the loosest: the comma, assignments, then ?: (3, read apart), then the rest.
constexpr BinaryOperator kBinary[] = {
    {",", 1, false},   {"=", 2, true},    {"+=", 2, true},  {"-=", 2, true},  {"*=", 2, true},   {"/=", 2, true},
    {"%=", 2, true},   {"<<=", 2, true},  {">>=", 2, true}, {"&=", 2, true},  {"^=", 2, true},   {"|=", 2, true},
    {"||", 4, false},  {"^^", 5, false},  {"&&", 6, false}, {"|", 7, false},  {"^", 8, false},   {"&", 9, false},
    {"==", 10, false}, {"!=", 10, false}, {"<", 11, false}, {">", 11, false}, {"<=", 11, false}, {">=", 11, false},
    {"<<", 12, false}, {">>", 12, false}, {"+", 13, false}, {"-", 13, false}, {"*", 14, false},  {"/", 14, false},
    {"%", 14, false},
};
// Above every binary precedence (the highest is 14), so a pending prefix is always reduced before
// any binary operator is pushed: -a * b negates a first.
constexpr int8_t kPrefixPrecedence = 15;
// Between assignments (2) and "||" (4). A Colon entry carries this precedence, and reduceAbove(3,
// true) does not reduce it, so a ? b : c ? d : e nests to the right.
constexpr int8_t kTernaryPrecedence = 3;

// Linear search by exact spelling; null for "?", ":" and anything else outside the table, which
// operatorToken then treats as the end.
const BinaryOperator* binaryOperator(std::string_view text) {
  for (const BinaryOperator& b : kBinary)
    if (text == b.text) return &b;
  return nullptr;
}

// "++" and "--" are read here too; prefix() gives them no value, and reduce reports them as
// assignments.
bool isPrefix(std::string_view t) { return t == "+" || t == "-" || t == "!" || t == "~" || t == "++" || t == "--"; }

}  // namespace

// The result of a logical or comparison operator is always an Int 0 or 1, whatever the operand
// kinds. Both sides are compared through asFloat.
ShaderValue shaderArithmetic(std::string_view op, ShaderValue a, ShaderValue b) {
  if (!a.known() || !b.known()) return {};
  if (op == "&&") return ShaderValue::integer(a.asFloat() != 0 && b.asFloat() != 0);
  if (op == "||") return ShaderValue::integer(a.asFloat() != 0 || b.asFloat() != 0);
  if (op == "^^") return ShaderValue::integer((a.asFloat() != 0) != (b.asFloat() != 0));
  if (op == "==") return ShaderValue::integer(a.asFloat() == b.asFloat());
  if (op == "!=") return ShaderValue::integer(a.asFloat() != b.asFloat());
  if (op == "<") return ShaderValue::integer(a.asFloat() < b.asFloat());
  if (op == ">") return ShaderValue::integer(a.asFloat() > b.asFloat());
  if (op == "<=") return ShaderValue::integer(a.asFloat() <= b.asFloat());
  if (op == ">=") return ShaderValue::integer(a.asFloat() >= b.asFloat());
  // Comes after the known check, so an unknown left side makes the whole comma unknown even though
  // only b is its value.
  if (op == ",") return b;
  // Any Float operand makes the arithmetic floating; "%", bitwise operators and shifts on a Float
  // fall through to unknown.
  if (a.kind == ShaderValue::Float || b.kind == ShaderValue::Float) {
    const double x = a.asFloat(), y = b.asFloat();
    if (op == "+") return ShaderValue::real(x + y);
    if (op == "-") return ShaderValue::real(x - y);
    if (op == "*") return ShaderValue::real(x * y);
    if (op == "/") return ShaderValue::real(x / y);
    return {};
  }
  // Both are Ints here. add, subtract and multiply are the saturating helpers, so overflow sticks
  // at the 64-bit ends instead of wrapping.
  const int64_t x = a.i, y = b.i;
  if (op == "+") return ShaderValue::integer(add(x, y));
  if (op == "-") return ShaderValue::integer(subtract(x, y));
  if (op == "*") return ShaderValue::integer(multiply(x, y));
  // From here on a zero right side gives unknown for every remaining operator, the bitwise ones
  // and shifts included, not only "/" and "%".
  if (y == 0) return {};
  if (op == "/") return ShaderValue::integer(divide(x, y));
  // x % -1 is 0 for every x; answering directly avoids computing INT64_MIN % -1, which C++ leaves
  // undefined.
  if (op == "%") return ShaderValue::integer(y == -1 ? 0 : x % y);
  if (op == "&") return ShaderValue::integer(x & y);
  if (op == "|") return ShaderValue::integer(x | y);
  if (op == "^") return ShaderValue::integer(x ^ y);
  // Counts outside 0..62 are unknown: 1 << 63 would not fit in int64_t.
  if (y < 0 || y > 62) return {};
  // The left shift is a multiplication by 2^y, so it saturates rather than dropping bits. For
  // example, 3 << 62 comes out at the maximum.
  if (op == "<<") return ShaderValue::integer(multiply(x, int64_t(1) << y));
  if (op == ">>") return ShaderValue::integer(x >> y);
  return {};
}

namespace {

// Unary operators on a constant. "++", "--" and "~" on a Float reach the final unknown.
ShaderValue prefix(std::string_view op, ShaderValue a) {
  if (!a.known()) return {};
  if (op == "+") return a;
  // Integer negation goes through subtract(0, ...), so negating the least int64_t saturates
  // instead of overflowing.
  if (op == "-") return a.kind == ShaderValue::Float ? ShaderValue::real(-a.f) : ShaderValue::integer(subtract(0, a.i));
  if (op == "!") return ShaderValue::integer(a.asFloat() == 0);
  if (op == "~" && a.kind == ShaderValue::Int) return ShaderValue::integer(~a.i);
  return {};
}

// A constant made by a conversion or by the simplest built-ins, as array sizes are written.
ShaderValue construct(std::string_view name, int count, ShaderValue a, ShaderValue b, ShaderValue c) {
  // Every argument actually used must be known; `count` is the number of arguments the call had,
  // so extra ones are not checked.
  if (!a.known() || (count > 1 && !b.known()) || (count > 2 && !c.known())) return {};
  if (count == 1) {
    if (name == "int" || name == "uint") return ShaderValue::integer(a.kind == ShaderValue::Int ? a.i : fromDouble(a.f));
    if (name == "float") return ShaderValue::real(a.asFloat());
    if (name == "bool") return a.truth();
    // An Int is passed through prefix, so abs of the least int64_t saturates the same way negation
    // does.
    if (name == "abs")
      return a.kind == ShaderValue::Int ? prefix(a.i < 0 ? "-" : "+", a) : ShaderValue::real(std::fabs(a.f));
  }
  // Picks one argument whole, keeping its kind: min(1, 2.0) is Int 1. min(2,5): (2<5)==true picks
  // a=2; max(2,5): true==false picks b=5. On a tie, both min and max return b.
  if (count == 2 && (name == "min" || name == "max")) {
    const bool first = (a.asFloat() < b.asFloat()) == (name == "min");
    return first ? a : b;
  }
  // clamp(x, lo, hi) is min(max(x, lo), hi); an unknown inner result makes the outer one unknown.
  if (count == 3 && name == "clamp") return construct("min", 2, construct("max", 2, a, b, {}), c, {});
  return {};
}

}  // namespace

ShaderValue ShaderValue::truth() const { return known() ? integer(asFloat() != 0) : ShaderValue(); }

// Only the leading run of the spelling is read as digits; what is left must be an allowed suffix,
// except after hexadecimal digits.
ShaderValue shaderNumber(std::string_view text) {
  if (text.empty()) return {};
  size_t n = 0;
  const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) {
    int64_t v = 0;
    for (n = 2; n < text.size() && std::isxdigit(static_cast<unsigned char>(text[n])); ++n) {
      const char c = text[n];
      v = add(multiply(v, 16), std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    // Characters after the hexadecimal digits are not examined: "0x1Fu" is 31.
    return n > 2 ? ShaderValue::integer(v) : ShaderValue();
  }
  // Digits with at most one point and an exponent make a float; digits alone an integer, octal after a 0.
  double mantissa = 0;
  // Power of ten applied to the mantissa: one less for each digit after the point, plus the
  // exponent.
  int scale = 0;
  // A leading 0 selects base 8 for `integer`. For example, "017" accumulates 0, 1, then 1*8+7 =
  // 15.
  bool point = false, digits = false, octal = text[0] == '0';
  int64_t integer = 0;
  // The float mantissa and the integer are built side by side; which one is used is decided by
  // whether a point or exponent was seen.
  for (; n < text.size(); ++n) {
    const char c = text[n];
    if (c >= '0' && c <= '9') {
      digits = true;
      mantissa = mantissa * 10 + (c - '0');
      if (point) --scale;
      integer = add(multiply(integer, octal ? 8 : 10), c - '0');
      octal = octal && c < '8';
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return {};
  bool exponent = false;
  // "1.5e3" reaches here with mantissa 15 and scale -1. The exponent 3 makes the scale 2, giving
  // 1500.
  if (n < text.size() && (text[n] == 'e' || text[n] == 'E')) {
    size_t e = n + 1;
    const bool negative = e < text.size() && text[e] == '-';
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
    int value = 0;
    const size_t first = e;
    for (; e < text.size() && text[e] >= '0' && text[e] <= '9'; ++e)
      value = std::min(value * 10 + (text[e] - '0'), 100000);
    // "1e" with no exponent digits leaves n at the 'e', which then fails as a suffix.
    if (e > first) {
      scale += negative ? -value : value;
      exponent = true;
      n = e;
    }
  }
  const std::string_view suffix = text.substr(n);
  if (point || exponent) {
    if (!suffix.empty() && suffix != "f" && suffix != "F" && suffix != "lf" && suffix != "LF") return {};
    return ShaderValue::real(mantissa * std::pow(10.0, scale));
  }
  if (!suffix.empty() && suffix != "u" && suffix != "U") return {};
  return ShaderValue::integer(integer);
}

// Extends the chain only past `part`'s chain, keeping the longer. Parts with chains 3 and 1 leave
// 4. The carried run grows only when part carries one.
void ShaderOperand::chainOver(const ShaderOperand& part) {
  chain = std::max(chain, saturating::add(part.chain, 1));
  // A part with no carried run (-1) leaves this operand's carried run as it was.
  if (part.carried >= 0) carried = std::max(carried, saturating::add(part.carried, 1));
}

namespace {

// A selection, an index or a constructor adds no operation to a chain: the compiler's values pick their components
// themselves, and what it follows a chain through stops at a value put together from parts.
void passChain(ShaderOperand& o, const ShaderOperand& from) {
  // Overwrites rather than extends, so the operand inherits the chain unchanged.
  o.chain = from.chain;
  o.carried = from.carried;
}

// The components a swizzle picks, one bit each (x, r or s the first); 0 for a member that is no swizzle.
uint8_t swizzle(std::string_view member) {
  // Tried in order; a member that mixes sets ("xg") or has any other letter gives 0 for each set.
  static constexpr std::string_view kSets[] = {"xyzw", "rgba", "stpq"};
  for (std::string_view set : kSets) {
    uint8_t bits = 0;
    for (char c : member) {
      const size_t i = set.find(c);
      if (i == std::string_view::npos) {
        bits = 0;
        break;
      }
      // "yz" gives 0b0110 = 6. Repeated letters set the same bit, so "xx" gives 1.
      bits |= static_cast<uint8_t>(1u << i);
    }
    if (bits) return bits;
  }
  return 0;
}

// The wider of two shapes; where either is not known, neither is the result.
ShaderShape wider(const ShaderShape& a, const ShaderShape& b) {
  if (!a.known() || !b.known()) return ShaderShape();
  // On equal component counts `a` is kept.
  return b.components() > a.components() ? b : a;
}

// What a binary operator makes of operands of shapes `a` and `b`, and the operations it costs beyond the one its
// token stands for.
ShaderShape operated(std::string_view op, ShaderShape a, ShaderShape b, int64_t& work) {
  // `work` counts the operations beyond the one the operator itself stands for; 0 unless set
  // below.
  work = 0;
  if (op == ",") return b;
  // Plain "=" leaves the target's shape and no extra work.
  if (op == "=") return a;
  if (op == "&&" || op == "||" || op == "^^" || op == "<" || op == ">" || op == "<=" || op == ">=")
    return ShaderShape::scalar();
  // Arrays do not propagate through arithmetic or comparison: the result shapes below are of
  // elements.
  a.array = b.array = false;
  if (op == "==" || op == "!=") {
    // Comparing two 4-component values costs 3 beyond the operator.
    work = std::max(a.components(), b.components()) - 1;
    return ShaderShape::scalar();
  }
  // "+=" and the like combine as their operator does, and leave the target's shape.
  const bool assigns = op.size() > 1 && op.back() == '=';
  const std::string_view arithmetic = assigns ? op.substr(0, op.size() - 1) : op;
  // An operand takes part in a linear-algebra product only when it is a matrix or has more than
  // one row.
  const bool aLinear = a.matrix() || a.rows > 1, bLinear = b.matrix() || b.rows > 1;
  if (arithmetic == "*" && (a.matrix() || b.matrix()) && aLinear && bLinear) {
    // A product with a matrix: each component of what it makes is a sum of products, one multiplication and one
    // addition a term.
    ShaderShape made = ShaderShape::vector(a.matrix() ? a.rows : b.columns);
    if (a.matrix() && b.matrix()) made.columns = b.columns;
    const int64_t terms = a.matrix() ? a.columns : a.rows;
    // Each component is a sum of `terms` products: 2*terms operations, less one for the first
    // term. Four components from four terms cost 2*4*4-1 = 31.
    work = 2 * made.components() * terms - 1;
    return assigns ? a : made;
  }
  // Componentwise otherwise: operands of 3 and 1 components cost max(3,1)-1 = 2.
  work = std::max(a.components(), b.components()) - 1;
  return assigns ? a : wider(a, b);
}

// What an index selects: an array's element, a matrix's column, a vector's component.
ShaderShape selected(ShaderShape s) {
  // Indexing an array drops only the array flag and keeps the element's shape; a matrix yields a
  // column of `rows` components.
  if (s.array) {
    s.array = false;
    return s;
  }
  if (s.matrix()) return ShaderShape::vector(s.rows);
  return s.known() ? ShaderShape::scalar() : ShaderShape();
}

// What a built-in function gives back, from its widest argument.
ShaderShape returned(ShaderBuiltinWork::Result result, ShaderShape widest) {
  // A built-in never returns an array, even when given one.
  widest.array = false;
  switch (result) {
    case ShaderBuiltinWork::Widest:
      return widest;
    case ShaderBuiltinWork::Scalar:
      return ShaderShape::scalar();
    case ShaderBuiltinWork::Vector3:
      return ShaderShape::vector(3);
    case ShaderBuiltinWork::Vector4:
      return ShaderShape::vector(4);
    case ShaderBuiltinWork::None:
      break;
  }
  // Result None, and any value outside the enum, give a shape not known.
  return ShaderShape();
}

// The longest chain and carried run of two operands, in the first.
void keepLongest(ShaderOperand& longest, const ShaderOperand& o) {
  longest.chain = std::max(longest.chain, o.chain);
  longest.carried = std::max(longest.carried, o.carried);
}

}  // namespace

bool ShaderExpression::push(const Operand& operand, const ShaderToken& at) {
  operands_.push_back(operand);
  // The context is told only on reaching a new deepest depth, so each level is reported once per
  // read.
  if (operand.depth > deepest_) {
    deepest_ = operand.depth;
    if (!context_.reached(operand, at)) stopped_ = true;
  }
  // True only while no report has stopped the reading, including reports made before this push.
  return !stopped_;
}

bool ShaderExpression::pushOver(std::initializer_list<const Operand*> parts, ShaderValue value, const ShaderToken& at) {
  // `parts` must not be empty. On equal depths the first part listed wins, so its origin is kept.
  const Operand* deepest = *parts.begin();
  for (const Operand* p : parts)
    if (p->depth > deepest->depth) deepest = p;
  Operand o;
  o.depth = deepest->depth + 1;
  o.value = value;
  o.origin = deepest->origin;
  // A known result gets no chain, as the operand's default is 0: a constant is folded.
  if (!value.known())
    for (const Operand* p : parts) o.chainOver(*p);
  return push(o, at);
}

void ShaderExpression::operation(int64_t work) {
  ++operations_;
  // The work is summed with saturation, so a long expression cannot overflow work_.
  work_ = saturating::add(work_, work);
}

bool ShaderExpression::pushPending(const Pending& p, const ShaderToken& at) {
  pending_.push_back(p);
  // Parentheses are counted apart from levels_ and add no depth. Every other entry binds one more
  // level, which is reported as soon as it exceeds the deepest so far.
  if (p.kind == Pending::Group) {
    if (!context_.parenthesized(++parentheses_, at)) stopped_ = true;
  } else if (++levels_ > deepest_) {
    deepest_ = levels_;
    Operand bound;
    bound.depth = levels_;
    if (!context_.reached(bound, at)) stopped_ = true;
  }
  return !stopped_;
}

ShaderExpression::Pending ShaderExpression::popPending() {
  const Pending p = pending_.back();
  pending_.pop_back();
  // Undoes the matching count from pushPending; the two must stay paired or levels_ and
  // parentheses_ drift.
  --(p.kind == Pending::Group ? parentheses_ : levels_);
  return p;
}

ShaderExpression::Pending* ShaderExpression::openBracket() {
  // Searched from the top, so this is the innermost bracket. A Colon is no bracket, while its
  // Question before ":" is one.
  for (auto p = pending_.rbegin(); p != pending_.rend(); ++p)
    if (isBracket(*p)) return &*p;
  return nullptr;
}

// The operand on top, or a plain one where a malformed expression has none (above the innermost bracket).
ShaderExpression::Operand ShaderExpression::pop() {
  const Pending* bracket = openBracket();
  // Never reaches below the innermost bracket's base, so operands outside it cannot be consumed. A
  // default operand stands in with depth 0 and an unknown value.
  if (operands_.size() <= (bracket ? bracket->operandBase : 0)) return Operand();
  const Operand o = operands_.back();
  operands_.pop_back();
  return o;
}

bool ShaderExpression::reduce(const ShaderToken& at) {
  const Pending p = popPending();
  if (p.kind == Pending::Prefix) {
    const Operand a = pop();
    // "++" and "--" are reported as assignments with an empty value operand.
    if ((p.op == "++" || p.op == "--") && !context_.assigned(a, p.op, Operand())) stopped_ = true;
    if (stopped_ || !pushOver({&a}, prefix(p.op, a.value), at)) return false;
    const bool negates = p.op == "!";
    // "!" makes a scalar and costs nothing extra. "+" costs no operation at all; "-" and "~" cost
    // one per component beyond the first.
    operands_.back().shape = negates ? ShaderShape::scalar() : a.shape;
    if (p.op != "+") operation(negates ? 0 : a.shape.components() - 1);
    return true;
  }
  const Operand b = pop();
  // The pops run in reverse order of pushing: b is the right side, or a ternary's else part.
  const Operand a = pop();
  if (p.kind == Pending::Colon) {
    // The condition lies under the two branches, as it was pushed before "?".
    const Operand c = pop();
    const ShaderValue choice = c.value.truth();
    // Only a known condition picks a branch; an unknown one leaves the value unknown even when
    // both branches agree.
    const ShaderValue value = choice.known() ? (choice.i ? a.value : b.value) : ShaderValue();
    if (!pushOver({&c, &a, &b}, value, at)) return false;
    operands_.back().shape = wider(a.shape, b.shape);
    operation(std::max(a.shape.components(), b.shape.components()) - 1);
    return true;
  }
  int64_t work = 0;
  const ShaderShape shape = operated(p.op, a.shape, b.shape, work);
  // Precedence 2 holds exactly the assignments; the value is always unknown after one, so its
  // chain keeps growing.
  if (p.precedence == 2) {
    // An assignment reads its target only to combine with it.
    if (!context_.assigned(a, p.op, b)) stopped_ = true;
    // A plain "=" depends only on the value assigned; a compound one such as "+=" also depends on
    // its target.
    if (stopped_ || !(p.op == "=" ? pushOver({&b}, ShaderValue(), at) : pushOver({&a, &b}, ShaderValue(), at)))
      return false;
  } else if (!pushOver({&a, &b}, shaderArithmetic(p.op, a.value, b.value), at)) {
    return false;
  }
  operands_.back().shape = shape;
  // "=" and "," are not counted as operations.
  if (p.op != "=" && p.op != ",") operation(work);
  return true;
}

bool ShaderExpression::reduceAbove(int precedence, bool rightAssociative, const ShaderToken& at) {
  // Stops at a bracket so operators inside it are never reduced past it, and halts as soon as a
  // report stops the reading.
  while (!stopped_ && !pending_.empty() && !isBracket(pending_.back())) {
    const int top = pending_.back().precedence;
    // a - b - c reduces a - b at the second "-" (equal, left associative). For a = b = c, the
    // second "=" is pushed above the first (equal, right associative).
    if (top < precedence || (top == precedence && rightAssociative)) break;
    reduce(at);
  }
  return !stopped_;
}

void ShaderExpression::argument() {
  Pending& call = pending_.back();
  // Nothing above the call's base means an empty argument, as in "f()": the argument count stays
  // 0.
  if (operands_.size() <= call.operandBase) return;
  const Operand a = operands_.back();
  operands_.pop_back();
  // The first argument always initializes deepestArgument and widest; later ones replace them only
  // when strictly deeper or wider.
  if (a.depth > call.deepestArgument.depth || call.arguments == 0) call.deepestArgument = a;
  if (a.shape.components() > call.widest.components() || call.arguments == 0) call.widest = a.shape;
  keepLongest(call.longest, a);
  ShaderValue* slot[] = {&call.first, &call.second, &call.third};
  // Only the first three values are kept, which is as many as construct uses.
  if (call.arguments < 3) *slot[call.arguments] = a.value;
  ++call.arguments;
}

bool ShaderExpression::closeBracket(const ShaderToken& at) {
  // The least int precedence reduces every operator down to the innermost bracket.
  if (!reduceAbove(std::numeric_limits<int>::min(), false, at)) return false;
  Pending& b = pending_.back();
  const bool empty = operands_.size() <= b.operandBase;
  // Reached only from read's final loop: a ")" or "]" cannot close a Question, so it ends the
  // expression instead.
  if (b.kind == Pending::Question) {
    // A ?: the text ended in: its missing operands count as plain ones.
    b.kind = Pending::Colon;
    // With no then part, both branches are supplied as plain operands.
    if (empty) operands_.push_back(Operand());
    operands_.push_back(Operand());
    return reduce(at);
  }
  if (b.kind == Pending::Call) argument();
  const Pending done = popPending();
  // Parentheses add no depth: the inner operand stays as it is, and "()" with nothing inside
  // pushes a plain one.
  if (done.kind == Pending::Group) return !empty || push(Operand(), at);
  if (done.kind == Pending::Index) {
    Operand index;
    if (!empty) {
      index = operands_.back();
      operands_.pop_back();
    }
    Operand array;
    // The array operand was popped at "[" and is rebuilt from what the Index entry saved.
    array.depth = done.baseDepth;
    array.origin = done.baseOrigin;
    array.name = done.baseName;
    array.form = done.baseForm;
    array.shape = done.baseShape;
    if (!context_.indexed(array, index, at)) stopped_ = true;
    array.name = {};
    array.form = Operand::Other;
    // Restores the array's own chain, saved in `longest` at "[".
    keepLongest(array, done.longest);
    if (stopped_ || !pushOver({&array, &index}, ShaderValue(), at)) return false;
    keepLongest(array, index);
    // Replaces the one-step chain pushOver gave with the longest of array and index: an index adds
    // depth but no chain step.
    passChain(operands_.back(), array);
    operands_.back().shape = selected(done.baseShape);
    // A named variable or part of one stays a Selection for later reports; a call's result indexed
    // does not.
    if (!done.baseName.empty() && done.baseForm != Operand::Call) {
      operands_.back().name = done.baseName;
      operands_.back().form = Operand::Selection;
    }
    return true;
  }
  // What the call is made through (a method's object) counts like an argument.
  Operand inner = done.deepestArgument;
  // The callee, such as the object in "v.length()", counts like an argument when it is deeper.
  if (done.baseDepth > inner.depth) {
    inner.depth = done.baseDepth;
    inner.origin = done.baseOrigin;
  }
  inner.chain = done.longest.chain;
  inner.carried = done.longest.carried;
  Operand result;
  // An empty name means the "(" followed something other than an identifier, for instance "(a +
  // b)(x)"; it is treated like a constructor but has no value.
  if (done.constructor || done.op.empty()) {
    result.depth = inner.depth + 1;
    result.origin = inner.origin;
    if (done.constructor) {
      result.value = construct(done.op, done.arguments, done.first, done.second, done.third);
      result.name = done.op;
      result.shape = builtinTypeShape(done.op);
    }
    // A constructor folded to a constant keeps chain 0; otherwise it passes its inputs' longest
    // chain on without adding a step.
    if (!result.value.known()) passChain(result, inner);
  } else {
    // A built-in's work, on each component of its widest argument; the context tells the shape a function of the
    // shader's own gives back.
    const ShaderBuiltinWork builtin = builtinWork(done.op);
    // Built-ins with no per-component cost and the shader's own functions add no operation. A cost
    // of 3 on a 4-component argument adds 3*4-1 = 11.
    if (builtin.perComponent > 0)
      operation(builtin.perComponent * (done.arguments ? done.widest.components() : int64_t(1)) - 1);
    result.shape = returned(builtin.result, done.widest);
    // The context sets the result's depth and origin; constructors are never reported here.
    if (!context_.called(done.at, inner, result)) {
      stopped_ = true;
      return false;
    }
  }
  result.form = Operand::Call;
  return push(result, at);
}

// In the place of an operator. Sets `ends` when the token cannot continue the expression (it is then left).
bool ShaderExpression::operatorToken(const ShaderToken& t, bool commaEnds, bool& ends) {
  ends = false;
  // A word or number where an operator belongs ends the expression and is left in the source.
  if (t.kind != ShaderToken::Punctuator) return ends = true;
  const Pending* bracket = openBracket();
  if (t.is("(")) {
    // A call: the operand before it names the function (or a type, for a constructor).
    const Operand callee = pop();
    // lastName_ still holds the identifier only when it came directly before this "(", because
    // read clears it at any other operator.
    Pending call{Pending::Call, 0, lastName_.text};
    call.at = lastName_;
    call.constructor = !lastName_.text.empty() && context_.isTypeName(lastName_.text);
    call.baseDepth = callee.depth;
    call.baseOrigin = callee.origin;
    call.longest = callee;
    // Set after the callee is popped, so the callee stays out of the arguments.
    call.operandBase = operands_.size();
    return pushPending(call, t);
  }
  if (t.is("[")) {
    const Operand array = pop();
    Pending index{Pending::Index, 0, t.text};
    index.baseDepth = array.depth;
    index.baseOrigin = array.origin;
    index.baseShape = array.shape;
    index.longest = array;
    // Only a named array can be a Selection afterwards; any other base is indexed anonymously.
    if (array.form == Operand::Variable || array.form == Operand::Selection || array.form == Operand::Call) {
      index.baseName = array.name;
      index.baseForm = array.form;
    }
    index.operandBase = operands_.size();
    return pushPending(index, t);
  }
  if (t.is(")")) {
    // A ")" that matches no call or group here is left for the caller, for example the one closing
    // an if's condition.
    if (!bracket || (bracket->kind != Pending::Call && bracket->kind != Pending::Group)) return ends = true;
    return closeBracket(t);
  }
  if (t.is("]")) {
    if (!bracket || bracket->kind != Pending::Index) return ends = true;
    return closeBracket(t);
  }
  if (t.is("?")) {
    // Reduces tighter operators such as "||" first, but leaves assignments and commas pending
    // beneath the ternary.
    if (!reduceAbove(kTernaryPrecedence, true, t)) return false;
    Pending question{Pending::Question, kTernaryPrecedence, t.text};
    question.operandBase = operands_.size();
    return pushPending(question, t);
  }
  if (t.is(":")) {
    if (!bracket || bracket->kind != Pending::Question) return ends = true;
    if (!reduceAbove(std::numeric_limits<int>::min(), false, t)) return false;
    // The Question becomes a Colon in place: it stops being a bracket, so the else part reduces
    // under it at precedence 3.
    pending_.back().kind = Pending::Colon;
    return true;
  }
  // Inside a call, a comma separates arguments rather than acting as the comma operator.
  if (t.is(",") && bracket && bracket->kind == Pending::Call) {
    if (!reduceAbove(std::numeric_limits<int>::min(), false, t)) return false;
    argument();
    return true;
  }
  // At the top level of a declaration list, the comma ends the expression. Inside parentheses or
  // an index it stays an operator.
  if (t.is(",") && commaEnds && !bracket) return ends = true;
  const BinaryOperator* b = binaryOperator(t.text);
  if (!b) return ends = true;
  if (!reduceAbove(b->precedence, b->right, t)) return false;
  return pushPending({Pending::Binary, b->precedence, t.text}, t);
}

ShaderExpression::Result ShaderExpression::read(ShaderTokenSource& source, bool commaEnds) {
  operands_.clear();
  pending_.clear();
  // All state is reset, so one instance can read one expression after another.
  levels_ = parentheses_ = deepest_ = work_ = operations_ = 0;
  stopped_ = false;
  bool operand = true;  // an operand is due, not an operator
  ShaderToken t;
  while (!stopped_ && source.peek(t)) {
    if (operand) {
      if (t.kind == ShaderToken::Identifier || t.kind == ShaderToken::Number) {
        source.take();
        lastName_ = t.kind == ShaderToken::Identifier ? t : ShaderToken();
        Operand leaf;
        leaf.shape = ShaderShape::scalar();
        if (t.kind == ShaderToken::Number) {
          leaf.value = shaderNumber(t.text);
        } else if (t.is("true") || t.is("false")) {
          leaf.value = ShaderValue::integer(t.is("true"));
        } else {
          // The context's operand replaces the leaf whole, its shape included.
          leaf = context_.operandOf(t);
          leaf.name = t.text;
          leaf.form = Operand::Variable;
        }
        push(leaf, t);
        operand = false;
        continue;
      }
      const Pending* bracket = openBracket();
      // These end the expression in operand position too, and are left untaken.
      if (t.is(";") || t.is("{") || t.is("}")) break;
      if (t.is(")") || t.is("]")) {
        // An empty call, index or pair of parentheses; anything else closes what this expression did not open.
        const Pending::Kind wanted = t.is(")") ? Pending::Call : Pending::Index;
        // "f()", "a[]" and "()" are closed here with no operand inside; a ")" may close a group or
        // a call.
        if (!bracket || (bracket->kind != wanted && !(wanted == Pending::Call && bracket->kind == Pending::Group)))
          break;
        source.take();
        closeBracket(t);
        operand = false;
        continue;
      }
      if (t.is(",") && commaEnds && !bracket) break;
      // A ":" with a Question open and no then part is taken and passed over below.
      if (t.is(":") && (!bracket || bracket->kind != Pending::Question)) break;
      source.take();
      if (t.is("(")) {
        Pending group{Pending::Group, 0, t.text};
        group.operandBase = operands_.size();
        pushPending(group, t);
      } else if (t.kind == ShaderToken::Punctuator && isPrefix(t.text)) {
        pushPending({Pending::Prefix, kPrefixPrecedence, t.text}, t);
      }
      // Anything else where an operand belongs is malformed and passed over.
      continue;
    }
    // Postfix forms keep an operator due afterwards, so "a++ + b" reads "+" as binary.
    if (t.kind == ShaderToken::Punctuator && (t.is(".") || t.is("++") || t.is("--"))) {
      source.take();
      ShaderToken member;
      const bool selects = t.is(".") && source.peek(member) && member.kind == ShaderToken::Identifier;
      if (selects) source.take();
      // A member name may name a method, so "v.length()" calls through it.
      lastName_ = selects ? member : ShaderToken();
      const Operand a = pop();
      if (!t.is(".") && !context_.assigned(a, t.text, Operand())) {
        stopped_ = true;
        break;
      }
      const bool part = t.is(".") && (a.form == Operand::Variable || a.form == Operand::Selection);
      if (!pushOver({&a}, ShaderValue(), t)) break;
      // A selection adds depth but copies the chain; "++" and "--" extend the chain by one.
      if (t.is(".")) passChain(operands_.back(), a);
      if (!t.is(".")) {
        operands_.back().shape = a.shape;
        operation(a.shape.components() - 1);
      } else if (selects && a.shape.structure) {
        // A structure's member, though named like a swizzle ("s.a").
        operands_.back().shape = context_.memberShape(a.shape, member.text);
      } else if (selects && swizzle(member.text) && member.text.size() <= 4) {
        // Swizzles longer than four letters still have bits but leave the new operand's default
        // shape.
        operands_.back().shape = ShaderShape::vector(static_cast<uint8_t>(member.text.size()));
      }
      if (part) {
        operands_.back().name = a.name;
        operands_.back().form = Operand::Selection;
        // The component mask is kept only for a swizzle taken straight from a variable: "v.xy"
        // gives 3, "v.a.xy" gives 0.
        if (a.form == Operand::Variable) operands_.back().components = swizzle(member.text);
      }
      continue;
    }
    // The name survives only into a "(" that directly follows it.
    lastName_ = t.is("(") ? lastName_ : ShaderToken();
    bool ends = false;
    if (t.kind == ShaderToken::Punctuator && !t.is(";") && !t.is("{") && !t.is("}")) {
      const ShaderToken at = t;
      if (!operatorToken(at, commaEnds, ends) && !ends) break;
      if (ends) break;
      source.take();
      // A closed ")" or "]" is itself an operand, so an operator is due next; after any other
      // operator, an operand is.
      operand = !(at.is(")") || at.is("]"));
      continue;
    }
    break;
  }
  // Closes whatever the text left open, so a missing ")" or ":" still yields one operand; the last
  // token looked at serves as the position for reports.
  while (!stopped_ && !pending_.empty()) {
    if (isBracket(pending_.back()))
      closeBracket(t);
    else
      reduce(t);
  }
  Result r;
  r.empty = operands_.empty();
  r.work = work_;
  r.operations = operations_;
  for (const Operand& o : operands_) {
    r.chain = std::max(r.chain, o.chain);
    r.carried = std::max(r.carried, o.carried);
    // While r.depth is 0 every operand replaces it; after that, only a strictly deeper one does,
    // so the first of equal depth keeps the origin.
    if (o.depth <= r.depth && r.depth) continue;
    r.depth = o.depth;
    r.origin = o.origin;
  }
  if (!r.empty) {
    // The value and form are the top operand's; more than one operand remains only for malformed
    // text.
    r.value = operands_.back().value;
    r.form = operands_.back().form;
  }
  return r;
}
