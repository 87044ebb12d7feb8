// Vectors and matrices: products in both vector conventions, determinants, inverses, rotations and the
// conversions to and from the host's matrix types.
#include <gtest/gtest.h>

#include <cmath>

#include "VectorMath.h"

namespace {

const double kPi = 3.14159265358979323846;

// N comes from the expected array, so one template checks any matrix type with a mat member of
// that size. The default tolerance allows rounding, and 0 demands exact values.
template <int N, class M>
void expectMatrix(const M& got, const double (&want)[N][N], double tol = 1e-12) {
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) EXPECT_NEAR(got.mat[i][j], want[i][j], tol) << "[" << i << "][" << j << "]";
}

void expectVector(const PF_FloatVector& got, double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(got.x, x, tol);
  EXPECT_NEAR(got.y, y, tol);
  EXPECT_NEAR(got.z, z, tol);
}

const double kIdentity3[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const double kIdentity4[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
const double kZero4[4][4] = {};

// Regular, not symmetric, with a hand-worked determinant (24) and inverse.
const PF_FloatMatrix kB = {{{2, -1, 0}, {1, 3, 2}, {0, 1, 4}}};
// Each entry is a cofactor of kB over the determinant 24, for example [0][0] = (3*4 - 2*1)/24 =
// 10/24 = 5/12. The determinant expands along row 0 as 2*10 + (-1)*(-4) = 24.
const double kBInverse[3][3] = {
    {5 / 12.0, 1 / 6.0, -1 / 12.0}, {-1 / 6.0, 1 / 3.0, -1 / 6.0}, {1 / 24.0, -1 / 12.0, 7 / 24.0}};
// Determinant 72.
const A_Matrix4 kA = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {2, 6, 4, 8}, {3, 1, 1, 2}}};
const double kAInverse[4][4] = {{-1 / 6.0, 1 / 18.0, -1 / 18.0, 1 / 3.0},
                                {-5 / 6.0, 5 / 18.0, 2 / 9.0, -1 / 3.0},
                                {1 / 6.0, 5 / 18.0, -5 / 18.0, -1 / 3.0},
                                {7 / 12.0, -13 / 36.0, 1 / 9.0, 1 / 3.0}};

// Both wrappers build the class types through their assignment from the host matrix, so every
// class-side test also exercises that assignment.
Matrix3x3f m3(const PF_FloatMatrix& m) {
  Matrix3x3f r;
  r = m;
  return r;
}
Matrix4 m4(const A_Matrix4& m) {
  Matrix4 r;
  r = m;
  return r;
}

// Dot product: 1*-2 + 2*0.5 + 3*4 = 11. For Vector4, v*w = 1 + 0 - 2 + 2 = 1, and the norm counts
// w: sqrt(1 + 4 + 4 + 16) = 5.
TEST(VectorMath, VectorOperations) {
  PF_FloatVector a{1, 2, 3}, b{-2, 0.5, 4};
  EXPECT_EQ(a * b, 11.0);
  EXPECT_EQ(a.norm2(), 14.0);
  EXPECT_EQ(PF_FloatVector({3, 4, 0}).norm(), 5.0);
  expectVector(a + b, -1, 2.5, 7);
  expectVector(a - b, 3, 1.5, -1);
  expectVector(-a, -1, -2, -3);
  expectVector(2.0 * a, 2, 4, 6);
  PF_FloatVector c = a;
  // c ends as b again, since a is taken back out; the chained form shows that += and -= return the
  // vector itself.
  expectVector((c += b) -= a, -2, 0.5, 4);
  expectVector(c *= 2.0, -4, 1, 8);
  expectVector(Cross(&a, &b), 2 * 4 - 3 * 0.5, 3 * -2 - 1 * 4, 1 * 0.5 - 2 * -2);
  PF_FloatVector unit{0, 3, 4};
  expectVector(unit.normalize(), 0, 0.6, 0.8);

  Vector4 v{1, 2, 2, 4}, w{1, 0, -1, 0.5};
  EXPECT_EQ(v * w, 1.0);
  EXPECT_EQ(v.norm(), 5.0);
  Vector4 u = v;
  u.normalize();
  EXPECT_DOUBLE_EQ(u.w, 0.8) << "w is normalised with the rest";
  // u = (2, 2, 1, 4.5). After -= and += it is unchanged, and *= 2 gives (4, 4, 2, 9), so (u - v).x
  // = 3 and (-u).w = -9.
  u = v + w;
  EXPECT_EQ(u.w, 4.5);
  u -= w;
  u += w;
  u *= 2;
  EXPECT_EQ((u - v).x, 3.0);
  EXPECT_EQ((-u).w, -9.0);
}

