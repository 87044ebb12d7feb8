// Which part of a host buffer lies inside a texture, and which buffers OpenGL may touch at all.
#include <gtest/gtest.h>

#include "GLPixelFormat.h"
#include "RenderFixture.h"
#include "pbglCheckGLErr.h"

namespace {

// One image placement and the clipped rectangle expected for it inside an areaW x areaH area, at
// 16 bytes per pixel.
struct ClipCase {
  char const* what;
  int32_t originX, originY;
  uint32_t width, height, rowLength;
  int32_t areaW, areaH;
  GLPixelRect want;  // data holds the expected byte offset into the buffer
};

TEST(ClipToArea, SignedOriginsAreClippedNeverWrapped) {
  // Worked case for the negative origin (-2, -1), 5x4 pixels, rows of 6: two columns and one row
  // fall outside, leaving 3x3 at (0, 0), with data starting (1 * 6 + 2) * 16 = 128 bytes in.
  // Origin (6, 4) in an 8x6 area leaves 2x2. The INT32_MIN and INT32_MAX cases must come out
  // empty.
  const ClipCase cases[] = {
      {"inside", 1, 2, 3, 2, 4, 10, 10, {1, 2, 3, 2, reinterpret_cast<void*>(0)}},
      {"larger than the area", 0, 0, 20, 20, 20, 8, 6, {0, 0, 8, 6, reinterpret_cast<void*>(0)}},
      {"right and bottom cut", 6, 4, 5, 5, 5, 8, 6, {6, 4, 2, 2, reinterpret_cast<void*>(0)}},
      {"negative origin skips pixels", -2, -1, 5, 4, 6, 8, 6, {0, 0, 3, 3, reinterpret_cast<void*>((1 * 6 + 2) * 16)}},
      {"wholly left", -5, 0, 5, 4, 5, 8, 6, {}},
      {"wholly below", 0, 6, 5, 4, 5, 8, 6, {}},
      {"far negative", INT32_MIN, INT32_MIN, 100, 100, 100, 8, 6, {}},
      {"far positive", INT32_MAX, 0, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 8, 6, {}},
  };
  for (const ClipCase& c : cases) {
    pbImage image;
    image.originX = c.originX;
    image.originY = c.originY;
    image.width = c.width;
    image.height = c.height;
    image.rowLength = c.rowLength;
    // The address is arbitrary; only the offset of r.data from it is compared.
    image.data = reinterpret_cast<void*>(0x1000);
    const GLPixelRect r = clipToArea(image, c.areaW, c.areaH, 16);
    // A want of width 0 marks a case where only emptiness is checked.
    if (c.want.width == 0) {
      EXPECT_TRUE(r.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(r.x, c.want.x) << c.what;
    EXPECT_EQ(r.y, c.want.y) << c.what;
    EXPECT_EQ(r.width, c.want.width) << c.what;
    EXPECT_EQ(r.height, c.want.height) << c.what;
    EXPECT_EQ(static_cast<char*>(r.data) - static_cast<char*>(image.data),
              reinterpret_cast<intptr_t>(c.want.data)) << c.what;
  }
}

TEST(ClipToArea, NoPixelsIsEmpty) {
  pbImage image;
  // Unlike the cases above, data is left at its default here.
  image.width = image.height = image.rowLength = 2;
  EXPECT_TRUE(clipToArea(image, 4, 4, 4).empty());
}

// Sizes 1, 2 and 4 with 1, 3 or 4 channels are accepted. Only size 2 sets scale16, and size 3 also
// maps to unsigned short. bytesPerPixel is the channel count times the component size, for example
// 3 floats give 12. Rows with a rowLength shorter than the width are refused.
TEST(ClientFormat, FormatsOpenGLCanUseWithinTheBuffer) {
  struct Row {
    uint32_t size, count, width, rowLength;
    bool accepted;
    GLenum format, type;
    uint32_t bytesPerPixel;
    bool scale16;
  } rows[] = {
      {1, 4, 2, 2, true, GL_RGBA, GL_UNSIGNED_BYTE, 4, false},
      {2, 4, 2, 2, true, GL_RGBA, GL_UNSIGNED_SHORT, 8, true},
      {3, 4, 2, 2, true, GL_RGBA, GL_UNSIGNED_SHORT, 8, false},
      {4, 4, 2, 2, true, GL_RGBA, GL_FLOAT, 16, false},
      {1, 1, 2, 2, true, GL_RED, GL_UNSIGNED_BYTE, 1, false},
      {4, 3, 2, 2, true, GL_RGB, GL_FLOAT, 12, false},
      {1, 2, 2, 2, false, 0, 0, 0, false},  // two channels: OpenGL would move three per pixel
      {1, 0, 2, 2, false, 0, 0, 0, false},
      {1, 5, 2, 2, false, 0, 0, 0, false},
      {0, 4, 2, 2, false, 0, 0, 0, false},
      {8, 4, 2, 2, false, 0, 0, 0, false},
      {1, 4, 3, 2, false, 0, 0, 0, false},  // rows shorter than the image would overlap
  };
  for (const Row& r : rows) {
    pbImage image;
    image.channelSize = r.size;
    image.channelCount = r.count;
    image.width = r.width;
    image.rowLength = r.rowLength;
    GLClientFormat f;
    // ASSERT stops at the first row whose acceptance is wrong. Refused rows leave f unchecked.
    ASSERT_EQ(clientFormatFor(image, f), r.accepted) << r.size << "x" << r.count;
    if (!r.accepted) continue;
    EXPECT_EQ(f.format, r.format);
    EXPECT_EQ(f.type, r.type);
    EXPECT_EQ(f.bytesPerPixel, r.bytesPerPixel);
    EXPECT_EQ(f.scale16, r.scale16);
  }
}

TEST(TextureStorage, ByChannelSize) {
  // Sizes 0 and 1 give 8-bit RGBA storage, 2 and 3 give 16-bit, and 4 gives 32-bit float.
  EXPECT_EQ(textureStorageFor(0).internalFormat, static_cast<GLenum>(GL_RGBA8));
  EXPECT_EQ(textureStorageFor(1).type, static_cast<GLenum>(GL_UNSIGNED_BYTE));
  EXPECT_EQ(textureStorageFor(2).internalFormat, static_cast<GLenum>(GL_RGBA16));
  EXPECT_EQ(textureStorageFor(3).type, static_cast<GLenum>(GL_UNSIGNED_SHORT));
  EXPECT_EQ(textureStorageFor(4).internalFormat, static_cast<GLenum>(GL_RGBA32F_ARB));
  EXPECT_EQ(textureStorageFor(4).type, static_cast<GLenum>(GL_FLOAT));
}

using CheckGLErr = RenderFixture;

TEST_F(CheckGLErr, ReportsAnErrorOnTheDebugChannel) {
  // A first result of 0 with nothing printed shows that no error was pending when the test began.
  EXPECT_EQ(pbglCheckGLErr(), 0u);
  EXPECT_EQ(printed(0), "");
  // An unknown capability raises GL_INVALID_ENUM, which is reported only on the debug channel and
  // in the exact wording shown.
  glEnable(0xFFFF);
  EXPECT_EQ(pbglCheckGLErr(), static_cast<unsigned>(GL_INVALID_ENUM));
  EXPECT_EQ(printed(0), "OpenGL Error: invalid enumerant\n");
  EXPECT_EQ(printed(1), "");
}

// A refused buffer is neither read nor written: the image node shows transparent black and a read-back leaves the
// destination alone.
TEST_F(CheckGLErr, TwoChannelImagesAreRefused) {
  pbKernelInfo k = kernelOf("Pass", {"src"}, kernels::rotate());
  pbGraph g(k, pbGraph::eSwizzleARGB);
  g.getImageNodeByIndex(0)->layerIndex = 0;
  // A 2x2 buffer of two 8-bit channels, every byte 200.
  std::vector<uint8_t> two(2 * 2 * 2, 200);
  RenderInfo info = frameOf(1, 2, 2);
  info.inputs[0] = HostBuffer(1, 2, 2).image(0);
  info.inputs[0].channelCount = 2;
  info.inputs[0].data = two.data();
  HostBuffer out = renderAndRead(g, info);
  // renderAndRead fills 8-bit output with 7 before reading, so all zeros show the output was
  // written as transparent black.
  for (uint8_t v : out.bytes) EXPECT_EQ(v, 0);
  g.render(info);
  pbImage o = info.inputs[0];
  // Reading back into the refused buffer must leave its bytes at 200.
  g.nodes[0]->ReadPixels(o);
  g.clear();
  for (uint8_t v : two) EXPECT_EQ(v, 200);
}

}  // namespace
