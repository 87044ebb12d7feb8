/*
 * Checks the scene records' plain arithmetic with no host: reading position and axes from a
 * layer's matrix rows, stretching a matrix for pixel aspect, projecting camera space onto
 * composition pixels, and moving world points, vectors and matrices into a camera's frame. The
 * CalcRef cases put a light at the origin with its axis in row 2 and compare its intensity and
 * reflected direction with hand-computed numbers for each light kind.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "SceneRecords.h"

namespace {

A_Matrix4 identity() {
  A_Matrix4 m{};
  for (int i = 0; i < 4; ++i) m.mat[i][i] = 1;
  return m;
}

void expectVector(const PF_FloatVector& v, double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

// Entry (i, j) holds 10 * i + j, so each result names the row it came from: position is row 3,
// direction(1) is row 1, and rotation keeps the same indexing.
TEST(SceneRecords, LayerReadsPositionAxesAndRotationFromTheRows) {
  Layer l;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) l.matrix.mat[i][j] = 10 * i + j;
  expectVector(l.position(), 30, 31, 32, 0);
  expectVector(l.direction(1), 10, 11, 12, 0);
  const PF_FloatMatrix r = l.rotation();
  EXPECT_EQ(r.mat[2][0], 20);
  EXPECT_EQ(r.mat[0][2], 2);
}

// Column 0 is scaled by the ratio and the x translation stretched about width / 2: 50 + 2 * (60 -
// 50) = 70, and 0.5 in row 1 becomes 1.
TEST(SceneRecords, PixelAspectStretchesXAboutTheHorizontalCentre) {
  A_Matrix4 m = identity();
  m.mat[3][0] = 60;
  m.mat[3][1] = 7;
  m.mat[1][0] = 0.5;
  const A_Matrix4 before = m;
  ModifyAspectedCoordinate(A_Ratio{1, 1}, 100, &m);
  EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
  ModifyAspectedCoordinate(A_Ratio{2, 1}, 100, &m);
  EXPECT_EQ(m.mat[3][0], 70);
  EXPECT_EQ(m.mat[0][0], 2);
  EXPECT_EQ(m.mat[1][0], 1);
  EXPECT_EQ(m.mat[3][1], 7) << "y is left alone";
  EXPECT_EQ(m.mat[0][1], 0);
}

// Perspective with the zoom as focal length about the centre: x = 100 + 1 * 100 / 4 = 125, y = 50
// + 2 * 100 / 4 = 100. A point at depth 0 comes back as (0, 0).
TEST(SceneRecords, CameraSpaceProjectsOntoCompositionPixels) {
  const Composition comp{200, 100, 0, A_Ratio{1, 1}};
  Camera cam{};
  cam.zoom = 100;
  double x = -1, y = -1;
  PF_FloatVector p{1, 2, 4};
  EXPECT_EQ(CameraToCompXY(&comp, &cam, &p, &x, &y), 0);
  EXPECT_EQ(x, 125);
  EXPECT_EQ(y, 100);
  p = PF_FloatVector{5, 5, 0};
  CameraToCompXY(&comp, &cam, &p, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(SceneRecords, WorldToCameraTurnsAndMovesIntoTheCamerasFrame) {
  // A camera at (10, 20, 30) looking along world +x: its x axis is world -z, its y axis world y.
  Camera cam{};
  cam.layer.matrix = identity();
  const double rows[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) cam.layer.matrix.mat[i][j] = rows[i][j];
  cam.layer.matrix.mat[3][0] = 10;
  cam.layer.matrix.mat[3][1] = 20;
  cam.layer.matrix.mat[3][2] = 30;
  const PF_FloatVector ahead{11, 20, 30}, right{10, 20, 29}, up{0, 0, 1};
  // The point vector is taken relative to the camera's position, while the vector form ignores
  // position: (0, 0, 1) dotted with the x axis (0, 0, -1) gives -1.
  expectVector(WorldToCamera(&cam, &ahead), 0, 0, 1);
  expectVector(WorldToCamera(&cam, &right), 1, 0, 0);
  expectVector(WorldToCameraVec(&cam, &up), -1, 0, 0);

  // A scale on the camera's x axis is undone as well.
  cam.layer.matrix.mat[0][2] = -2;
  // The camera's own rotation, turned into its frame, must come out as identity even with its x
  // row of length 2.
  const PF_FloatMatrix r = cam.layer.rotation();
  const PF_FloatMatrix m = WorldToCameraMat(&cam, &r);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.mat[i][j], i == j ? 1 : 0, 1e-12) << i << "," << j;
}

// Lights at the origin shining along +z unless a case says otherwise; hand-computed results.
struct LightCase {
  const char* name;
  A_long type;
  double intensity, coneAngle, coneFeather;
  PF_FloatVector axis, p, n;
  int falloff;
  double unit;
  double expectIntensity;
  PF_FloatVector expectReflection;
};

class CalcRefCases : public ::testing::TestWithParam<LightCase> {};

// Intensity is the light's strength over 100 times the dot of the unit direction to the point with
// the normal, divided by (distance / unit) squared when falloff is on. For example, point aslant
// gives 0.5 * -0.8 / 25 = -0.016. The reflection is the direction mirrored in the normal, (0.6, 0,
// 0.8) becoming (0.6, 0, -0.8).
TEST_P(CalcRefCases, IntensityAndReflection) {
  const LightCase& c = GetParam();
  Light light{};
  light.layer.matrix = identity();
  light.layer.matrix.mat[2][0] = c.axis.x;
  light.layer.matrix.mat[2][1] = c.axis.y;
  light.layer.matrix.mat[2][2] = c.axis.z;
  light.lightType = c.type;
  light.intensity = c.intensity;
  light.coneAngle = c.coneAngle;
  light.coneFeather = c.coneFeather;
  double intensity = 99;
  PF_FloatVector reflection{9, 9, 9};
  EXPECT_EQ(CalcRef(&light, &c.p, &c.n, c.falloff, c.unit, &intensity, &reflection), 0);
  EXPECT_NEAR(intensity, c.expectIntensity, 1e-12);
  expectVector(reflection, c.expectReflection.x, c.expectReflection.y, c.expectReflection.z);
}

// The point lies along (kS, 0, kC) with the normal pointing straight back, so the dot is -1 and
// the cone alone sets the -0.5.
const double kC = 0.75, kS = std::sqrt(1 - kC * kC);  // a point 0.75 of the way into a 120-degree cone's feather

INSTANTIATE_TEST_SUITE_P(
    Lights, CalcRefCases,
    ::testing::Values(
        LightCase{"ambient", 3, 80, 0, 0, {0, 0, 1}, {3, 0, 4}, {0, 0, -1}, 1, 1, 0.8, {0, 0, 0}},
        // The axis as stored, length 2, is the direction.
        LightCase{"parallel", 0, 100, 0, 0, {0, 0, 2}, {3, 0, 4}, {0, 0, -1}, 1, 1, -2, {0, 0, -2}},
        LightCase{"point head on", 2, 100, 0, 0, {0, 0, 1}, {0, 0, 10}, {0, 0, -1}, 0, 1, -1, {0, 0, -1}},
        LightCase{"point falloff", 2, 100, 0, 0, {0, 0, 1}, {0, 0, 10}, {0, 0, -1}, 1, 2, -0.04, {0, 0, -1}},
        LightCase{"point aslant", 2, 50, 0, 0, {0, 0, 1}, {3, 0, 4}, {0, 0, -1}, 1, 1, -0.016, {0.6, 0, -0.8}},
        LightCase{"spot inside, no feather", 1, 100, 90, 0, {0, 0, 1}, {0, 0, 10}, {0, 0, -1}, 0, 1, -1, {0, 0, -1}},
        LightCase{"spot outside, no feather", 1, 100, 90, 0, {0, 0, 1}, {10, 0, 1}, {-1, 0, 0}, 0, 1, 0,
                  {-10 / std::sqrt(101.0), 0, 1 / std::sqrt(101.0)}},
        LightCase{"spot in the feather", 1, 100, 120, 100, {0, 0, 1}, {10 * kS, 0, 10 * kC}, {-kS, 0, -kC}, 0, 1,
                  -0.5, {-kS, 0, -kC}},
        LightCase{"spot falloff", 1, 100, 90, 0, {0, 0, 1}, {0, 0, 20}, {0, 0, -1}, 1, 10, -0.25, {0, 0, -1}}),
    [](const ::testing::TestParamInfo<LightCase>& info) {
      // Test names may hold only letters, digits and underscores, so every other character of the
      // case name becomes an underscore.
      std::string s;
      for (const char* c = info.param.name; *c; ++c) s += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return s;
    });

}  // namespace