// Normalizing a zero vector divides zero by zero, leaving NaN in every component, w included.
TEST(VectorMath, NormalizingZeroGivesNaN) {
  PF_FloatVector z{0, 0, 0};
  z.normalize();
  EXPECT_TRUE(std::isnan(z.x) && std::isnan(z.y) && std::isnan(z.z));
  Vector4 z4{0, 0, 0, 0};
  z4.normalize();
  EXPECT_TRUE(std::isnan(z4.w));
}

// Widening sets w to 1, and narrowing drops w without dividing by it, so (2,4,6,2) stays (2,4,6).
TEST(VectorMath, VectorConversionsDoNotDivideByW) {
  const Vector4 v = PF_FloatVector{1, 2, 3};
  EXPECT_EQ(v.w, 1.0);
  const PF_FloatVector p = Vector4{2, 4, 6, 2};
  expectVector(p, 2, 4, 6, 0);
}

TEST(VectorMath, ThreeByThreeProductsTakeColumnAndRowVectors) {
  const PF_FloatVector v{1, 2, 3};
  // Column: (2 - 2, 1 + 6 + 6, 2 + 12); row: (2 + 2, -1 + 6 + 3, 4 + 12).
  expectVector(kB * v, 0, 13, 14);
  expectVector(m3(kB) * v, 0, 13, 14);
  expectVector(v * kB, 4, 8, 16);
  const PF_FloatMatrix c = {{{1, 0, 2}, {0, 1, 0}, {3, 0, 1}}};
  const double bc[3][3] = {{2, -1, 4}, {7, 3, 4}, {12, 1, 4}};
  // Row 0 of kB times the columns of c gives (2, -1, 2*2 + 0) = (2, -1, 4).
  expectMatrix(kB * c, bc);
  expectMatrix(m3(kB) * m3(c), bc);
  const double bt[3][3] = {{2, 1, 0}, {-1, 3, 1}, {0, 2, 4}};
  expectMatrix(TransposeMat(&kB), bt);
  expectMatrix(m3(kB).transpose(), bt);
}

// As a row vector, p picks up the translation from row 3: (1+10, 2+20, 3+30, 1). As a column
// vector it does not, and w gathers row 3 instead: 10*1 + 20*2 + 30*3 + 1*1 = 141.
TEST(VectorMath, FourByFourProductsTakeTheTranslationFromRowThree) {
  const A_Matrix4 t = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}}};
  const Vector4 p{1, 2, 3, 1};
  const Vector4 moved = p * t;
  expectVector(moved, 11, 22, 33);
  EXPECT_EQ(moved.w, 1.0);
  const Vector4 viaClass = p * m4(t);
  expectVector(viaClass, 11, 22, 33);
  const Vector4 column = t * p;
  expectVector(column, 1, 2, 3);
  EXPECT_EQ(column.w, 10 + 40 + 90 + 1.0);
  EXPECT_EQ((m4(t) * p).w, column.w);
  // A moves by t: the product A x t keeps A's rows and adds t's translation to the last one.
  const A_Matrix4 at = kA * t;
  // For example [0][0] = 1*1 + 4*10 = 41 and [3][0] = 3 + 2*10 = 23: each row's w times t's
  // translation is added to its first three entries.
  const double want[4][4] = {{41, 82, 123, 4}, {85, 166, 247, 8}, {82, 166, 244, 8}, {23, 41, 61, 2}};
  expectMatrix(at, want);
}

