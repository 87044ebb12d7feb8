#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "Mipmap.h"
#include "PF_WorldSuite.h"

namespace {

using tsyhost::Depth;
using tsyhost::Pixel;
using tsyhost::Worlds;

// Mipmaps of worlds the host made, built and sampled within one command; the fixture's teardown checks that every
// level world and handle went back to the host.
class MipmapTest : public HostFixture {
 protected:
  PF_EffectWorld* source(A_long width, A_long height) { return host.worlds().create(width, height, Depth::Bits8); }
  static PF_Pixel const& pixel(PF_LayerDef const* w, A_long x, A_long y) {
    return reinterpret_cast<PF_Pixel const*>(reinterpret_cast<char const*>(w->data) + y * w->rowbytes)[x];
  }
  tsyhost::Project& project = host.project();
};

TEST_F(MipmapTest, LevelsHalveDownToOnePixelInTheSmallerDimension) {
  const struct {
    A_long width, height;
    int levels;
  } cases[] = {{640, 480, 9}, {7, 5, 3}, {5, 8, 3}, {1, 100, 1}, {1, 1, 1}, {0, 10, 0}};
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
    PF_EffectWorld* src = c.width ? source(c.width, c.height) : nullptr;
    PF_EffectWorld empty{};
    empty.height = c.height;
    const int madeBefore = project.calls("new_world");
    {
      Mipmap mipmap(&in_data, src ? src : &empty);
      ASSERT_EQ(mipmap.GetLevel(), c.levels) << name;
      for (int i = 0; i < c.levels; ++i) {
        ASSERT_NE(mipmap.WorldLevel(i), nullptr) << name << " level " << i;
        EXPECT_EQ(mipmap.WorldLevel(i)->width, c.width >> i) << name << " level " << i;
        EXPECT_EQ(mipmap.WorldLevel(i)->height, c.height >> i) << name << " level " << i;
      }
      EXPECT_EQ(mipmap.WorldLevel(-1), nullptr);
      EXPECT_EQ(mipmap.WorldLevel(c.levels), nullptr);
      EXPECT_EQ(project.calls("new_world") - madeBefore, c.levels) << name;
    }
    EXPECT_EQ(host.worlds().ledgerReport(), "") << name;
  }
  Mipmap none(&in_data, nullptr);
  EXPECT_EQ(none.GetLevel(), 0);
  EXPECT_EQ(none.Trilinear(0.5, 0.5, 1.0).alpha, 0);
  EXPECT_EQ(none.Trilinear(0.5, 0.5, 0, 0.5).alpha, 0);
}

// Odd and non-square sources whose red tells their pixels apart: red = 7 x + 30 y (x, y its pixel), alpha full.
class MipmapOfOddSizes : public MipmapTest {
 protected:
  PF_EffectWorld* numbered(A_long width, A_long height) {
    PF_EffectWorld* src = source(width, height);
    for (A_long y = 0; y < height; ++y)
      for (A_long x = 0; x < width; ++x) Worlds::set(*src, Depth::Bits8, x, y, Pixel{1, redOf(x, y) / 255.0f, 0, 1});
    return src;
  }
  static int redOf(A_long x, A_long y) { return 7 * x + 30 * y; }
};

TEST_F(MipmapOfOddSizes, EveryLevelPixelIsTheSourcePixelUnderItsCentre) {
  // Level pixel (x, y) holds source pixel (cols[x], rows[y]): the one under the centre of the level pixel, the
  // source column (2 x + 1) * width / (2 * level width) rounded down, and likewise for rows.
  const struct {
    A_long width, height;
    int level;
    std::vector<A_long> cols, rows;
  } cases[] = {
      {7, 5, 1, {1, 3, 5}, {1, 3}},       {7, 5, 2, {3}, {2}},
      {5, 8, 1, {1, 3}, {1, 3, 5, 7}},    {5, 8, 2, {2}, {2, 6}},
      {3, 3, 1, {1}, {1}},                {9, 2, 1, {1, 3, 5, 7}, {1}},
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " level " +
                             std::to_string(c.level);
    Mipmap mipmap(&in_data, numbered(c.width, c.height));
    PF_LayerDef const* level = mipmap.WorldLevel(c.level);
    ASSERT_NE(level, nullptr) << name;
    ASSERT_EQ(level->width, A_long(c.cols.size())) << name;
    ASSERT_EQ(level->height, A_long(c.rows.size())) << name;
    for (A_long y = 0; y < level->height; ++y)
      for (A_long x = 0; x < level->width; ++x) {
        EXPECT_EQ(pixel(level, x, y).red, redOf(c.cols[x], c.rows[y])) << name << " (" << x << ", " << y << ")";
        EXPECT_EQ(pixel(level, x, y).alpha, 255) << name << " (" << x << ", " << y << ")";
      }
    PF_LayerDef const* full = mipmap.WorldLevel(0);
    for (A_long y = 0; y < c.height; ++y)
      for (A_long x = 0; x < c.width; ++x) EXPECT_EQ(pixel(full, x, y).red, redOf(x, y)) << name << " level 0";
  }
}

