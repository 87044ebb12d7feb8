// How many turns of a loop the driver's compiler counts, read from the loop's text as its loop analysis reads the
// loop (Mesa 22.3 does so in NIR, after the loop's values are folded): a counter that starts at a constant, moves by
// a constant each turn and is compared with a bound that folds to a constant, on either side of the comparison (<,
// <=, >, >=, == or !=), whether the loop is a for, a while or a do-while and whatever breaks out of it; a bound
// min(x, k) makes k the most turns, and one made of constants and calls alone, which the driver may fold once it has
// inlined them, as many as it unrolls. Each "if (c) break;" in the loop's own body is a way out it counts likewise,
// and the fewest turns count. The driver unrolls a loop it counts to at most 32 turns where its body, once the
// loops inside it are unrolled, costs at most 26 of its instructions a turn (an array indexed by the counter makes it
// unroll any body), and a loop so unrolled costs its body once per turn. A loop it keeps costs its body once, and
// keeps every loop around it a loop too.
#pragma once
#include <cstdint>
#include <string_view>

#include "ShaderFolding.h"

// The most turns the driver unrolls (Mesa's llvmpipe: 32).
constexpr int64_t kUnrolledTurns = 32;
// The most a loop's body may cost, in the driver's count of its instructions (each arithmetic operation, texture
// read or load one), times its turns, for the driver to unroll it unless an array indexed by its counter forces it:
// 26 a turn for the most turns.
constexpr int64_t kUnrolledCost = kUnrolledTurns * 26;

// What a function costs in that count at least, as far as its text tells (ShaderMeasure): a texture read whose
// coordinates differ from turn to turn, each step by which it scales them by a uniform, and the sum it is added to
// turn after turn (directly or held in a variable first), are instructions where their value reaches what the
// function gives (the same read made again, or a value nothing takes, is not); and an index that is no constant may
// force a loop around a call of it to be unrolled whatever it costs.
struct ShaderFloor {
  int64_t called = 0;   // the instructions made of the function's parameters, which differ from call to call
  int64_t indices = 0;  // indices that are no constant, those of the functions it calls included
  int64_t reads = 0;    // the texture reads a call counts, those of the functions it calls included
};

// A step of a counter as one statement makes it: "i++", "++i", "i--", "--i", "i += k", "i -= k", "i = i + k",
// "i = k + i", "i = i - k".
struct ShaderCounterStep {
  std::string_view counter;  // empty when the tokens are no step
  ShaderTokenSpan amount;    // k; empty for ++ and --
  int sign = 1;              // -1 when the counter moves by minus the amount (or by -1)
};
ShaderCounterStep readCounterStep(ShaderTokenSpan tokens);

// A loop's condition as a comparison of two sides; none when it is anything else.
struct ShaderComparison {
  ShaderTokenSpan left, right;
  std::string_view op;  // empty when the condition is no comparison

  // The side that is the name alone, or empty.
  static std::string_view name(ShaderTokenSpan side) {
    return side.size() == 1 && side[0].kind == ShaderToken::Identifier ? side[0].text : std::string_view();
  }
};
ShaderComparison readComparison(ShaderTokenSpan tokens);

// "min(x, y)": its two arguments, or false.
bool readMinimum(ShaderTokenSpan tokens, ShaderTokenSpan& first, ShaderTokenSpan& second);

// The turns of a loop whose counter starts at `start` and moves by `step`, while `counter op bound` holds; 0 when
// that is more than the driver unrolls, never ends or never begins. A do-while loop turns as often, where it turns
// more than once.
int64_t countTurns(ShaderValue start, ShaderValue step, std::string_view op, ShaderValue bound);

// The comparison with its sides swapped: a < b is b > a.
std::string_view swappedComparison(std::string_view op);
// The comparison that holds where `op` does not: a < b fails where a >= b holds. Empty for no comparison.
std::string_view negatedComparison(std::string_view op);