TEST(VectorMath, DeterminantsByHand) {
  EXPECT_DOUBLE_EQ(m3(kB).determinant(), 24.0);
  EXPECT_DOUBLE_EQ(m4(kA).determinant(), 72.0);
  EXPECT_DOUBLE_EQ(determinant(&kA), 72.0);
  // Expanding along the last column leaves 0.5 times the diagonal 2*3*4, giving 12 whatever row
  // 3's other entries are.
  const A_Matrix4 diag = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 2, 3, 0.5}}};
  EXPECT_DOUBLE_EQ(determinant(&diag), 12.0);
}

TEST(VectorMath, InversesByHandAndByProduct) {
  expectMatrix(m3(kB).inverse(), kBInverse);
  expectMatrix(m4(kA).inverse(), kAInverse);
  expectMatrix(inverse(&kA), kAInverse);
  // A translation's inverse moves back.
  const A_Matrix4 t = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}};
  const double back[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}};
  expectMatrix(inverse(&t), back);
  // std::data on an initializer list gives a pointer to its one temporary matrix, which lasts
  // until the end of the full expression.
  expectMatrix(inverse(std::data({A_Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}})),
               kIdentity4);

  // Well-conditioned matrices: a rotation and scale with a translation, and a full one.
  const PF_FloatMatrix rz = MakeRotMat(2, 0.7), rx = MakeRotMat(0, -1.1);
  // The 3x3 product widens to a Matrix4, and adding the vector puts (5, -6, 7) into its
  // translation row; the inverse is then checked from both sides.
  Matrix4 rs = m3(rz * rx);
  rs.mat[0][0] *= 3;
  rs = rs + PF_FloatVector{5, -6, 7};
  for (const A_Matrix4& m : {A_Matrix4(rs), kA}) {
    const A_Matrix4 inv = inverse(&m);
    expectMatrix(m * inv, kIdentity4);
    expectMatrix(inv * m, kIdentity4);
  }
  const Matrix3x3f b = m3(kB);
  expectMatrix(b * b.inverse(), kIdentity3);
}

// Row 1 of each matrix is twice row 0. The 3x3 inverse of a singular matrix hands the input back
// unchanged, while the 4x4 inverses give all zeros, as does the zero matrix.
TEST(VectorMath, SingularMatrices) {
  const PF_FloatMatrix s3 = {{{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}};
  expectMatrix(m3(s3).inverse(), s3.mat, 0);
  const A_Matrix4 s4 = {{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 1, 0}, {5, 1, 0, 2}}};
  EXPECT_EQ(determinant(&s4), 0.0);
  expectMatrix(m4(s4).inverse(), kZero4, 0);
  expectMatrix(inverse(&s4), kZero4, 0);
  expectMatrix(inverse(std::data({A_Matrix4{}})), kZero4, 0);
}