TEST_F(MipmapOfOddSizes, SamplesOfEachLevelAtItsOwnSize) {
  // 7 x 5 gives levels of 7 x 5, 3 x 2 (source columns 1, 3, 5, rows 1, 3) and 1 x 1 (source pixel (3, 2)).
  Mipmap mipmap(&in_data, numbered(7, 5));
  ASSERT_EQ(mipmap.GetLevel(), 3);
  // The image's centre: level 0 at (3.5, 2.5) blends reds 81, 88, 111, 118 equally; level 1 at (1.5, 1), its
  // bottom row, blends 111 and 125; level 2 at (0.5, 0.5) is its one pixel, red 81, a quarter of it inside.
  const struct {
    int level;
    double t;
    int red, alpha;
  } byLevel[] = {{0, 0.0, 99, 255},  {1, 0.0, 118, 255}, {0, 0.5, 108, 255},
                 {1, 0.5, 99, 159},  {2, 0.0, 81, 63},   {1, 1.0, 81, 63}};
  for (const auto& c : byLevel) {
    const PF_Pixel p = mipmap.Trilinear(0.5, 0.5, c.level, c.t);
    EXPECT_NEAR(p.red, c.red, 1) << "level " << c.level << " t " << c.t;
    EXPECT_NEAR(p.alpha, c.alpha, 1) << "level " << c.level << " t " << c.t;
  }
  EXPECT_NEAR(mipmap.Bilinear(0.5, 0.5, 1).red, 118, 1);
  EXPECT_NEAR(mipmap.Bilinear(0.5, 0.5, 2).alpha, 63, 1);
  // A scale of 2 is level 1 alone, 2 sqrt 2 halfway to level 2.
  EXPECT_NEAR(mipmap.Trilinear(0.5, 0.5, 2.0).red, 118, 1);
  EXPECT_NEAR(mipmap.Trilinear(0.5, 0.5, 2 * std::sqrt(2.0)).red, 99, 1);
  EXPECT_NEAR(mipmap.Trilinear(0.5, 0.5, 2 * std::sqrt(2.0)).alpha, 159, 1);
  // Positions are fractions of each level's own width and height: (1, 1) is a corner pixel past every level, so
  // alpha is gone whatever the level's size.
  for (int level = 0; level < 3; ++level) EXPECT_EQ(mipmap.Bilinear(1.0, 1.0, level).alpha, 0) << level;
  // 5 x 8 at a quarter down its height: level 1 (2 x 4) at (1, 1), its right column, is source pixel (3, 3).
  Mipmap tall(&in_data, numbered(5, 8));
  EXPECT_NEAR(tall.Bilinear(0.5, 0.25, 1).red, redOf(3, 3), 1);
  EXPECT_NEAR(tall.Bilinear(0.5, 0.25, 1).alpha, 255, 1);
}

// A 4 x 4 source whose red tells its pixels apart: red = 10 x + 40 y (x, y its pixel), alpha full.
class MipmapOf4x4 : public MipmapTest {
 protected:
  void SetUp() override {
    MipmapTest::SetUp();
    src = source(4, 4);
    for (A_long y = 0; y < 4; ++y)
      for (A_long x = 0; x < 4; ++x) Worlds::set(*src, Depth::Bits8, x, y, Pixel{1, redOf(x, y) / 255.0f, 0, 1});
  }
  static int redOf(A_long x, A_long y) { return 10 * x + 40 * y; }

  PF_EffectWorld* src = nullptr;
};

TEST_F(MipmapOf4x4, EveryLevelIsScaledFromTheSourceByTheHost) {
  Mipmap mipmap(&in_data, src);
  ASSERT_EQ(mipmap.GetLevel(), 3);
  // The host's scaling takes the source pixel under each level pixel's centre.
  const struct {
    int level;
    A_long x, y, fromX, fromY;
  } cases[] = {{0, 3, 2, 3, 2}, {1, 0, 0, 1, 1}, {1, 1, 0, 3, 1}, {1, 0, 1, 1, 3}, {1, 1, 1, 3, 3}, {2, 0, 0, 2, 2}};
  for (const auto& c : cases) {
    const PF_Pixel& p = pixel(mipmap.WorldLevel(c.level), c.x, c.y);
    EXPECT_EQ(p.red, redOf(c.fromX, c.fromY)) << "level " << c.level << " (" << c.x << ", " << c.y << ")";
    EXPECT_EQ(p.alpha, 255);
  }
}

