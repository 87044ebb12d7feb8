// Kernel files for tests: read from disk, parsed into the model and translated.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PBKParser.h"
#include "pb2glsl.h"

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shared corpus of real-world kernels beside the repository; tests skip where it is absent.
inline std::filesystem::path corpusFolder() {
  return std::filesystem::path(TSY_SOURCE_DIR) / ".." / "shared" / "corpus" / "pbk";
}

// Its kernel files in name order.
inline std::vector<std::filesystem::path> corpusKernelFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpusFolder()))
    if (entry.path().extension() == ".pbk") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

inline void parseKernel(const std::string& source, pbKernelInfo& kernel) {
  PBKParser parser(aeString(source.data(), source.size()), kernel);
  parser.parse();
}

struct Shaders {
  std::string vertex;
  std::string fragment;
};

// The effect always renders with channel order 18 (host pixels are alpha, red, green, blue).
inline Shaders translateKernel(const pbKernelInfo& kernel, int channelOrder = 18) {
  aeString vertex, fragment;
  pbk2glsl(kernel, vertex, fragment, channelOrder);
  return {std::string(vertex.c_str(), vertex.size()), std::string(fragment.c_str(), fragment.size())};
}
