// Any bytes as a graph file: the reader must answer 0 or 1, without a sanitizer finding, with host memory balanced;
// and the nesting guard must never measure less than the depth TinyXML reaches on the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzHostCall.h"
#include "TinyXmlInput.h"
#include "TinyXmlTree.h"
#include "pbGraphReader.h"

namespace {

// Shallow enough for the library's recursion on the fuzzer's stack.
constexpr int kGuardLimit = 256;

void checkGuard(const char* xml, TiXmlEncoding encoding) {
  const std::string text = withCompleteUtf8(xml);
  const int guard = tinyXmlDepth(text.c_str(), encoding, kGuardLimit);
  if (guard > kGuardLimit) return;
  const int library = tinyXmlTreeDepth(text, encoding);
  if (library > guard) {
    std::fprintf(stderr, "the nesting guard measured %d where TinyXML nested %d\n", guard, library);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkGuard(text.c_str(), TIXML_ENCODING_UTF8);
  checkGuard(text.c_str(), TIXML_ENCODING_UNKNOWN);
  runInHostCall([&] {
    pbGraphInfo graph;
    const int result = GenerateGraphInfoFromMemory(text.c_str(), graph);
    if (result != 0 && result != 1) std::abort();
    for (int type = 0; type < pbVariable::TypeCount; ++type)
      getCsvUnionValue(text.c_str(), static_cast<pbVariable::pbVariableType>(type));
  });
  return 0;
}
