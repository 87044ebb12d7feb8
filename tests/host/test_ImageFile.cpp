// Image files of the command-line host, and pictures moved in and out of host pixel buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ImageFile.h"
#include "ImageWorld.h"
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
