// The limits a shader's text must keep before it goes to the OpenGL driver.
//
// A driver's shader compiler trusts its input: it recurses once per level of an expression or of nested
// statements, allocates an array at its declared size, inlines every call, and spends time and memory in the
// square of a function's variables. Kernel text past what it can take ends the host's process inside the driver,
// or takes it minutes and gigabytes. So every shader is measured first, in one pass over its text (macros
// expanded as the driver's preprocessor expands them, within a budget), and a shader past a limit never reaches
// the driver. Each limit was set from a measurement of Mesa on a thread with a 512 KiB stack (README), far above
// what real kernels write.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Every limit, in the order of the table that gives each its value and its words (ShaderLimits.cpp).
enum class ShaderLimit : uint8_t {
  Tokens,            // the tokens the compiler reads, macros expanded
  MacroExpansion,    // the preprocessor's steps: tokens read, made, scanned and pasted, parameters used, lookups
  MacroNesting,      // macro calls inside the arguments of macro calls
  MacroParameters,   // parameters of one function-like macro
  TokenLength,       // characters of one token the preprocessor or the compiler keeps
  PreprocessorCharacters,  // characters of the tokens the preprocessor reads and makes, pastes and hands on
  LineJoins,         // characters the driver searches to join lines that end in a backslash
  ConditionNesting,  // operators and parentheses of an #if or #elif condition waiting on one another
  ConditionDivision,  // a condition that may divide the least integer by -1 (no value: any such is past it)
  DriverDependent,   // text the driver's preprocessor reads otherwise with other extensions (no value either)
  ExpressionDepth,   // levels of one expression: operators, calls, selections, indices
  ValueChain,        // operations one after another that make a value, through the variables they pass through
  Parentheses,       // parentheses inside one another
  StatementNesting,  // statements and blocks inside one another, those of inlined calls included
  StructureNesting,  // structures inside one another, as definitions or as members' types
  ArrayElements,     // the components of the arrays (and structures) of a function with its calls, and the globals
  ArraySize,         // an array size that is no constant the check can work out (no value: any such size is past it)
  ArrayIndex,        // a constant index past the largest array (it sizes an array declared without a size)
  Variables,         // variables declared in one scope (a block, a function with its parameters, the top level)
  Uniforms,          // uniforms read
  Functions,         // function definitions
  CallDepth,         // functions calling one another
  InlinedTokens,     // a function's tokens once every call it makes is inlined
  Branches,          // a function's ifs and loops, with its calls inlined and its loops unrolled
  Samples,           // a function's texture reads, with its calls inlined and its loops unrolled
  ConstantReads,     // a function's reads of a matrix or array of constants at an index the compiler cannot fold
  KeptLoops,         // loops the driver may keep as loops one after another, with a function's calls inlined
  Varyings,          // components of the values passed between the shaders (the driver's own maximum)
  Budget,            // percent of the budget: what the driver pays for a kernel, or for a graph's kernels together
};
constexpr size_t kShaderLimitCount = static_cast<size_t>(ShaderLimit::Budget) + 1;

// A value for every limit.
struct ShaderLimitValues {
  int64_t values[kShaderLimitCount];

  int64_t of(ShaderLimit limit) const { return values[static_cast<size_t>(limit)]; }
  void set(ShaderLimit limit, int64_t value) { values[static_cast<size_t>(limit)] = value; }
};

// The limits every shader of the plug-in is held to. The varyings' is the least OpenGL 2.0 allows; the plug-in
// holds a shader to what its context tells.
extern const ShaderLimitValues kShaderLimits;

// The first limit a shader passes: which, what was found (the count, depth or size), the line of the shader's text
// (1-based) and the function it was found in (empty at the top level). An expression too deep through a value
// made elsewhere (a variable's, or a call's) also tells where that value was made.
struct ShaderLimitFinding {
  ShaderLimit limit = ShaderLimit::Tokens;
  int64_t found = 0;
  int64_t allowed = 0;
  uint32_t line = 0;
  std::string function;
  uint32_t valueLine = 0;  // 0 when the depth was made where it was found
  std::string valueFunction;
  bool together = false;  // a budget passed with the nodes of a graph built before
};

// What a shader costs the driver's compiler, in the counts whose costs add up: texture reads, tokens, the work of the
// operations its tokens stand for beyond one each (those of vectors, matrices and costly built-in functions) and ifs
// and loops, with its calls inlined and its loops unrolled, the components of its arrays and those of the uniforms it
// reads.
// Each costs the driver time and memory at rates of its own, fitted from the compiler sweep.
struct ShaderCounts {
  int64_t samples = 0;
  int64_t tokens = 0;
  int64_t branches = 0;
  int64_t arrayComponents = 0;
  int64_t uniformComponents = 0;
  int64_t work = 0;  // of the operations, beyond one a token (ShaderExpression::Result::work)
  int64_t maskedWork = 0;  // the work after ifs outside loops, once per such if before it
};

// What counts cost, in millionths of the budget's time and of its memory: a kernel at the budget takes the driver
// some 16 s of processor time or 230 MB, and a combination of counts within it no more (README). The kernels of a graph
// add up in both: the driver keeps part of what it makes for each.
struct ShaderCost {
  int64_t time = 0;
  int64_t memory = 0;

  ShaderCost& operator+=(const ShaderCost& other);
  // The larger share, in whole percent rounded up: a cost just past the budget never reads as the budget itself.
  int64_t percent() const;
};
ShaderCost shaderCost(const ShaderCounts& counts);
// The operations' work that spends the budget's time on its own, and the power its share of the time grows with
// (ShaderLimits.cpp tells why).
constexpr int64_t kShaderWorkAmount = 54000;
constexpr double kShaderWorkPower = 1.5;
// The ifs outside loops before some work, as what the driver holds for that work counts them: from 512 on, as many
// more as that (100 float4x4 products after 511 ifs: 104 MB; after 512, with elses or without: 162 MB).
constexpr int64_t kMaskingIfsStep = 512;
constexpr int64_t maskingIfs(int64_t ifs) { return ifs >= kMaskingIfsStep ? ifs + kMaskingIfsStep : ifs; }
// A kernel's two shaders: compiled one after the other, their times add, while the memory of the first is given back
// before the second, so the larger counts.
ShaderCost kernelCost(const ShaderCost& vertex, const ShaderCost& fragment);

// The budget that a kernel's shaders, or a graph's kernels together, are held to.
class ShaderBudget {
 public:
  // Adds a kernel's cost; false, with the finding, when the sum passes the budget (the kernel is then not spent).
  bool spend(const ShaderCost& cost, ShaderLimitFinding& finding, const ShaderLimitValues& limits = kShaderLimits);

 private:
  ShaderCost spent_;
  int kernels_ = 0;
};

// Measures a shader's text, up to its first NUL as the driver reads it. True when it keeps every limit; otherwise
// false with the first limit passed. Linear in the text's length and bounded by the limits: it stops at the first
// one passed, and never recurses. `counts`, when given, receives what a shader that keeps every limit costs.
bool checkShaderLimits(char const* text, ShaderLimitFinding& finding, const ShaderLimitValues& limits = kShaderLimits,
                       ShaderCounts* counts = nullptr);

// What was found and the limit, as a phrase for a message: "an expression more than 256 levels deep", "arrays of
// 4096 components (the limit is 2048)".
std::string describeShaderLimit(const ShaderLimitFinding& finding);
