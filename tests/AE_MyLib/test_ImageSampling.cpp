#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "ImageSampling.h"
#include "Worlds.h"

namespace {

using tsyhost::Depth;
using tsyhost::Pixel;
using tsyhost::Worlds;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 3 x 2 world with padded rows; channels in 0..1, alpha first. Every value is a multiple of 1/5 so that each
// depth holds it (8 bits to within half a step).
const Pixel kPixels[2][3] = {{{1.0f, 0.2f, 0.4f, 0.0f}, {1.0f, 0.6f, 0.0f, 1.0f}, {0.4f, 1.0f, 1.0f, 0.2f}},
                             {{0.6f, 0.0f, 0.8f, 0.4f}, {1.0f, 0.4f, 0.2f, 0.6f}, {0.2f, 0.8f, 0.6f, 0.8f}}};

Pixel P(int x, int y) { return kPixels[y][x]; }
Pixel scaled(double w, Pixel p) { return {float(w * p.a), float(w * p.r), float(w * p.g), float(w * p.b)}; }
Pixel sum(Pixel p, Pixel q) { return {p.a + q.a, p.r + q.r, p.g + q.g, p.b + q.b}; }
Pixel alphaTimes(Pixel p, double w) { return {float(p.a * w), p.r, p.g, p.b}; }
const Pixel kZero{0, 0, 0, 0};

struct DepthCase {
  Depth depth;
  float tolerance;  // a step of the depth, the 8-bit conversion truncating after float arithmetic
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << int(c.depth) << " bits"; }

class ImageSampling : public testing::TestWithParam<DepthCase> {
 protected:
  void SetUp() override {
    world = worlds.create(3, 2, GetParam().depth, 2);  // rows of 5 pixels
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) Worlds::set(*world, GetParam().depth, x, y, P(x, y));
  }

  // The sample as floats in 0..1 through the world's pixel type.
  template <class T>
  Pixel sampleAs(bool bilinear, PF_LayerDef* w, double x, double y) {
    T out;
    std::memset(&out, 0x5A, sizeof out);
    EXPECT_EQ(bilinear ? Bilinear<T>(w, x, y, &out) : NearestNeighbor<T>(w, x, y, &out), 0);
    PF_LayerDef one{};
    one.data = reinterpret_cast<PF_PixelPtr>(&out);
    one.width = one.height = 1;
    one.rowbytes = sizeof out;
    return Worlds::get(one, GetParam().depth, 0, 0);
  }
  Pixel sample(bool bilinear, PF_LayerDef* w, double x, double y) {
    switch (GetParam().depth) {
      case Depth::Bits8:
        return sampleAs<PF_Pixel>(bilinear, w, x, y);
      case Depth::Bits16:
        return sampleAs<PF_Pixel16>(bilinear, w, x, y);
      default:
        return sampleAs<PF_PixelFloat>(bilinear, w, x, y);
    }
  }
  void expectPixel(const Pixel& got, const Pixel& want, const std::string& where) {
    const float t = GetParam().tolerance;
    EXPECT_NEAR(got.a, want.a, t) << where;
    EXPECT_NEAR(got.r, want.r, t) << where;
    EXPECT_NEAR(got.g, want.g, t) << where;
    EXPECT_NEAR(got.b, want.b, t) << where;
  }

  Worlds worlds;
  PF_EffectWorld* world = nullptr;
};

