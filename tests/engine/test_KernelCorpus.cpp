// Every real-world kernel in the shared corpus goes through the parser: no crash, hang or sanitizer finding, and
// one line per file with what was found. Skipped where the corpus is not beside the repository.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "KernelFiles.h"
#include "PBKParser.h"

namespace {

namespace fs = std::filesystem;
using KernelCorpus = HostFixture;

TEST_F(KernelCorpus, EveryKernelParsesAndNamesItself) {
  if (!fs::is_directory(corpusFolder())) GTEST_SKIP() << "no kernel corpus at " << corpusFolder();
  const std::vector<fs::path> files = corpusKernelFiles();
  ASSERT_FALSE(files.empty());

  size_t named = 0, withOutput = 0;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    pbKernelInfo kernel;
    PBKParser parser(aeString(source.data(), source.size()), kernel);
    parser.parse();
    std::printf("%-40s name=%-28s inputs=%zu parameters=%zu dependents=%zu\n", file.filename().c_str(), kernel.name,
                kernel.inputs.size(), kernel.parameters.size(), kernel.dependents.size());
    if (kernel.name[0]) ++named;
    if (kernel.output.name[0]) ++withOutput;
    EXPECT_FALSE(kernel.body.empty()) << file;
  }
  // Every corpus kernel declares its name and its output; a drop here is a parser regression.
  EXPECT_EQ(named, files.size());
  EXPECT_EQ(withOutput, files.size());
}

}  // namespace
