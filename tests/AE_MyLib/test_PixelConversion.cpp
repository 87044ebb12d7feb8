// Pixel conversion between the host's three depths, float-pixel arithmetic, blends and the copy kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "PixelConversion.h"
#include "Worlds.h"

// Found by argument-dependent lookup, so beside the SDK's types; file-local all the same.
static bool operator==(PF_Pixel a, PF_Pixel b) {
  // Channel-by-channel equality for 8-bit pixels, so EXPECT_EQ can compare whole pixels; the
  // 16-bit overload below works the same way.
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}
static bool operator==(PF_Pixel16 a, PF_Pixel16 b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}
// Bit for bit, so that NaN equals NaN and -0 differs from +0.
static bool operator==(PF_PixelFloat a, PF_PixelFloat b) {
  // The four floats are compared as raw bytes, so a NaN channel matches only a NaN with the same
  // bit pattern.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Unary plus promotes each channel to int, so 8-bit channels print as numbers, not as characters.
template <class P>
static void printTo(const P& p, std::ostream* os) {
  *os << "(" << +p.alpha << ", " << +p.red << ", " << +p.green << ", " << +p.blue << ")";
}
// gtest finds these PrintTo overloads by argument-dependent lookup and uses them to show a failing
// pixel as its four channels instead of a byte dump.
static void PrintTo(const PF_Pixel& p, std::ostream* os) { printTo(p, os); }
static void PrintTo(const PF_Pixel16& p, std::ostream* os) { printTo(p, os); }
static void PrintTo(const PF_PixelFloat& p, std::ostream* os) { printTo(p, os); }

namespace {

// Used as an input channel to check how conversion, clipping and blending treat NaN.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// EXPECT_FLOAT_EQ allows a few ulps, which the hand-worked blend values need (1/3 and 0.55 have no
// exact float). SCOPED_TRACE names the case on each failure.
void expectNear(const PF_PixelFloat& got, const PF_PixelFloat& want, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_FLOAT_EQ(got.alpha, want.alpha);
  EXPECT_FLOAT_EQ(got.red, want.red);
  EXPECT_FLOAT_EQ(got.green, want.green);
  EXPECT_FLOAT_EQ(got.blue, want.blue);
}

// 8-bit channels are divided by 255 and 16-bit ones by 32768, the host's 16-bit white. For
// example, 51 / 255 = 0.2 and 1 / 32768 = 3.0517578125e-05.
TEST(PixelConversion, EightAndSixteenBitsToFloat) {
  EXPECT_EQ(Pixel8ToF(std::data({PF_Pixel{255, 0, 51, 1}})), (PF_PixelFloat{1.0f, 0.0f, 0.2f, 1.0f / 255.0f}));
  EXPECT_EQ(Pixel16ToF(std::data({PF_Pixel16{32768, 0, 16384, 1}})),
            (PF_PixelFloat{1.0f, 0.0f, 0.5f, 3.0517578125e-05f}));
  // Above white is kept, not clipped.
  EXPECT_EQ(Pixel16ToF(std::data({PF_Pixel16{65535, 0, 0, 0}})).alpha, 65535.0f / 32768.0f);
}

// Scaling truncates rather than rounds. For example, 0.999 gives 254.745 → 254 and 32735.2 →
// 32735, and 0.5 gives 127.5 → 127. NaN and anything below 0 become 0, and anything above 1,
// infinity included, becomes white.
TEST(PixelConversion, FloatToEightAndSixteenBitsClipsAndTruncates) {
  struct Case {
    float in;
    A_u_char to8;
    A_u_short to16;
  };
  const Case cases[] = {
      {1.0f, 255, 32768}, {0.999f, 254, 32735}, {1.5f, 255, 32768}, {2.0f, 255, 32768},
      {-0.2f, 0, 0},      {0.0f, 0, 0},         {0.5f, 127, 16384}, {kNaN, 0, 0},
      {std::numeric_limits<float>::infinity(), 255, 32768},       {-std::numeric_limits<float>::infinity(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // The value in each channel in turn, so that no channel is converted apart from the others.
    for (int ch = 0; ch < 4; ++ch) {
      // The untouched channels hold 0.25, which becomes 63 (63.75 truncated) at 8 bits and exactly
      // 8192 at 16 bits.
      float f[4] = {0.25f, 0.25f, 0.25f, 0.25f};
      f[ch] = c.in;
      const PF_PixelFloat p{f[0], f[1], f[2], f[3]};
      A_u_char want8[4] = {63, 63, 63, 63};
      A_u_short want16[4] = {8192, 8192, 8192, 8192};
      want8[ch] = c.to8;
      want16[ch] = c.to16;
      EXPECT_EQ(PixelFTo8(&p), (PF_Pixel{want8[0], want8[1], want8[2], want8[3]}));
      EXPECT_EQ(PixelFTo16(&p), (PF_Pixel16{want16[0], want16[1], want16[2], want16[3]}));
    }
  }
}

// Every 8-bit level from 0 to 255 and every 16-bit level from 0 to 32768 must come back unchanged,
// so truncating on the way back never loses a step to float error.
TEST(PixelConversion, EveryLevelSurvivesTheRoundTripThroughFloat) {
  for (int v = 0; v <= 255; ++v) {
    const PF_Pixel p{A_u_char(v), A_u_char(255 - v), A_u_char(v), A_u_char(v)};
    const PF_PixelFloat f = toPixelF(&p);
    EXPECT_EQ(fromPixelF<PF_Pixel>(&f), p);
  }
  for (int v = 0; v <= 32768; ++v) {
    const PF_Pixel16 p{A_u_short(v), A_u_short(32768 - v), A_u_short(v), A_u_short(v)};
    const PF_PixelFloat f = toPixelF(&p);
    EXPECT_EQ(fromPixelF<PF_Pixel16>(&f), p);
  }
  // Float to float is the identity, with out-of-range values and NaN kept.
  const PF_PixelFloat f{-1.0f, 2.0f, kNaN, 0.3f};
  EXPECT_EQ(toPixelF(&f), f);
  EXPECT_EQ(fromPixelF<PF_PixelFloat>(&f), f);
}

// As the cases show, the first bound is the upper one and the second the lower one: 2 clips to
// 0.5, -1 clips to 0.25, and 0.3 stays. With bounds 0 and 1 the range is empty and the pixel is
// returned unchanged. NaN survives every clip.
TEST(PixelConversion, ClipKeepsNaNAndAnEmptyRangeLeavesThePixel) {
  const PF_PixelFloat p{2.0f, -1.0f, kNaN, 0.3f};
  EXPECT_EQ(ClipPixelF(&p, 0.5, 0.25), (PF_PixelFloat{0.5f, 0.25f, kNaN, 0.3f}));
  EXPECT_EQ(ClipPixelF(&p, 0.0, 1.0), p);
  EXPECT_EQ(ClipPixelF(&p, 0.3, 0.3), (PF_PixelFloat{0.3f, 0.3f, kNaN, 0.3f}));
}

// ARGBtoBGRA returns a reversed copy and leaves its argument as it was. Unary ! gives 1 minus each
// channel, so q gives 0.5, 0.75, 2 and -1.
TEST(PixelConversion, ChannelArithmeticAndReversal) {
  PF_PixelFloat p{1.0f, 2.0f, 3.0f, 4.0f};
  const PF_PixelFloat q{0.5f, 0.25f, -1.0f, 2.0f};
  EXPECT_EQ(ARGBtoBGRA(&p), (PF_PixelFloat{4.0f, 3.0f, 2.0f, 1.0f}));
  EXPECT_EQ(p, (PF_PixelFloat{1.0f, 2.0f, 3.0f, 4.0f}));
  EXPECT_EQ(p * q, (PF_PixelFloat{0.5f, 0.5f, -3.0f, 8.0f}));
  EXPECT_EQ(p + q, (PF_PixelFloat{1.5f, 2.25f, 2.0f, 6.0f}));
  EXPECT_EQ(p - q, (PF_PixelFloat{0.5f, 1.75f, 4.0f, 2.0f}));
  EXPECT_EQ(!q, (PF_PixelFloat{0.5f, 0.75f, 2.0f, -1.0f}));
  EXPECT_EQ(0.5 * p, (PF_PixelFloat{0.5f, 1.0f, 1.5f, 2.0f}));
  // The scale is applied in double: a factor beyond float's range still gives a finite product.
  const PF_PixelFloat tiny{1e-10f, 1e-10f, 1e-10f, 0.0f};
  // 1e39 lies beyond float's maximum of about 3.4e38, yet 1e39 × 1e-10 comes out as the finite
  // 1e29.
  EXPECT_FLOAT_EQ((1e39 * tiny).red, 1e29f);
  EXPECT_EQ((1e39 * tiny).blue, 0.0f);
}

// As the case names show, mode 1 is normal, 2 add, 3 screen and 4 multiply; any other mode, 0
// included, blends as normal.
struct MixCase {
  const char* what;
  int mode;
  PF_PixelFloat a, b, want;
};

// Worked out by hand from: alpha = aa + (1 - aa) ab; colour = (a aa (1 - ab) + M aa ab + b ab (1 - aa)) / alpha.
const MixCase kMixCases[] = {
    {"normal, half-covered over opaque", 1, {0.5f, 1, 0, 0}, {1, 0, 0, 1}, {1, 0.5f, 0, 0.5f}},
    {"add clips each channel", 2, {1, 0.6f, 0.2f, 0}, {1, 0.6f, 0.3f, 0.5f}, {1, 1, 0.5f, 0.5f}},
    {"screen", 3, {1, 0.5f, 0.25f, 0}, {1, 0.5f, 0.5f, 1}, {1, 0.75f, 0.625f, 1}},
    {"multiply", 4, {1, 0.5f, 0.25f, 1}, {1, 0.5f, 0.5f, 0.2f}, {1, 0.25f, 0.125f, 0.2f}},
    {"multiply, both half-covered", 4, {0.5f, 1, 0, 0}, {0.5f, 0, 1, 0}, {0.75f, 1 / 3.0f, 1 / 3.0f, 0}},
    {"screen, half over quarter", 3, {0.5f, 0.5f, 0, 1}, {0.25f, 0.5f, 1, 0},
     // alpha 0.625; red (0.1875 + 0.09375 + 0.0625) / 0.625; green (0 + 0.125 + 0.125) / 0.625
     {0.625f, 0.55f, 0.4f, 0.8f}},
    {"opaque upper pixel in normal mode hides the lower", 1, {1, 0.1f, 0.2f, 0.3f}, {0.3f, 0.9f, 0.9f, 0.9f},
     {1, 0.1f, 0.2f, 0.3f}},
    {"transparent upper pixel shows the lower", 3, {0, 0.9f, 0.9f, 0.9f}, {0.4f, 0.2f, 0.6f, 1}, {0.4f, 0.2f, 0.6f, 1}},
    {"a mode outside the four blends as normal", 7, {0.5f, 1, 0, 0}, {1, 0, 0, 1}, {1, 0.5f, 0, 0.5f}},
    {"mode 0 blends as normal", 0, {1, 0.1f, 0.2f, 0.3f}, {1, 0.9f, 0.9f, 0.9f}, {1, 0.1f, 0.2f, 0.3f}},
};

// Each case is compared channel by channel within float tolerance and labelled with its
// description.
TEST(PixelConversion, BlendModesAgainstHandValues) {
  for (const MixCase& c : kMixCases) expectNear(PixelMixF(&c.a, &c.b, c.mode), c.want, c.what);
}

// Both alphas are 0, so the formula's divisor, the combined alpha, would be 0. Instead, the upper
// pixel comes back bit for bit, NaN and -2 included.
TEST(PixelConversion, TwoTransparentPixelsGiveTheUpperOneUnchanged) {
  const PF_PixelFloat a{0.0f, 0.3f, kNaN, -2.0f}, b{0.0f, 1.0f, 1.0f, 1.0f};
  for (int mode = 1; mode <= 4; ++mode) EXPECT_EQ(PixelMixF(&a, &b, mode), a) << mode;
}

TEST(PixelConversion, EightAndSixteenBitBlendsGoThroughFloat) {
  const PF_Pixel r8{255, 200, 0, 10};
  // With add, red 200 + 200 clips to 255, while blue 10 + 10 = 20.
  EXPECT_EQ(PixelMix8(&r8, &r8, 2), (PF_Pixel{255, 255, 0, 20}));
  // Multiply of 128 and 51: (128/255)(51/255) = 0.10039 -> 25.6 -> 25.
  const PF_Pixel a8{255, 128, 255, 0}, b8{255, 51, 0, 255};
  EXPECT_EQ(PixelMix8(&a8, &b8, 4), (PF_Pixel{255, 25, 0, 0}));
  // With multiply, red 0.5 × 0.5 gives 8192, green 1 × 0.25 gives 8192 and blue 0 × 1 gives 0. In
  // normal mode an opaque upper pixel returns itself, and an upper pixel of alpha 0 returns the
  // lower one.
  const PF_Pixel16 a16{32768, 16384, 32768, 0}, b16{32768, 16384, 8192, 32768};
  EXPECT_EQ(PixelMix16(&a16, &b16, 4), (PF_Pixel16{32768, 8192, 8192, 0}));
  EXPECT_EQ(PixelMix16(&a16, &b16, 1), a16);
  const PF_Pixel16 none{0, 1000, 2000, 3000};
  EXPECT_EQ(PixelMix16(&none, &b16, 2), b16);
}

// The host's iterate suites call a kernel once per pixel of the source; this loop stands in for them.
template <class Pixel>
void iterate(PF_EffectWorld& src, PF_Err (*kernel)(void*, A_long, A_long, Pixel*, Pixel*), PF_EffectWorld* refcon) {
  // Each kernel gets the same pointer as input and output pixel and the destination world as
  // refcon. It must return 0 and leave the source pixel untouched.
  for (A_long y = 0; y < src.height; ++y)
    for (A_long x = 0; x < src.width; ++x) {
      // Rows are addressed through rowbytes, because a row may be longer than width pixels.
      Pixel* p = reinterpret_cast<Pixel*>(reinterpret_cast<char*>(src.data) + y * src.rowbytes) + x;
      const Pixel before = *p;
      EXPECT_EQ(kernel(refcon, x, y, p, p), 0);
      EXPECT_EQ(std::memcmp(p, &before, sizeof before), 0) << "the kernel leaves its pixels alone";
    }
}

class CopyKernels : public ::testing::Test {
 protected:
  // Every byte of the destination, padding included.
  std::vector<unsigned char> bytes(const PF_EffectWorld& w) {
    // The bytes run up to rowbytes × height, so a write into the row padding would also show.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(w.data);
    return std::vector<unsigned char>(b, b + w.rowbytes * w.height);
  }
  tsyhost::Worlds worlds;
};

// Each destination pixel must equal PixelFTo8 of the source value read back at the source's depth.
// This ties both kernels to the same clipping and truncation as the plain conversion.
TEST_F(CopyKernels, FloatAndSixteenBitSourcesLandInTheEightBitWorld) {
  const tsyhost::Pixel values[2][3] = {{{1, 0, 0.5f, 1}, {0.999f, 1, 1, 1}, {0, 0.2f, 0.4f, 0.6f}},
                                       {{1, 0.25f, 0.75f, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 0, 0}}};
  for (tsyhost::Depth depth : {tsyhost::Depth::Float32, tsyhost::Depth::Bits16}) {
    PF_EffectWorld* src = worlds.create(3, 2, depth);
    PF_EffectWorld* dst = worlds.create(3, 2, tsyhost::Depth::Bits8);
    for (A_long y = 0; y < 2; ++y)
      for (A_long x = 0; x < 3; ++x) tsyhost::Worlds::set(*src, depth, x, y, values[y][x]);
    if (depth == tsyhost::Depth::Float32)
      iterate<PF_PixelFloat>(*src, CopyFTo8Kernel, dst);
    else
      iterate<PF_Pixel16>(*src, Copy16To8Kernel, dst);
    for (A_long y = 0; y < 2; ++y)
      for (A_long x = 0; x < 3; ++x) {
        const tsyhost::Pixel s = tsyhost::Worlds::get(*src, depth, x, y);
        const PF_Pixel want = PixelFTo8(std::data({PF_PixelFloat{s.a, s.r, s.g, s.b}}));
        const PF_Pixel got = reinterpret_cast<PF_Pixel*>(reinterpret_cast<char*>(dst->data) + y * dst->rowbytes)[x];
        EXPECT_EQ(got, want) << x << "," << y;
      }
  }
}

TEST_F(CopyKernels, PositionsOutsideTheWorldWriteNothing) {
  PF_EffectWorld* dst = worlds.create(3, 2, tsyhost::Depth::Bits8);
  const std::vector<unsigned char> before = bytes(*dst);
  PF_PixelFloat f{1, 1, 1, 1};
  PF_Pixel16 s{32768, 32768, 32768, 32768};
  // Each position lies just outside the world: below zero, at x equal to the width of 3 or y equal
  // to the height of 2, or far past both.
  const A_long outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}, {1000000, 5}};
  for (const auto& xy : outside) {
    EXPECT_EQ(CopyFTo8Kernel(dst, xy[0], xy[1], &f, &f), 0);
    EXPECT_EQ(Copy16To8Kernel(dst, xy[0], xy[1], &s, &s), 0);
  }
  // A null refcon, meaning no destination world, also returns 0 without writing.
  EXPECT_EQ(CopyFTo8Kernel(nullptr, 0, 0, &f, &f), 0);
  EXPECT_EQ(bytes(*dst), before);
  // (2, 1) is the last pixel inside the 3 x 2 world; the change it makes shows the byte comparison
  // above would have caught any write.
  EXPECT_EQ(Copy16To8Kernel(dst, 2, 1, &s, &s), 0);
  EXPECT_NE(bytes(*dst), before);
}

}  // namespace