TEST_P(ImageSampling, NearestNeighborTakesThePixelUnderThePositionAndZeroOutside) {
  const struct {
    double x, y;
    Pixel want;
  } cases[] = {
      {0, 0, P(0, 0)},  {1.7, 0.2, P(1, 0)}, {2.99, 1.99, P(2, 1)}, {0.5, 1.0, P(0, 1)},
      {3, 0, kZero},    {-0.5, 0, kZero},    {0, -0.01, kZero},     {0, 2, kZero},
      {kNaN, 0, kZero}, {0, kNaN, kZero},    {1e300, 0, kZero},     {-1e300, -1e300, kZero},
  };
  for (const auto& c : cases)
    expectPixel(sample(false, world, c.x, c.y), c.want, "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
}

TEST_P(ImageSampling, BilinearInsideAtTheEdgesAndBeyond) {
  const struct {
    double x, y;
    Pixel want;
  } cases[] = {
      // Whole positions are the pixels themselves.
      {1, 0, P(1, 0)},
      {2, 1, alphaTimes(P(2, 1), 1)},
      // Inside: the four neighbours by their areas.
      {0.25, 0.5,
       sum(sum(scaled(0.375, P(0, 0)), scaled(0.375, P(0, 1))), sum(scaled(0.125, P(1, 0)), scaled(0.125, P(1, 1))))},
      {1.5, 0, sum(scaled(0.5, P(1, 0)), scaled(0.5, P(2, 0)))},
      // Left and right of the image: the column's own blend, alpha fading with the distance out.
      {-0.25, 0.5, alphaTimes(sum(scaled(0.5, P(0, 0)), scaled(0.5, P(0, 1))), 0.75)},
      {2.5, 0, alphaTimes(P(2, 0), 0.5)},
      {2.75, 0.25, alphaTimes(sum(scaled(0.75, P(2, 0)), scaled(0.25, P(2, 1))), 0.25)},
      // Above and below.
      {1.5, -0.5, alphaTimes(sum(scaled(0.5, P(1, 0)), scaled(0.5, P(2, 0))), 0.5)},
      {0.25, 1.25, alphaTimes(sum(scaled(0.75, P(0, 1)), scaled(0.25, P(1, 1))), 0.75)},
      // The four corners keep the corner pixel's colour.
      {-0.5, -0.25, alphaTimes(P(0, 0), 0.5 * 0.75)},
      {-0.75, 1.5, alphaTimes(P(0, 1), 0.25 * 0.5)},
      {2.25, -0.5, alphaTimes(P(2, 0), 0.75 * 0.5)},
      {2.5, 1.75, alphaTimes(P(2, 1), 0.5 * 0.25)},
      // Exactly a pixel out the colour stays and alpha is gone; further out, and at no number, all is zero.
      {-1, 0, alphaTimes(P(0, 0), 0)},
      {-2, 0, kZero},
      {3, 0.5, kZero},
      {1, 2, kZero},
      {1, -1.5, kZero},
      {kNaN, 0.5, kZero},
      {0.5, kNaN, kZero},
      {1e300, 0, kZero},
      {-1e300, 0, kZero},
  };
  for (const auto& c : cases)
    expectPixel(sample(true, world, c.x, c.y), c.want, "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
}

TEST_P(ImageSampling, SinglePixelWorldFadesOnEverySide) {
  PF_EffectWorld* one = worlds.create(1, 1, GetParam().depth);
  const Pixel p{0.8f, 0.2f, 0.4f, 0.6f};
  Worlds::set(*one, GetParam().depth, 0, 0, p);
  expectPixel(sample(true, one, 0.25, 0.25), alphaTimes(p, 0.75 * 0.75), "(0.25, 0.25)");
  expectPixel(sample(true, one, -0.5, 0), alphaTimes(p, 0.5), "(-0.5, 0)");
  expectPixel(sample(true, one, 0, 0), p, "(0, 0)");
  expectPixel(sample(false, one, 0.9, 0.9), p, "nearest (0.9, 0.9)");
}

// Worlds whose pixels cannot be read sample as zeros instead of reading outside their buffer.
TEST_P(ImageSampling, UnreadableWorldsSampleAsZero) {
  PF_LayerDef noPixels = *world;
  noPixels.data = nullptr;
  PF_LayerDef empty = *world;
  empty.width = 0;
  PF_LayerDef shortRows = *world;
  shortRows.rowbytes = 2 * (world->rowbytes / 5);  // rows of 2 pixels for a width of 3
  for (PF_LayerDef* w : {&noPixels, &empty, &shortRows, static_cast<PF_LayerDef*>(nullptr)})
    for (bool bilinear : {false, true}) expectPixel(sample(bilinear, w, 0.5, 0.5), kZero, "unreadable");
}

INSTANTIATE_TEST_SUITE_P(, ImageSampling,
                         testing::Values(DepthCase{Depth::Bits8, 1.0f / 255 + 1e-6f},
                                         DepthCase{Depth::Bits16, 1.0f / 32768 + 1e-6f},
                                         DepthCase{Depth::Float32, 1e-6f}),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                           return "Bits" + std::to_string(int(info.param.depth));
                         });

}  // namespace
