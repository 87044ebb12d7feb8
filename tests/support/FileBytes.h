// Whole files as bytes, by UTF-8 paths on every platform: for tests that run in the Windows test program too.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(std::filesystem::u8path(path), std::ios::binary) << bytes;
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool pathExists(const std::string& path) {
  return std::filesystem::exists(std::filesystem::u8path(path));
}
