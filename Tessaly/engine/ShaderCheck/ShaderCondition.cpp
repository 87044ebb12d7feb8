/*
 * Evaluates a preprocessor condition token by token with an operator stack and a value stack, by
 * precedence, as the driver's parser would. Each value is a 64-bit integer that may be unknown;
 * unknowns spread except where && or || is settled by one known side. Integer arithmetic wraps as
 * two's complement. Besides the result, it tracks whether evaluation may divide the least integer
 * by -1 and how deep operators wait, and asks the budget to stop on either. add takes each token;
 * finish reduces the rest and gives 1, 0, or -1 when the value cannot be told.
 */
#include "ShaderCondition.h"

#include <limits>

namespace {

// The one dividend that dividing by -1 overflows.
constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();

// Operators by the driver's precedence, loosest first; unary ones bind tightest.
enum Op : uint8_t {
  // Marks a "(" on the operator stack; it is never reduced by precedence.
  Open,
  Or,
  And,
  BitOr,
  BitXor,
  BitAnd,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  ShiftLeft,
  ShiftRight,
  Add,
  Subtract,
  Multiply,
  Divide,
  Remainder,
  // From here on operators are unary: reduce and giveUp test op >= Not, so they must stay last.
  Not,
  Complement,
  Negate,
  Plus
};

// Higher binds tighter, as in C: equality 6 is looser than relational 7.
int precedence(Op op) {
  switch (op) {
    case Open:
      return 0;
    case Or:
      return 1;
    case And:
      return 2;
    case BitOr:
      return 3;
    case BitXor:
      return 4;
    case BitAnd:
      return 5;
    case Equal:
    case NotEqual:
      return 6;
    case Less:
    case Greater:
    case LessEqual:
    case GreaterEqual:
      return 7;
    case ShiftLeft:
    case ShiftRight:
      return 8;
    case Add:
    case Subtract:
      return 9;
    case Multiply:
    case Divide:
    case Remainder:
      return 10;
    default:
      return 11;
  }
}

// "+" and "-" match here too; add picks unary or binary by whether an operand is awaited.
bool binary(std::string_view t, Op& op) {
  static constexpr struct {
    const char* text;
    Op op;
  } kBinary[] = {
      {"||", Or},         {"&&", And}, {"|", BitOr},    {"^", BitXor},     {"&", BitAnd},        {"==", Equal},
      {"!=", NotEqual},   {"<", Less}, {">", Greater},  {"<=", LessEqual}, {">=", GreaterEqual}, {"<<", ShiftLeft},
      {">>", ShiftRight}, {"+", Add},  {"-", Subtract}, {"*", Multiply},   {"/", Divide},        {"%", Remainder},
  };
  for (const auto& b : kBinary)
    if (t == b.text) return op = b.op, true;
  return false;
}

bool unary(std::string_view t, Op& op) {
  if (t == "!") return op = Not, true;
  if (t == "~") return op = Complement, true;
  if (t == "-") return op = Negate, true;
  if (t == "+") return op = Plus, true;
  return false;
}

// Arithmetic runs on unsigned bits so overflow wraps instead of being undefined; negating the
// least integer gives itself back.
uint64_t bits(int64_t v) { return static_cast<uint64_t>(v); }
int64_t wrap(uint64_t v) { return static_cast<int64_t>(v); }

ConditionValue apply(Op op, ConditionValue a) {
  if (!a.known) return a;
  switch (op) {
    case Not:
      return {!a.v, true};
    case Complement:
      return {~a.v, true};
    case Negate:
      return {wrap(0 - bits(a.v)), true};
    default:
      return a;
  }
}

// A binary operator's value; `crash` when it may divide the least integer by -1.
ConditionValue apply(Op op, ConditionValue a, ConditionValue b, bool& crash) {
  // An unknown side may be the bad value, so x / -1 with x unknown is taken as a possible trap.
  if (op == Divide || op == Remainder) {
    if ((!a.known || a.v == kLeast) && (!b.known || b.v == -1)) {
      crash = true;
      return {0, false};
    }
    if (b.known && b.v == 0) return a;  // reported, and the left side kept
    if (!a.known || !b.known) return {0, false};
    return {op == Divide ? a.v / b.v : a.v % b.v, true};
  }
  // A known 0 settles && and a known nonzero settles ||, even with the other side unknown.
  if (op == And && ((a.known && !a.v) || (b.known && !b.v))) return {0, true};
  if (op == Or && ((a.known && a.v) || (b.known && b.v))) return {1, true};
  if (!a.known || !b.known) return {0, false};
  const int64_t x = a.v, y = b.v;
  switch (op) {
    case Or:
      return {x || y, true};
    case And:
      return {x && y, true};
    case BitOr:
      return {x | y, true};
    case BitXor:
      return {x ^ y, true};
    case BitAnd:
      return {x & y, true};
    case Equal:
      return {x == y, true};
    case NotEqual:
      return {x != y, true};
    case Less:
      return {x < y, true};
    case Greater:
      return {x > y, true};
    case LessEqual:
      return {x <= y, true};
    case GreaterEqual:
      return {x >= y, true};
    case ShiftLeft:
      // Only the low 6 bits of the count are used: 1 << 65 gives 2.
      return {wrap(bits(x) << (y & 63)), true};
    case ShiftRight:
      return {x >> (y & 63), true};
    case Add:
      return {wrap(bits(x) + bits(y)), true};
    case Subtract:
      return {wrap(bits(x) - bits(y)), true};
    case Multiply:
      return {wrap(bits(x) * bits(y)), true};
    default:
      return {0, false};
  }
}

}  // namespace

