/*
 * Counts the preprocessor's steps and kept characters in sums that saturate instead of wrapping,
 * and checks each against its limit; the first limit passed records the finding once, and limits
 * passed later leave that finding as it stands.
 */
#include "ShaderPreprocessorToken.h"

#include "Saturating.h"

bool PpBudget::work(int64_t steps, uint32_t line) {
  steps_ = saturating::add(steps_, steps);
  return steps_ <= limits_.of(ShaderLimit::MacroExpansion) || stop(ShaderLimit::MacroExpansion, steps_, line);
}

bool PpBudget::fits(size_t length, uint32_t line) {
  const int64_t n = static_cast<int64_t>(length);
  return n <= limits_.of(ShaderLimit::TokenLength) || stop(ShaderLimit::TokenLength, n, line);
}

bool PpBudget::token(size_t length, uint32_t line) {
  // The length is tested first, so an overlong token is reported as TokenLength and its characters
  // are never added.
  return fits(length, line) && characters(static_cast<int64_t>(length), line);
}

bool PpBudget::characters(int64_t count, uint32_t line) {
  characters_ = saturating::add(characters_, count);
  return characters_ <= limits_.of(ShaderLimit::PreprocessorCharacters) ||
         stop(ShaderLimit::PreprocessorCharacters, characters_, line);
}

bool PpBudget::stop(ShaderLimit limit, int64_t found, uint32_t line) {
  // Only the first stop writes the finding.
  if (!stopped_) {
    stopped_ = true;
    finding_.limit = limit;
    finding_.found = found;
    finding_.allowed = limits_.of(limit);
    finding_.line = line;
  }
  return false;
}
