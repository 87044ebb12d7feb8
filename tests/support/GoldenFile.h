// Golden files: generated text compared byte for byte with a file kept in the repository. Running the tests with
// TSY_UPDATE_GOLDEN=1 (that value only) first rewrites the files, so a deliberate change is one run and a review of
// the diff; the comparison runs either way, so an update run still fails where a file could not be written.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

inline bool goldenUpdateRequested() {
  const char* update = std::getenv("TSY_UPDATE_GOLDEN");
  return update && std::strcmp(update, "1") == 0;
}

// path is relative to the repository root.
inline void expectGolden(const std::string& path, const std::string& actual) {
  const std::string full = std::string(TSY_SOURCE_DIR) + "/" + path;
  if (goldenUpdateRequested()) std::ofstream(full, std::ios::binary) << actual;
  std::ifstream in(full, std::ios::binary);
  ASSERT_TRUE(in) << full << " is missing; run with TSY_UPDATE_GOLDEN=1 to write it";
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "differs from " << full << " (TSY_UPDATE_GOLDEN=1 rewrites it)";
}
