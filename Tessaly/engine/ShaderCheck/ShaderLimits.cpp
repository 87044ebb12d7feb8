#include "ShaderLimits.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "Saturating.h"
#include "ShaderMeasure.h"
#include "ShaderPreprocessor.h"

namespace {

// Each limit once: its value and what a shader past it is told. Each value was measured on Mesa (README): far below
// where compiling crashes on a 512 KiB stack or passes 1 s or 256 MB, and far above what real kernels write. In the
// words, {found} is what was found, {index} the index an ArrayIndex finding found, {limit} the limit, and {calls}
// says that a function's own count takes in those of the functions it calls.
struct Row {
  ShaderLimit limit;
  int64_t value;
  const char* words;
};

constexpr int64_t kArrayComponents = 2048;

constexpr Row kRows[] = {
    {ShaderLimit::Tokens, 80000, "more than {limit} tokens once macros are expanded"},
    {ShaderLimit::MacroExpansion, 250000,
     "more than {limit} steps of the preprocessor (tokens it reads, makes, scans and pastes)"},
    {ShaderLimit::MacroNesting, 64, "macro calls nested more than {limit} deep in macro arguments"},
    {ShaderLimit::MacroParameters, 64, "a macro of more than {limit} parameters"},
    {ShaderLimit::TokenLength, 1024, "a name or other token of more than {limit} characters"},
    {ShaderLimit::PreprocessorCharacters, 4000000,
     "more than {limit} characters in the tokens the preprocessor reads and makes"},
    {ShaderLimit::LineJoins, 1000000000,
     "lines joined by backslashes in a way that has the driver search more than {limit} characters"},
    {ShaderLimit::ConditionNesting, 256, "a preprocessor condition nested more than {limit} deep"},
    {ShaderLimit::ConditionDivision, 0,
     "a preprocessor condition that may divide the least integer by -1, which ends the driver's process"},
    {ShaderLimit::DriverDependent, 0,
     "preprocessor text that the driver reads one way or another depending on the extensions it has"},
    {ShaderLimit::ExpressionDepth, 256, "an expression more than {limit} levels deep"},
    {ShaderLimit::ValueChain, 1024,
     "a value made by {found} operations one after another, through the variables it passes through (the limit is "
     "{limit})"},
    {ShaderLimit::Parentheses, 256, "parentheses nested more than {limit} deep"},
    {ShaderLimit::StatementNesting, 64, "statements nested {found} deep with the functions it calls (the limit is {limit})"},
    {ShaderLimit::StructureNesting, 64, "structures nested more than {limit} deep"},
    {ShaderLimit::ArrayElements, kArrayComponents, "arrays of {found} components{calls} (the limit is {limit})"},
    {ShaderLimit::ArraySize, 0, "an array whose size is no constant that can be worked out"},
    {ShaderLimit::ArrayIndex, kArrayComponents, "an array index of {index} (arrays hold at most {limit} elements)"},
    {ShaderLimit::Variables, 1024, "more than {limit} variables declared in one scope"},
    {ShaderLimit::Uniforms, 256, "more than {limit} uniforms read"},
    {ShaderLimit::Functions, 1024, "more than {limit} functions"},
    {ShaderLimit::CallDepth, 64, "calls nested {found} functions deep (the limit is {limit})"},
    {ShaderLimit::InlinedTokens, 80000,
     "{found} tokens once the functions it calls are inlined (the limit is {limit})"},
    {ShaderLimit::Branches, 1024,
     "{found} ifs and loops with the functions it calls and its loops unrolled (the limit is {limit})"},
    {ShaderLimit::Samples, 450,
     "{found} texture reads with the functions it calls and its loops unrolled (the limit is {limit})"},
    {ShaderLimit::ConstantReads, 12,
     "{found} reads of a matrix or array of constants at an index that is no constant{calls} (the limit is {limit})"},
    {ShaderLimit::KeptLoops, 13,
     "{found} loops one after another that the driver may keep as loops{calls} (the limit is {limit})"},
    {ShaderLimit::Varyings, 32, "{found} components of values passed between the shaders (the driver takes {limit})"},
    {ShaderLimit::Budget, 100,
     "{found}% of what the compiler is given at once{together}: texture reads, tokens, operations, ifs and loops, "
     "array and uniform components together (the limit is {limit}%)"},
};

// What spends the whole budget on its own: each count, at this amount, takes the driver the budget's time (16 s of
// processor time, twice what the largest real kernel takes), or its memory (230 MB). An if or a loop costs in
// proportion to the code it stands in, which carries its mask (500 ifs alone take 16 MB, and add 121 MB to 8,000
// statements), so what they spend is counted by the product of ifs and loops and tokens. compiler_sweep --fit finds the
// amounts from its dimensions, each count's net of the tokens its dimension counts too; a count that several dimensions
// grow takes the smallest, and of the time the smaller of two runs, as processor time on a shared machine varies by a
// third from run to run (README).
struct Amounts {
  int64_t samples, tokens, branchTokens, arrayComponents, uniformComponents;
};
constexpr Amounts kTimeBudget = {/*samples*/ 563, /*tokens*/ 182800, /*branchTokens*/ 371000000,
                                 /*arrayComponents*/ 7100, /*uniformComponents*/ 2180};
constexpr Amounts kMemoryBudget = {/*samples*/ 3590, /*tokens*/ 102800, /*branchTokens*/ 45000000,
                                   /*arrayComponents*/ 4000, /*uniformComponents*/ 2670};

// The operations' work, fitted from chains of vector sines and of matrix products, spends the budget's time at
// kShaderWorkAmount. The time the driver takes grows faster than the work: twice the work takes it 2.8 to 3.7 times
// as long between 4 s and 40 s, a power of 1.5 to 1.9. So the work's share of the time is its share of the amount to
// the least of these powers (a third of the amount spends a fifth of the time); summed with the other counts'
// shares, a kernel at the budget with some half of the amount's work in it takes the driver about 20 s. Its memory
// grows with the work, 2.9 KB a unit, so that work alone passes the time's budget at 157 MB, before the memory's. It
// is not counted: beside the other counts' amounts, which take the tokens and ifs of real kernels for several times
// what they cost, it would refuse real kernels that take the driver less than half the budget's memory (README).

// An if carries its mask through the code after it: the memory the driver holds grows with the work after each if
// outside loops (1,020 ifs before 330 float4x4 products: 488 MB; after them: 125 MB). At these amounts that work,
// counted once per such if before it, spends the budget's time and its memory (42.7 million took 2.8 s and 407 MB).
constexpr int64_t kMaskedWorkTime = 244000000, kMaskedWorkMemory = 24000000;

static_assert(sizeof kRows / sizeof kRows[0] == kShaderLimitCount, "every limit has one row");

constexpr bool rowsInOrder() {
  for (size_t i = 0; i < kShaderLimitCount; ++i)
    if (static_cast<size_t>(kRows[i].limit) != i) return false;
  return true;
}
static_assert(rowsInOrder(), "the rows follow the order of ShaderLimit");

constexpr ShaderLimitValues tableValues() {
  ShaderLimitValues v{};
  for (size_t i = 0; i < kShaderLimitCount; ++i) v.values[i] = kRows[i].value;
  return v;
}

}  // namespace