TEST_F(MipmapOf4x4, BilinearSamplesOneLevelAtFractionsOfTheImage) {
  Mipmap mipmap(&in_data, src);
  // Level 0 at (0.375, 0.125) of the image is pixel position (1.5, 0.5): reds 10, 20, 50, 60 in equal parts.
  EXPECT_NEAR(mipmap.Bilinear(0.375, 0.125, 0).red, 35, 1);
  EXPECT_EQ(mipmap.Bilinear(0.375, 0.125, 0).alpha, 255);
  // Level 1 (reds 50, 70 over 130, 150) at its pixel (1, 1).
  EXPECT_NEAR(mipmap.Bilinear(0.5, 0.5, 1).red, 150, 1);
  // Half a pixel past the right edge of level 2 (its one pixel, red 100): the colour, alpha halved.
  EXPECT_NEAR(mipmap.Bilinear(0.5, 0.0, 2).red, 100, 1);
  EXPECT_NEAR(mipmap.Bilinear(0.5, 0.0, 2).alpha, 127, 1);
  for (int outside : {-1, 3, 100}) {
    const PF_Pixel p = mipmap.Bilinear(0.5, 0.5, outside);
    EXPECT_EQ(p.alpha + p.red + p.green + p.blue, 0) << outside;
  }
}

TEST_F(MipmapOf4x4, TrilinearBlendsALevelWithTheNext) {
  Mipmap mipmap(&in_data, src);
  // At (0, 0) level 0 is red 0, level 1 red 50 (source (1, 1)) and level 2 red 100 (source (2, 2)).
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    int level;
    double t;
    int red;
  } byLevel[] = {{0, 0.0, 0}, {0, 0.5, 25},  {0, 1.0, 50}, {0, 2.0, 50},  {0, -1.0, 0},
                 {0, nan, 0}, {1, 0.25, 62}, {-3, 0.7, 0}, {2, 0.5, 100}, {7, 0.5, 100}};
  for (const auto& c : byLevel)
    EXPECT_NEAR(mipmap.Trilinear(0, 0, c.level, c.t).red, c.red, 1) << "level " << c.level << " t " << c.t;
  const struct {
    double scale;
    int red;
  } byScale[] = {{1, 0},  {2, 50}, {2 * std::sqrt(2.0), 75}, {4, 100}, {1000, 100}, {inf, 100}, {0.5, 0}, {0, 0},
                 {-4, 0}, {nan, 0}};
  for (const auto& c : byScale) EXPECT_NEAR(mipmap.Trilinear(0, 0, c.scale).red, c.red, 1) << "scale " << c.scale;
  EXPECT_EQ(mipmap.Trilinear(0, 0, 4.0).alpha, 255);
  // Below level 0 is level 0 alone, t ignored: at (0.25, 0) its pixel (1, 0), red 10.
  EXPECT_NEAR(mipmap.Trilinear(0.25, 0, -3, 0.7).red, 10, 1);
  EXPECT_EQ(mipmap.Trilinear(0.25, 0, -3, 0.7).alpha, 255);
}

// One opaque picture at any depth: red, green and blue tell its pixels apart and take values between the 8-bit
// steps as well as on them.
class MipmapOfAnyDepth : public MipmapTest {
 protected:
  PF_EffectWorld* picture(A_long width, A_long height, Depth depth) {
    PF_EffectWorld* src = host.worlds().create(width, height, depth);
    for (A_long y = 0; y < height; ++y)
      for (A_long x = 0; x < width; ++x)
        Worlds::set(*src, depth, x, y, Pixel{1, (7 * x + 30 * y) / 255.0f, 1.0f - 0.13f * x, 0.5f + 0.1f * y});
    return src;
  }
  static const char* nameOf(Depth depth) {
    return depth == Depth::Bits8 ? "8-bit" : depth == Depth::Bits16 ? "16-bit" : "float";
  }
};

