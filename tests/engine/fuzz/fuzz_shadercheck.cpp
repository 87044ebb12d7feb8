// Any bytes as a shader's text through the shader check alone, up to lengths at which any cost of the check that
// grows faster than the text would pass the run's time and memory limits: every step of the preprocessor's work
// is bounded by its budget, and the rest of the check reads the text once. The check must end without a sanitizer
// finding, and a limit passed must name a line of the text. Its seeds are shapes of text written to make the check
// work: macros whose arguments are empty, chains of pastes, deep conditions, many parameters, long names, nested
// and unclosed calls, chains of macros, lines joined by backslashes, and what the driver's preprocessor reads its
// own way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ShaderLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ShaderLimitFinding finding;
  if (!checkShaderLimits(text.c_str(), finding)) {
    size_t lines = 1;
    for (size_t i = 0; i < text.size() && text[i]; ++i) lines += text[i] == '\n';
    if (finding.line > lines) std::abort();
  }
  return 0;
}