TEST(VectorMath, InvertingRotationAndScaleRows) {
  const PF_FloatMatrix d = {{{2, 0, 0}, {0, 4, 0}, {0, 0, 5}}};
  const double dInv[3][3] = {{0.5, 0, 0}, {0, 0.25, 0}, {0, 0, 0.2}};
  // A diagonal scale inverts exactly to the reciprocals.
  expectMatrix(InvertRotationScalingMatrix(&d), dInv, 0);
  // Rows scaled one by one stay orthogonal.
  PF_FloatMatrix rs = MakeRotMat(1, 0.4) * MakeRotMat(2, 1.3);
  // Scaling row j by j+2 keeps the rows orthogonal, with lengths 2, 3 and 4.
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 3; ++c) rs.mat[j][c] *= j + 2.0;
  expectMatrix(rs * InvertRotationScalingMatrix(&rs), kIdentity3);
  const PF_FloatMatrix zeroRow = {{{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}};
  // A zero row cannot be inverted, and the input comes back unchanged.
  expectMatrix(InvertRotationScalingMatrix(&zeroRow), zeroRow.mat, 0);
  // Rows so short that the product of their squared lengths rounds to zero, although none is zero.
  const PF_FloatMatrix tiny = {{{1e-110, 0, 0}, {0, 1e-110, 0}, {0, 0, 1e-110}}};
  // Each squared row length is 1e-220, and their product would underflow to zero in a double, yet
  // each row still inverts to 1e110.
  const PF_FloatMatrix tinyInv = InvertRotationScalingMatrix(&tiny);
  EXPECT_DOUBLE_EQ(tinyInv.mat[0][0], 1e110);
  EXPECT_DOUBLE_EQ(tinyInv.mat[2][2], 1e110);
}

// A quarter turn about z puts -1 at [0][1] and 1 at [1][0], so these matrices turn column vectors.
TEST(VectorMath, AxisRotations) {
  const PF_FloatMatrix z = MakeRotMat(2, kPi / 2);
  EXPECT_NEAR(z.mat[0][1], -1, 1e-15);
  EXPECT_NEAR(z.mat[1][0], 1, 1e-15);
  EXPECT_EQ(z.mat[2][2], 1.0);
  // Each axis turns the next towards the one after it.
  expectVector(MakeRotMat(0, kPi / 2) * PF_FloatVector{0, 1, 0}, 0, 0, 1);
  expectVector(MakeRotMat(1, kPi / 2) * PF_FloatVector{0, 0, 1}, 1, 0, 0);
  expectVector(MakeRotMat(2, kPi / 2) * PF_FloatVector{1, 0, 0}, 0, 1, 0);
  // A sixth turn moves (2,0,0) to (2cos, 2sin, 0) = (sqrt 3, 1, 0).
  expectVector(MakeRotMat(2, kPi / 6) * PF_FloatVector{2, 0, 0}, std::sqrt(3.0), 1, 0);
  expectMatrix(MakeRotMatCosine(2, std::cos(kPi / 6)), MakeRotMat(2, kPi / 6).mat);
  // The cosine form takes the angle in 0..pi.
  expectMatrix(MakeRotMatCosine(0, std::cos(-0.5)), MakeRotMat(0, 0.5).mat);
  expectMatrix(MakeRotMatCosine(0, 1.0), kIdentity3, 0);
  // A cosine above 1 has no real sine, leaving NaN off the diagonal while the cosine itself sits
  // on it.
  const PF_FloatMatrix nan = MakeRotMatCosine(0, 1.5);
  EXPECT_TRUE(std::isnan(nan.mat[1][2]) && std::isnan(nan.mat[2][1]));
  EXPECT_EQ(nan.mat[1][1], 1.5);
  EXPECT_EQ(nan.mat[2][2], 1.5);
  // Axis numbers outside 0..2 count round instead of writing outside the matrix.
  expectMatrix(MakeRotMat(-1, 0.3), MakeRotMat(2, 0.3).mat, 0);
  expectMatrix(MakeRotMat(-5, 0.3), MakeRotMat(1, 0.3).mat, 0);
  expectMatrix(MakeRotMatCosine(4, 0.2), MakeRotMatCosine(1, 0.2).mat, 0);
}

