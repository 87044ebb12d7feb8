// Every real-world kernel of the shared corpus parsed, translated, compiled and linked on Mesa, one line per file.
// Not every kernel can link (some use what the translation does not carry); the count that links is pinned so it
// never goes down. Skipped where the corpus is not beside the repository.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GLCompile.h"
#include "HostGLFixture.h"
#include "KernelFiles.h"

namespace {

namespace fs = std::filesystem;

// Raise this when a change makes more corpus kernels link.
constexpr size_t kLinkedAtLeast = 75;

using TranslatedCorpus = HostGLFixture;

TEST_F(TranslatedCorpus, KernelsLinkOnMesa) {
  if (!fs::is_directory(corpusFolder())) GTEST_SKIP() << "no kernel corpus at " << corpusFolder();
  const std::vector<fs::path> files = corpusKernelFiles();
  ASSERT_FALSE(files.empty());

  size_t parsed = 0, translated = 0, compiled = 0, linked = 0;
  for (const fs::path& file : files) {
    pbKernelInfo kernel;
    parseKernel(readFile(file), kernel);
    const bool isParsed = kernel.name[0] && kernel.output.type != pbVariable::pbNoType;
    const Shaders shaders = translateKernel(kernel);
    const bool isTranslated = !shaders.vertex.empty() && !shaders.fragment.empty();
    const std::string error = compileAndLink(shaders.vertex, shaders.fragment);
    const bool isCompiled = error.empty() || error.rfind("link:", 0) == 0;
    parsed += isParsed;
    translated += isTranslated;
    compiled += isCompiled;
    linked += error.empty();
    std::printf("%-32s %-6s %-10s %-8s %-6s %s\n", file.filename().c_str(), isParsed ? "parsed" : "-",
                isTranslated ? "translated" : "-", isCompiled ? "compiled" : "-", error.empty() ? "linked" : "-",
                error.c_str());
  }
  std::printf("%zu files: %zu parsed, %zu translated, %zu compiled, %zu linked\n", files.size(), parsed, translated,
              compiled, linked);
  EXPECT_GE(linked, kLinkedAtLeast) << "fewer corpus kernels link than before";
  if (linked > kLinkedAtLeast) std::printf("more kernels link than pinned: raise kLinkedAtLeast to %zu\n", linked);
}

}  // namespace