TEST_F(MipmapOfAnyDepth, DeepSourcesGiveTheLevelsOfTheSamePictureAt8Bits) {
  Mipmap eight(&in_data, picture(7, 5, Depth::Bits8));
  ASSERT_EQ(eight.GetLevel(), 3);
  for (Depth depth : {Depth::Bits16, Depth::Float32}) {
    Mipmap deep(&in_data, picture(7, 5, depth));
    ASSERT_EQ(deep.GetLevel(), eight.GetLevel()) << nameOf(depth);
    for (int i = 0; i < eight.GetLevel(); ++i) {
      PF_LayerDef const* want = eight.WorldLevel(i);
      PF_LayerDef const* got = deep.WorldLevel(i);
      ASSERT_EQ(got->width, want->width);
      ASSERT_EQ(got->height, want->height);
      for (A_long y = 0; y < want->height; ++y)
        for (A_long x = 0; x < want->width; ++x) {
          const PF_Pixel &g = pixel(got, x, y), &w = pixel(want, x, y);
          const std::string at = std::string(nameOf(depth)) + " level " + std::to_string(i) + " (" +
                                 std::to_string(x) + ", " + std::to_string(y) + ")";
          EXPECT_EQ(g.alpha, 255) << at;
          EXPECT_NEAR(g.red, w.red, 1) << at;
          EXPECT_NEAR(g.green, w.green, 1) << at;
          EXPECT_NEAR(g.blue, w.blue, 1) << at;
        }
    }
    EXPECT_NEAR(deep.Trilinear(0.5, 0.5, 2 * std::sqrt(2.0)).red, eight.Trilinear(0.5, 0.5, 2 * std::sqrt(2.0)).red,
                1)
        << nameOf(depth);
  }
}

TEST_F(MipmapOfAnyDepth, ALevelTheHostRefusesOrFailsToFillEndsTheMipmap) {
  // A 4 x 4 source has three levels. The host's copy fills every level of an 8-bit source and the smaller levels
  // of a deep one, whose level 0 its pixel iteration fills.
  const struct {
    Depth depth;
    const char* fail;
    int nth, levels;
  } cases[] = {
      {Depth::Bits8, "new_world", 2, 1},   {Depth::Bits8, "copy", 1, 0},       {Depth::Bits8, "copy", 3, 2},
      {Depth::Bits16, "new_world", 1, 0},  {Depth::Bits16, "iterate16", 1, 0}, {Depth::Bits16, "copy", 1, 1},
      {Depth::Float32, "iterateFloat", 1, 0}, {Depth::Float32, "copy", 2, 2},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(nameOf(c.depth)) + ", " + c.fail + " " + std::to_string(c.nth);
    PF_EffectWorld* src = picture(4, 4, c.depth);
    project.failCall(c.fail, PF_Err_OUT_OF_MEMORY, c.nth);
    const int calls = project.calls(c.fail);
    {
      Mipmap mipmap(&in_data, src);
      EXPECT_EQ(project.calls(c.fail) - calls, c.nth) << name << ": the failing call was made";
      ASSERT_EQ(mipmap.GetLevel(), c.levels) << name;
      EXPECT_EQ(mipmap.WorldLevel(c.levels), nullptr) << name;
      for (int i = 0; i < c.levels; ++i) EXPECT_EQ(pixel(mipmap.WorldLevel(i), 0, 0).alpha, 255) << name << " " << i;
      if (c.levels) {
        EXPECT_NEAR(mipmap.Trilinear(0.5, 0.5, 100.0).alpha, 255, 1) << name << ": the last level made";
      }
    }
    EXPECT_EQ(host.worlds().ledgerReport(), "") << name;
  }
}

TEST_F(MipmapOfAnyDepth, ASourceWhoseDepthTheHostCannotTellIsTakenFor8Bits) {
  host.suites().withhold(kPFWorldSuite, kPFWorldSuiteVersion2);
  {
    Mipmap eight(&in_data, picture(4, 4, Depth::Bits8));
    ASSERT_EQ(eight.GetLevel(), 3);
    EXPECT_EQ(pixel(eight.WorldLevel(2), 0, 0).alpha, 255);
    // The host's copy refuses a 16-bit source into an 8-bit level: no levels rather than empty ones.
    Mipmap deep(&in_data, picture(4, 4, Depth::Bits16));
    EXPECT_EQ(deep.GetLevel(), 0);
  }
  host.suites().withhold(kPFWorldSuite, kPFWorldSuiteVersion2, false);
}

TEST_F(MipmapOf4x4, NoHandleForTheLevelRecordsGivesNoLevels) {
  host.handles().failNthNew(1);
  {
    Mipmap mipmap(&in_data, src);
    EXPECT_EQ(mipmap.GetLevel(), 0);
  }
  EXPECT_EQ(host.worlds().ledgerReport(), "");
}

}  // namespace
