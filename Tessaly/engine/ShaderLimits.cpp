/*
 * Holds the default limit values and maps each limit kind to the field holding its value. It then
 * runs a check by building a preprocessor and a measure over the same text, each writing its own
 * finding, and reports one of them depending on whether the preprocessor stopped.
 * describeShaderLimit turns a finding into one line of text with the numbers that matter to its
 * kind.
 */
#include "ShaderLimits.h"

#include <cstdio>
#include <string_view>

#include "ShaderMeasure.h"
#include "ShaderPreprocessor.h"

// Measured on Mesa (README): each is far below where compiling crashes on a 512 KiB stack or passes 1 s or
// 256 MB, and far above what real kernels write.
const ShaderLimitValues kShaderLimits = {
    /* tokens */ 100000,
    /* macroExpansion */ 250000,
    /* macroNesting */ 64,
    /* expressionDepth */ 256,
    /* parentheses */ 256,
    /* statementNesting */ 64,
    /* structureNesting */ 64,
    /* arrayElements */ 2048,
    /* variables */ 1024,
    /* uniforms */ 256,
    /* functions */ 1024,
    /* callDepth */ 64,
    /* inlinedTokens */ 100000,
    /* branches */ 1024,
    /* samples */ 512,
};

// Gives the writable field of a limit, so of() and any caller that sets a value share one mapping.
int64_t* ShaderLimitValues::field(ShaderLimit limit) {
  switch (limit) {
    case ShaderLimit::Tokens:
      return &tokens;
    case ShaderLimit::MacroExpansion:
      return &macroExpansion;
    case ShaderLimit::MacroNesting:
      return &macroNesting;
    case ShaderLimit::ExpressionDepth:
      return &expressionDepth;
    case ShaderLimit::Parentheses:
      return &parentheses;
    case ShaderLimit::StatementNesting:
      return &statementNesting;
    case ShaderLimit::StructureNesting:
      return &structureNesting;
    case ShaderLimit::ArrayElements:
    // An index is checked against the same value as the count of elements.
    case ShaderLimit::ArrayIndex:
      return &arrayElements;
    case ShaderLimit::ArraySize:
      // ArraySize has no number of its own: it stands for a size that cannot be worked out, so
      // of() gives 0 for it.
      return nullptr;
    case ShaderLimit::Variables:
      return &variables;
    case ShaderLimit::Uniforms:
      return &uniforms;
    case ShaderLimit::Functions:
      return &functions;
    case ShaderLimit::CallDepth:
      return &callDepth;
    case ShaderLimit::InlinedTokens:
      return &inlinedTokens;
    case ShaderLimit::Branches:
      return &branches;
    case ShaderLimit::Samples:
      return &samples;
  }
  // Reached only for a value that is none of the enumerators, as every case above returns.
  return nullptr;
}

int64_t ShaderLimitValues::of(ShaderLimit limit) const {
  // field() only finds an address and writes nothing, so calling it through the cast keeps one
  // switch for both reading and writing.
  const int64_t* value = const_cast<ShaderLimitValues*>(this)->field(limit);
  return value ? *value : 0;
}

bool checkShaderLimits(char const* text, ShaderLimitFinding& finding, const ShaderLimitValues& limits) {
  ShaderLimitFinding macros, measured;
  // A null text is read as empty.
  ShaderPreprocessor preprocessor(text ? std::string_view(text) : std::string_view(), limits, macros);
  // The measure is built on the preprocessor, and only its run() is called here.
  ShaderMeasure measure(preprocessor, limits, measured);
  const bool kept = measure.run();
  if (preprocessor.stopped()) {
    // The tokens ended at the preprocessor's finding; what the measure made of the rest is moot.
    finding = macros;
    // The function open when the preprocessor stopped is kept with its finding, so the report can
    // name it.
    finding.function = std::string(measure.openFunction());
    return false;
  }
  // Otherwise the measure's finding is reported, and what run() returned is the result.
  finding = measured;
  return kept;
}

std::string describeShaderLimit(const ShaderLimitFinding& f) {
  // Both numbers are widened to long long to match %lld whatever int64_t is on the platform.
  const long long found = static_cast<long long>(f.found), allowed = static_cast<long long>(f.allowed);
  // snprintf cuts a longer line to 159 characters and still ends it with a null.
  char text[160];
  switch (f.limit) {
    case ShaderLimit::Tokens:
      std::snprintf(text, sizeof text, "more than %lld tokens once macros are expanded", allowed);
      break;
    case ShaderLimit::MacroExpansion:
      std::snprintf(text, sizeof text, "more than %lld tokens for the preprocessor, with what macros make", allowed);
      break;
    case ShaderLimit::MacroNesting:
      std::snprintf(text, sizeof text, "macro calls nested more than %lld deep in macro arguments", allowed);
      break;
    case ShaderLimit::ExpressionDepth:
      std::snprintf(text, sizeof text, "an expression more than %lld levels deep", allowed);
      break;
    case ShaderLimit::Parentheses:
      std::snprintf(text, sizeof text, "parentheses nested more than %lld deep", allowed);
      break;
    case ShaderLimit::StatementNesting:
      // Kinds counted across inlined calls report what was found as well as the limit; the simpler
      // kinds give only the limit.
      std::snprintf(text, sizeof text, "statements nested %lld deep with the functions it calls (the limit is %lld)",
                    found, allowed);
      break;
    case ShaderLimit::StructureNesting:
      std::snprintf(text, sizeof text, "structures nested more than %lld deep", allowed);
      break;
    case ShaderLimit::ArrayElements:
      // The clause about called functions appears only when the finding names a function.
      std::snprintf(text, sizeof text, "arrays of %lld components%s (the limit is %lld)", found,
                    f.function.empty() ? "" : " with those of the functions it calls", allowed);
      break;
    case ShaderLimit::ArraySize:
      // This kind prints no number.
      std::snprintf(text, sizeof text, "an array whose size is no constant that can be worked out");
      break;
    case ShaderLimit::ArrayIndex:
      // found is one past the index: an index of 2048 arrives as found 2049, above the allowed
      // 2048, and prints as 2048.
      std::snprintf(text, sizeof text, "an array index of %lld (arrays hold at most %lld elements)", found - 1,
                    allowed);
      break;
    case ShaderLimit::Variables:
      std::snprintf(text, sizeof text, "more than %lld variables declared in one scope", allowed);
      break;
    case ShaderLimit::Uniforms:
      std::snprintf(text, sizeof text, "more than %lld uniforms read", allowed);
      break;
    case ShaderLimit::Functions:
      std::snprintf(text, sizeof text, "more than %lld functions", allowed);
      break;
    case ShaderLimit::CallDepth:
      // Both the depth reached and the limit are printed.
      std::snprintf(text, sizeof text, "calls nested %lld functions deep (the limit is %lld)", found, allowed);
      break;
    case ShaderLimit::Branches:
      std::snprintf(text, sizeof text,
                    "%lld ifs and loops with the functions it calls and its loops unrolled (the limit is %lld)", found,
                    allowed);
      break;
    case ShaderLimit::Samples:
      std::snprintf(text, sizeof text,
                    "%lld texture reads with the functions it calls and its loops unrolled (the limit is %lld)", found,
                    allowed);
      break;
    case ShaderLimit::InlinedTokens:
      std::snprintf(text, sizeof text, "%lld tokens once the functions it calls are inlined (the limit is %lld)", found,
                    allowed);
      break;
  }
  return text;
}
