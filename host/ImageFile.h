// Images on disk for the command-line host: PNG at 8 or 16 bits per channel and OpenEXR with 32-bit float
// channels, held in memory as straight red, green, blue, alpha floats (0..1 for PNG; any value for EXR).
#pragma once
#include <string>
#include <vector>

namespace tsyhost {

struct Image {
  int width = 0, height = 0;
  std::vector<float> rgba;  // row after row, top row first

  float* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const float* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The file kind by extension (case-insensitive): ".png" or ".exr"; empty for anything else.
std::string imageKind(const std::string& path);

// OpenEXR input is read this many rows at a time, so that memory follows what the file really holds.
constexpr int kExrStripRows = 64;

// Reads a PNG (any bit depth and colour type) or an OpenEXR file; on failure false with the reason in `error`.
bool readImage(const std::string& path, Image& image, std::string& error);
// Writes a PNG at 8 or 16 bits per channel, or an OpenEXR file with float channels (bits is then ignored).
bool writeImage(const std::string& path, const Image& image, int pngBits, std::string& error);

}  // namespace tsyhost
