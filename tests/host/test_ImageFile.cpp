// Image files of the command-line host, and pictures moved in and out of host pixel buffers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ChildProcess.h"
#include "ImageFile.h"
#include "ImageWorld.h"
#include "TempFolder.h"
#include "TestPattern.h"

namespace {

using namespace tsyhost;

std::string tempPath(const std::string& name) {
  return std::string(TSY_BINARY_DIR) + "/test_image_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
         "_" + name;
}

Image ramp(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float* p = img.at(x, y);
      p[0] = static_cast<float>(x) / (w - 1);
      p[1] = static_cast<float>(y) / (h - 1);
      p[2] = 0.001f * x;
      p[3] = 1.0f - 0.5f * p[0];
    }
  return img;
}

struct RoundTrip {
  const char* ext;
  int bits;
  float tolerance;  // one step of the file's channel
};

TEST(ImageFile, RoundTripsAtEachDepth) {
  const RoundTrip cases[] = {{".png", 8, 0.5f / 255}, {".png", 16, 0.5f / 65535}, {".exr", 32, 0.0f}};
  const Image src = ramp(17, 9);
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::string path = tempPath(std::to_string(c.bits) + c.ext);
    std::string error;
    ASSERT_TRUE(writeImage(path, src, c.bits, error)) << error;
    Image back;
    ASSERT_TRUE(readImage(path, back, error)) << error;
    ASSERT_EQ(back.width, src.width);
    ASSERT_EQ(back.height, src.height);
    for (size_t i = 0; i < src.rgba.size(); ++i) ASSERT_NEAR(back.rgba[i], src.rgba[i], c.tolerance + 1e-7f) << i;
    std::remove(path.c_str());
  }
}

