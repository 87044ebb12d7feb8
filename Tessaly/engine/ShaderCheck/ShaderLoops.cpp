/*
 * Reads the parts of a loop header that loop counting uses: a statement that steps a counter, a
 * condition that is a single comparison, and a min(x, y) bound. It also counts the turns that a
 * start, step, comparison and bound give. The readers share eachTopLevel, which skips whatever
 * lies inside brackets and lets a reader reject any top-level token that binds more loosely than
 * its shape allows. A mismatch comes back as an empty counter, an empty operator or false.
 */
#include "ShaderLoops.h"

#include <cmath>

namespace {

bool isComparison(const ShaderToken& t) {
  return t.kind == ShaderToken::Punctuator &&
         (t.is("<") || t.is("<=") || t.is(">") || t.is(">=") || t.is("==") || t.is("!="));
}

// Where the tokens' brackets are all closed again, the comparisons and commas outside them.
template <class Visit>
bool eachTopLevel(ShaderTokenSpan tokens, Visit visit) {
  // An opening bracket is counted before the visit, so the visitor never sees it, but it does see
  // the matching close once depth is back at 0. A close with no open fails at once, so a span such
  // as "a ) + min ( b" is never taken as balanced.
  int depth = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const ShaderToken& t = tokens[i];
    if (t.is("(") || t.is("[")) ++depth;
    if (t.is(")") || t.is("]")) --depth;
    if (depth < 0) return false;
    if (depth == 0 && !visit(i, t)) return false;
  }
  // Brackets left open also fail the walk.
  return depth == 0;
}

}  // namespace

ShaderCounterStep readCounterStep(ShaderTokenSpan tokens) {
  ShaderCounterStep s;
  const size_t n = tokens.size();
  auto name = [&](size_t i) { return i < n && tokens[i].kind == ShaderToken::Identifier; };
  if (n == 2 && name(0) && (tokens[1].is("++") || tokens[1].is("--"))) {
    s.counter = tokens[0].text;
    s.sign = tokens[1].is("++") ? 1 : -1;
  } else if (n == 2 && name(1) && (tokens[0].is("++") || tokens[0].is("--"))) {
    s.counter = tokens[1].text;
    s.sign = tokens[0].is("++") ? 1 : -1;
  } else if (n >= 3 && name(0) && (tokens[1].is("+=") || tokens[1].is("-="))) {
    s.counter = tokens[0].text;
    s.amount = tokens.from(2);
    s.sign = tokens[1].is("+=") ? 1 : -1;
  } else if (n >= 5 && name(0) && tokens[1].is("=")) {
    const std::string_view c = tokens[0].text;
    // i = i + k, i = i - k, i = k + i: the counter alone on one side of one + or - at the top level.
    size_t at = 0, operators = 0;
    const ShaderTokenSpan rhs = tokens.from(2);
    const bool plain = eachTopLevel(rhs, [&](size_t i, const ShaderToken& t) {
      // The i > 0 test ignores a sign at the very start of the right side. For "i = -k + i", only
      // the + at 2 counts, which gives an amount of "-k".
      if (i > 0 && t.kind == ShaderToken::Punctuator && (t.is("+") || t.is("-"))) {
        at = i;
        ++operators;
      }
      // Anything binding more loosely than + and - would take the sum apart.
      return !(isComparison(t) || t.is("?") || t.is("&&") || t.is("||") || t.is(",") || t.is("=") || t.is("<<") ||
               t.is(">>") || t.is("&") || t.is("|") || t.is("^"));
    });
    // Trace of "i = i + 2": rhs is [i, +, 2] with one + at 1, so the counter is i, the amount [2]
    // and the sign +1. For "i = 2 + i", rhs[0] is not i, so the second branch takes [2]. "i = k -
    // i" is not read as a step because only + is accepted there.
    if (plain && operators == 1) {
      if (at == 1 && rhs[0].is(c)) {
        s.counter = c;
        s.amount = rhs.from(2);
        s.sign = rhs[1].is("+") ? 1 : -1;
      } else if (at + 2 == rhs.size() && rhs[at + 1].is(c) && rhs[at].is("+")) {
        s.counter = c;
        s.amount = rhs.part(0, at);
      }
    }
  }
  return s;
}

ShaderComparison readComparison(ShaderTokenSpan tokens) {
  ShaderComparison c;
  size_t at = 0, found = 0;
  const bool plain = eachTopLevel(tokens, [&](size_t i, const ShaderToken& t) {
    if (isComparison(t)) {
      at = i;
      ++found;
    }
    return !(t.is("&&") || t.is("||") || t.is("^^") || t.is("?") || t.is(",") || t.is("="));
  });
  // The single comparison needs tokens on both sides. "i < n" splits at 1 into [i] and [n], while
  // "i < n && ok" is rejected by the && test.
  if (!plain || found != 1 || at == 0 || at + 1 == tokens.size()) return c;
  c.left = tokens.part(0, at);
  c.right = tokens.from(at + 1);
  c.op = tokens[at].text;
  return c;
}

bool readMinimum(ShaderTokenSpan tokens, ShaderTokenSpan& first, ShaderTokenSpan& second) {
  const size_t n = tokens.size();
  // "min ( a , b )" is the shortest form, at six tokens.
  if (n < 6 || !tokens[0].is("min") || !tokens[1].is("(") || !tokens[n - 1].is(")")) return false;
  const ShaderTokenSpan inside = tokens.part(2, n - 1);
  size_t comma = 0, commas = 0;
  // A failed walk also rejects "min(a) + min(b)". Its first and last tokens fit the shape, but
  // inside them a ")" comes before any "(".
  if (!eachTopLevel(inside,
                    [&](size_t i, const ShaderToken& t) {
                      if (t.is(",")) {
                        comma = i;
                        ++commas;
                      }
                      return true;
                    }) ||
      commas != 1)
    return false;
  first = inside.part(0, comma);
  second = inside.from(comma + 1);
  return !first.empty() && !second.empty();
}

std::string_view swappedComparison(std::string_view op) {
  // == and != read the same both ways round, so they fall through unchanged.
  if (op == "<") return ">";
  if (op == ">") return "<";
  if (op == "<=") return ">=";
  if (op == ">=") return "<=";
  return op;
}

std::string_view negatedComparison(std::string_view op) {
  if (op == "<") return ">=";
  if (op == ">=") return "<";
  if (op == ">") return "<=";
  if (op == "<=") return ">";
  if (op == "==") return "!=";
  if (op == "!=") return "==";
  return std::string_view();
}

int64_t countTurns(ShaderValue start, ShaderValue step, std::string_view op, ShaderValue bound) {
  // Turn by turn, as far as one past what the driver unrolls: no arithmetic of its own to get wrong.
  int64_t turns = 0;
  // Trace with start 0, step 1, "<" and bound 4: the condition holds at 0, 1, 2 and 3 and fails at
  // 4, giving 4 turns. A step of 0 keeps holding until turns reaches 33, which returns 0, and a
  // condition false at the start also gives 0. An unknown result, or a float counter that is no
  // longer finite, ends the count with the turns found so far.
  for (ShaderValue v = start; turns <= kUnrolledTurns; v = shaderArithmetic("+", v, step)) {
    const ShaderValue holds = shaderArithmetic(op, v, bound);
    if (!holds.known() || !holds.i || (v.kind == ShaderValue::Float && !std::isfinite(v.f))) break;
    ++turns;
  }
  return turns <= kUnrolledTurns ? turns : 0;
}