const ShaderLimitValues kShaderLimits = tableValues();

ShaderCost shaderCost(const ShaderCounts& c) {
  using namespace saturating;
  auto share = [&](const Amounts& whole) {
    // count / amount in millionths; the product of ifs and tokens in floating point, as it passes 64 bits soon.
    auto of = [](int64_t count, int64_t amount) { return divide(multiply(count, 1000000), amount); };
    const int64_t branchTokens =
        fromDouble(static_cast<double>(c.branches) * static_cast<double>(c.tokens) * 1e6 / whole.branchTokens);
    return add(add(add(of(c.samples, whole.samples), of(c.tokens, whole.tokens)),
                   add(branchTokens, of(c.arrayComponents, whole.arrayComponents))),
               of(c.uniformComponents, whole.uniformComponents));
  };
  const int64_t work = fromDouble(
      std::pow(static_cast<double>(c.work) / static_cast<double>(kShaderWorkAmount), kShaderWorkPower) * 1e6);
  auto masked = [&](int64_t amount) { return divide(multiply(c.maskedWork, 1000000), amount); };
  return {saturating::add(add(share(kTimeBudget), work), masked(kMaskedWorkTime)),
          saturating::add(share(kMemoryBudget), masked(kMaskedWorkMemory))};
}

ShaderCost kernelCost(const ShaderCost& vertex, const ShaderCost& fragment) {
  return {saturating::add(vertex.time, fragment.time), std::max(vertex.memory, fragment.memory)};
}

ShaderCost& ShaderCost::operator+=(const ShaderCost& other) {
  time = saturating::add(time, other.time);
  memory = saturating::add(memory, other.memory);
  return *this;
}

int64_t ShaderCost::percent() const { return saturating::divide(saturating::add(std::max(time, memory), 9999), 10000); }

bool ShaderBudget::spend(const ShaderCost& cost, ShaderLimitFinding& finding, const ShaderLimitValues& limits) {
  ShaderCost sum = spent_;
  sum += cost;
  const int64_t allowed = limits.of(ShaderLimit::Budget);
  if (sum.percent() <= allowed) {
    spent_ = sum;
    ++kernels_;
    return true;
  }
  finding = ShaderLimitFinding();
  finding.limit = ShaderLimit::Budget;
  finding.found = sum.percent();
  finding.allowed = allowed;
  finding.together = kernels_ > 0;
  return false;
}

bool checkShaderLimits(char const* text, ShaderLimitFinding& finding, const ShaderLimitValues& limits,
                       ShaderCounts* counts) {
  ShaderLimitFinding macros, measured;
  ShaderPreprocessor preprocessor(text ? std::string_view(text) : std::string_view(), limits, macros);
  ShaderMeasure measure(preprocessor, limits, measured);
  const bool kept = measure.run();
  if (preprocessor.stopped()) {
    // The tokens ended at the preprocessor's finding; what the measure made of the rest is moot.
    finding = macros;
    finding.function = std::string(measure.openFunction());
    return false;
  }
  finding = measured;
  if (kept && counts) *counts = measure.counts();
  return kept;
}

std::string describeShaderLimit(const ShaderLimitFinding& f) {
  const std::string_view words = kRows[static_cast<size_t>(f.limit)].words;
  std::string text;
  for (size_t at = 0; at < words.size();) {
    const size_t open = words.find('{', at);
    text.append(words.substr(at, open - at));
    if (open == std::string_view::npos) break;
    const size_t close = words.find('}', open);
    const std::string_view name = words.substr(open + 1, close - open - 1);
    if (name == "found")
      text += std::to_string(f.found);
    else if (name == "index")
      text += std::to_string(f.found - 1);
    else if (name == "limit")
      text += std::to_string(f.allowed);
    else if (name == "calls" && !f.function.empty())
      text += " with those of the functions it calls";
    else if (name == "together" && f.together)
      text += " with the nodes built before it";
    at = close + 1;
  }
  return text;
}