TEST(ImageFile, FailuresAreReportedNotCrashed) {
  Image img;
  std::string error;
  EXPECT_FALSE(readImage(tempPath("missing.png"), img, error));
  EXPECT_FALSE(error.empty());
  const std::string junk = tempPath("junk.png");
  std::ofstream(junk) << "not a picture";
  error.clear();
  EXPECT_FALSE(readImage(junk, img, error));
  EXPECT_FALSE(error.empty());
  const std::string junkExr = tempPath("junk.exr");
  std::ofstream(junkExr) << "not a picture either";
  error.clear();
  EXPECT_FALSE(readImage(junkExr, img, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(readImage(tempPath("picture.tiff"), img, error));
  EXPECT_FALSE(writeImage(tempPath("out.png"), Image(), 8, error));
  EXPECT_FALSE(writeImage("/nonexistent-folder/out.png", ramp(2, 2), 8, error));
  std::remove(junk.c_str());
  std::remove(junkExr.c_str());
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void putBigEndian(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

uint32_t crc32(const std::string& bytes, size_t at, size_t length) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = at; i < at + length; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A 2x2 picture whose header is then made to claim 20000x20000 pixels: a PNG with its IHDR checksum put right,
// an OpenEXR file with its data window widened. Neither holds more than its four pixels' data.
std::string hugeClaim(const std::string& path) {
  std::string error;
  if (!writeImage(path, ramp(2, 2), 8, error)) return error;
  std::string bytes = readBytes(path);
  if (imageKind(path) == ".png") {
    // Signature (8 bytes), then the IHDR chunk: length, "IHDR", width, height, ..., its CRC over type and data.
    putBigEndian(bytes, 16, 20000);
    putBigEndian(bytes, 20, 20000);
    putBigEndian(bytes, 29, crc32(bytes, 12, 17));
  } else {
    const std::string attribute("dataWindow\0box2i\0", 17);
    const size_t at = bytes.find(attribute);
    if (at == std::string::npos) return "no data window";
    const int32_t window[4] = {0, 0, 19999, 19999};  // xMin, yMin, xMax, yMax, little-endian on this machine
    std::memcpy(&bytes[at + attribute.size() + 4], window, sizeof window);
    // Room for the table of chunk offsets that the taller picture needs, so that the library opens the file and
    // reading goes on to the pixels.
    bytes.append(16384, '\0');
  }
  writeBytes(path, bytes);
  return "";
}

// A small file claiming a huge picture is refused before memory for the picture is taken: the process reading it
// stays far below the 6.4 GB of floats the claimed picture would fill.
TEST(ImageFile, AHeaderClaimingMoreThanTheFileHoldsIsRefusedBeforeAllocating) {
  for (const char* ext : {".png", ".exr"}) {
    SCOPED_TRACE(ext);
    const std::string path = tempPath(std::string("huge") + ext);
    ASSERT_EQ(hugeClaim(path), "");
    ASSERT_LT(readBytes(path).size(), 20000u);
    const ChildResult r = runInChild([&] {
      Image img;
      std::string error;
      if (readImage(path, img, error)) return 1;
      std::fprintf(stderr, "%s", error.c_str());
      return 0;
    });
    EXPECT_EQ(r.exitStatus, 0) << "signal " << r.signal << ": " << r.err;
    EXPECT_FALSE(r.err.empty());
    EXPECT_LT(r.peakKiB, 512 * 1024) << r.err;
    if (std::string(ext) == ".png") {
      EXPECT_NE(r.err.find("20000x20000"), std::string::npos) << r.err;
    }
    std::remove(path.c_str());
  }
}

// A picture that does not compress: every channel of every pixel from a fixed pseudo-random sequence.
Image noise(int w, int h) {
  Image img = ramp(w, h);
  uint32_t state = 12345;
  for (float& v : img.rgba) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<float>(state >> 8) / 16777216.0f;
  }
  return img;
}

// OpenEXR input is read a strip of rows at a time: pictures from a few rows to more than two strips with a partial
// last one come back exactly, every pixel in its place, no row lost or repeated where one strip meets the next.
TEST(ImageFile, OpenExrComesBackWholeAcrossItsStrips) {
  const int heights[] = {2, kExrStripRows - 1, kExrStripRows, kExrStripRows + 1, 2 * kExrStripRows + 35};
  for (int h : heights) {
    SCOPED_TRACE(h);
    const Image src = noise(5, h);
    const std::string path = tempPath(std::to_string(h) + ".exr");
    std::string error;
    ASSERT_TRUE(writeImage(path, src, 32, error)) << error;
    Image back;
    ASSERT_TRUE(readImage(path, back, error)) << error;
    std::remove(path.c_str());
    ASSERT_EQ(back.width, src.width);
    ASSERT_EQ(back.height, h);
    ASSERT_EQ(back.rgba.size(), src.rgba.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < src.width; ++x)
        for (int c = 0; c < 4; ++c) ASSERT_EQ(back.at(x, y)[c], src.at(x, y)[c]) << "pixel " << x << "," << y;
  }
}

// Writing over a file replaces it only once the new picture is whole: a write that fails (here at the file-size
// limit, as on a full disk) leaves the old picture as it was and no temporary file behind. A write that succeeds
// keeps the permissions the old file had.
TEST(ImageFile, AFailedWriteLeavesTheOldFileWhole) {
  for (const char* ext : {".png", ".exr"}) {
    SCOPED_TRACE(ext);
    const TempFolder folder("tsy-kept-");
    ASSERT_TRUE(folder.made());
    const std::string name = std::string("kept") + ext, path = folder.path() + "/" + name;
    const Image before = ramp(8, 4);
    std::string error;
    ASSERT_TRUE(writeImage(path, before, 8, error)) << error;
    const std::string original = readBytes(path);
    const ChildResult r = runInChild(
        [&] {
          std::string why;
          if (writeImage(path, noise(128, 128), 8, why)) return 1;
          std::fprintf(stderr, "%s", why.c_str());
          return 0;
        },
        2048);
    EXPECT_EQ(r.exitStatus, 0) << "signal " << r.signal;
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(readBytes(path), original);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      EXPECT_EQ(entry.path().filename().string(), name) << "left behind";

    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(writeImage(path, ramp(16, 16), 8, error)) << error;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    Image after;
    ASSERT_TRUE(readImage(path, after, error)) << error;
    EXPECT_EQ(after.width, 16);
  }
}

TEST(ImageWorld, PixelsReachTheHostOrderAtEachDepth) {
  Worlds worlds;
  const Image src = makeTestPattern(40, 30);
  const struct {
    Depth depth;
    float tolerance;
  } cases[] = {{Depth::Bits8, 0.5f / 255}, {Depth::Bits16, 0.5f / 32768}, {Depth::Float32, 0.0f}};
  for (const auto& c : cases) {
    PF_EffectWorld* w = worldFromImage(worlds, src, c.depth);
    ASSERT_EQ(w->width, 40);
    EXPECT_GE(static_cast<size_t>(w->rowbytes), 40 * 4 * channelBytes(c.depth));
    // The first channel in memory is alpha.
    const Pixel p = Worlds::get(*w, c.depth, 20, 15);
    EXPECT_NEAR(p.a, src.at(20, 15)[3], c.tolerance + 1e-7f);
    EXPECT_NEAR(p.r, src.at(20, 15)[0], c.tolerance + 1e-7f);
    const Image back = imageFromWorld(*w, c.depth);
    for (size_t i = 0; i < src.rgba.size(); ++i) ASSERT_NEAR(back.rgba[i], src.rgba[i], c.tolerance + 1e-7f);
    PF_PixelFormat format = 0;
    EXPECT_EQ(worlds.suiteFormat(w, &format), PF_Err_NONE);
    EXPECT_EQ(format, pixelFormatOf(c.depth));
  }
  EXPECT_EQ(Worlds::get(*worldFromImage(worlds, src, Depth::Bits16), Depth::Bits16, 0, 0).a, 1.0f);
}

TEST(ImageWorld, WorldsMadeByTheEffectAreLedgered) {
  Worlds worlds;
  PF_EffectWorld w{};
  EXPECT_EQ(worlds.suiteNew(4, 4, PF_PixelFormat_ARGB64, &w), PF_Err_NONE);
  EXPECT_NE(worlds.ledgerReport(), "");
  EXPECT_EQ(worlds.suiteDispose(&w), PF_Err_NONE);
  EXPECT_EQ(worlds.ledgerReport(), "");
  EXPECT_NE(worlds.suiteNew(4, 4, PF_PixelFormat_INVALID, &w), PF_Err_NONE);
  EXPECT_NE(worlds.suiteDispose(&w), PF_Err_NONE);
}

}  // namespace
