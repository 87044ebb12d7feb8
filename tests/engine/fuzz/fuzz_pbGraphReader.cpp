// Any bytes as a graph file: the reader must answer 0 or 1, without a sanitizer finding, with host memory balanced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzHostCall.h"
#include "pbGraphReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  runInHostCall([&] {
    pbGraphInfo graph;
    const int result = GenerateGraphInfoFromMemory(text.c_str(), graph);
    if (result != 0 && result != 1) std::abort();
    for (int type = 0; type < pbVariable::TypeCount; ++type)
      getCsvUnionValue(text.c_str(), static_cast<pbVariable::pbVariableType>(type));
  });
  return 0;
}
