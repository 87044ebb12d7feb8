// Any bytes as a kernel: the lexer and parser must end, without a sanitizer finding, with host memory balanced.
#include <cstddef>
#include <cstdint>

#include "FuzzHostCall.h"
#include "PBKParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runInHostCall([&] {
    pbKernelInfo kernel;
    PBKParser parser(aeString(reinterpret_cast<const char*>(data), size), kernel);
    parser.parse();
    // The getters and a second reader over the body exercise the paths the parser did not take.
    ShaderReader reader(kernel.body);
    ShaderReader::Parser rebuild;
    reader.parseLoop(rebuild);
    ShaderReader getters(aeString(reinterpret_cast<const char*>(data), size));
    while (getters.state != ShaderReader::End && getters.position < static_cast<int>(getters.text.size())) {
      const int before = getters.position;
      getters.getNextString(";");
      getters.getNextNumber(">");
      getters.getNextWord("");
      if (getters.position == before) getters.seek(1);
    }
  });
  return 0;
}