// x onto y is a quarter turn about z. Same-direction, opposite and zero targets, and a zero
// source, all give the identity. a and b are checked at the end to show that the pointed-to
// vectors are left unchanged.
TEST(VectorMath, RotationOfOneDirectionOntoAnother) {
  PF_FloatVector x{1, 0, 0}, y{0, 1, 0}, zero{0, 0, 0};
  const double quarterZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  expectMatrix(MakeRotMat(&x, &y), quarterZ);
  expectVector(MakeRotMat(&x, &y) * x, 0, 1, 0);
  PF_FloatVector a{1, 2, 3}, b{-2, 0.5, 4};
  for (const PF_FloatVector& to : {3.0 * a, -a, zero}) expectMatrix(MakeRotMat(&a, &to), kIdentity3, 0);
  expectMatrix(MakeRotMat(&zero, &a), kIdentity3, 0);

  // For a general pair, the result must send a onto b's direction with a's length and a positive
  // dot product, be orthogonal and have determinant 1.
  const PF_FloatMatrix r = MakeRotMat(&a, &b);
  const PF_FloatVector turned = r * a;
  // Along b, with a's length, and r a proper rotation.
  EXPECT_NEAR(turned.norm(), a.norm(), 1e-12);
  expectVector(Cross(&turned, &b), 0, 0, 0);
  EXPECT_GT(turned * b, 0.0);
  expectMatrix(r * TransposeMat(&r), kIdentity3);
  EXPECT_NEAR(m3(r).determinant(), 1.0, 1e-12);
  expectVector(a, 1, 2, 3, 0);
  expectVector(b, -2, 0.5, 4, 0);
}

// Takes the radius, the cosine of the angle from z and the azimuth in the x-y plane: (2, 0.5, pi)
// gives z = 2*0.5 = 1 and x = -2*sqrt(1 - 0.25) = -sqrt 3.
TEST(VectorMath, PointsFromRadiusCosineAndAzimuth) {
  expectVector(RCPToVector(2, 1, 0.7), 0, 0, 2, 0);
  expectVector(RCPToVector(1, 0, 0), 1, 0, 0, 0);
  expectVector(RCPToVector(1, 0, kPi / 2), 0, 1, 0);
  expectVector(RCPToVector(2, 0.5, kPi), -std::sqrt(3.0), 0, 1);
}

// Entries are 10*row + column, so any swap of rows and columns would show. Narrowing keeps the
// upper-left 3x3, widening adds zeros and a 1 in the corner, and the vector taken from a Matrix4
// is row 3's first three entries.
TEST(VectorMath, HostMatrixConversionsKeepElementOrder) {
  A_Matrix4 a;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) a.mat[i][j] = 10 * i + j;
  const Matrix4 m = m4(a);
  expectMatrix(A_Matrix4(m), a.mat, 0);
  const Matrix3x3f upper = m;
  const double want3[3][3] = {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}};
  expectMatrix(upper, want3, 0);
  const Matrix4 widened = upper;
  const double want4[4][4] = {{0, 1, 2, 0}, {10, 11, 12, 0}, {20, 21, 22, 0}, {0, 0, 0, 1}};
  expectMatrix(widened, want4, 0);
  expectVector(PF_FloatVector(m), 30, 31, 32, 0);
  PF_FloatMatrix f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f.mat[i][j] = 10 * i + j;
  expectMatrix(m3(f), want3, 0);
}

// A Vector4 adds all four components to row 3: (3,1,1,2) + (1,2,3,1) = (4,3,4,3). A PF_FloatVector
// adds only x, y and z, leaving w at 2.
TEST(VectorMath, AddingVectorsToTheTranslationRow) {
  const A_Matrix4 a = kA;
  const A_Matrix4 plus4 = a + Vector4{1, 2, 3, 1};
  const double want4[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {2, 6, 4, 8}, {4, 3, 4, 3}};
  expectMatrix(plus4, want4, 0);
  const double want3[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {2, 6, 4, 8}, {4, 3, 4, 2}};
  expectMatrix(a + PF_FloatVector{1, 2, 3}, want3, 0);
  expectMatrix(m4(a) + PF_FloatVector{1, 2, 3}, want3, 0);
}

}  // namespace