// Names starting GL_ or __, except the three listed, count as unknown; add takes every other
// identifier as a known 0.
bool driverOnlyName(std::string_view name) {
  if (name == "__LINE__" || name == "__FILE__" || name == "__VERSION__") return false;
  return name.rfind("GL_", 0) == 0 || name.rfind("__", 0) == 0;
}

// Optional sign; a leading 0 means octal and 0x hex only when a hex digit follows. Reading stops
// at the first digit outside the base: "09" reads 0, and "0x" alone reads 0.
int64_t conditionInteger(std::string_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  int base = 10;
  auto digit = [&](size_t k) -> int {
    if (k >= text.size()) return 99;
    const char c = text[k];
    if (c >= '0' && c <= '9') return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return 99;
  };
  if (i < text.size() && text[i] == '0') {
    base = 8;
    if (i + 1 < text.size() && (text[i + 1] | 0x20) == 'x' && digit(i + 2) < 16) {
      base = 16;
      i += 2;
    }
  }
  // Grown no further than 2^63, the most either sign can hold.
  uint64_t value = 0;
  bool over = false;
  for (; digit(i) < base; ++i) {
    const uint64_t d = static_cast<uint64_t>(digit(i)), b = static_cast<uint64_t>(base);
    // value * b + d stays within 2^63 exactly when value ≤ (2^63 − d) / b.
    if (over || value > ((uint64_t(1) << 63) - d) / b)
      over = true;
    else
      value = value * b + d;
  }
  // Only a negative number may reach 2^63, which wrap(0 − 2^63) turns into the least integer.
  const uint64_t most = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
  if (over || value > most) value = most;
  return negative ? wrap(0 - value) : wrap(value);
}

// A unary operator replaces the top value; a binary one pops its right operand and combines it
// with the value beneath.
void ConditionReader::reduce() {
  const Op op = static_cast<Op>(ops_.back());
  ops_.pop_back();
  if (op >= Not) {
    values_.back() = apply(op, values_.back());
    return;
  }
  const ConditionValue b = values_.back();
  values_.pop_back();
  values_.back() = apply(op, values_.back(), b, crash_);
}

// Drops each "(" and each operator without enough operands, and reduces the rest.
void ConditionReader::giveUp() {
  // The driver's parser works out what it holds before it finds it can read no further: a division among it may
  // still trap.
  unreadable_ = true;
  while (!ops_.empty()) {
    const Op op = static_cast<Op>(ops_.back());
    if (op == Open || values_.size() < (op >= Not ? 1u : 2u)) {
      ops_.pop_back();
      continue;
    }
    reduce();
  }
}

bool ConditionReader::check() {
  if (crash_) return budget_.stop(ShaderLimit::ConditionDivision, 0, line_);
  const int64_t waiting = static_cast<int64_t>(ops_.size());
  // The operators waiting on the stack are the nesting measured.
  if (waiting > budget_.limit(ShaderLimit::ConditionNesting))
    return budget_.stop(ShaderLimit::ConditionNesting, waiting, line_);
  return true;
}

// operand_ tells whether a value is awaited: then values, "(" and unary operators are taken;
// otherwise a binary operator or ")".
void ConditionReader::add(const PpToken& t) {
  if (unreadable_ || budget_.stopped()) return;
  Op op = Open;
  if (operand_) {
    if (t.kind == PpToken::IntegerString || t.kind == PpToken::Integer) {
      values_.push_back({conditionInteger(t.text), true});
      operand_ = false;
    } else if (t.kind == PpToken::Identifier) {
      values_.push_back({0, !driverOnlyName(t.text)});
      operand_ = false;
    } else if (t.kind == PpToken::Indefinite) {
      values_.push_back({0, false});
      operand_ = false;
    } else if (t.isPunctuator("(")) {
      ops_.push_back(Open);
    } else if (t.kind == PpToken::Punctuator && unary(t.text, op)) {
      ops_.push_back(op);
    } else {
      giveUp();
    }
  } else if (t.kind == PpToken::Punctuator && binary(t.text, op)) {
    while (!ops_.empty() && ops_.back() != Open && precedence(static_cast<Op>(ops_.back())) >= precedence(op)) reduce();
    ops_.push_back(op);
    operand_ = true;
  } else if (t.isPunctuator(")")) {
    while (!ops_.empty() && ops_.back() != Open) reduce();
    // A ")" with no matching "(" makes the rest unreadable.
    if (ops_.empty())
      giveUp();
    else
      ops_.pop_back();
  } else {
    giveUp();
  }
  // Checked after each token so a trap or deep nesting stops the reading at once.
  check();
}

int ConditionReader::finish() {
  // A condition ending where an operand is awaited, such as after a binary operator, cannot be
  // read.
  if (!unreadable_ && operand_) giveUp();
  check();
  if (unreadable_ || budget_.stopped()) return -1;
  while (!ops_.empty()) {
    // A "(" never closed leaves the value untold.
    if (ops_.back() == Open) return -1;
    reduce();
    // The final reductions may bring out a division trap, so each is checked.
    if (!check()) return -1;
  }
  return values_.back().known ? values_.back().v != 0 : -1;
}
