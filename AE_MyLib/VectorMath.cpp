/*
 * Implements the header's vector and matrix operations on doubles. Every matrix operation, on the
 * library's Matrix3x3f and Matrix4 or on the host's PF_FloatMatrix and A_Matrix4, hands its `mat`
 * array to one of the unnamed-namespace helpers, so both families share the same arithmetic and
 * rounding. Determinants come from cofactor expansion, inverses from the adjugate divided by the
 * determinant, and the rotation builders fill an identity or a full matrix directly. No function
 * keeps state between calls.
 */
#include "VectorMath.h"

#include <cmath>
#include <type_traits>

// The library's matrices keep the host's layout, so that code holding both can treat one as the other.
static_assert(sizeof(Matrix3x3f) == sizeof(PF_FloatMatrix) && std::is_standard_layout<Matrix3x3f>::value,
              "Matrix3x3f is laid out as PF_FloatMatrix");
static_assert(sizeof(Matrix4) == sizeof(A_Matrix4) && std::is_standard_layout<Matrix4>::value,
              "Matrix4 is laid out as A_Matrix4");

namespace {

typedef double Mat3[3][3];
typedef double Mat4[4][4];

// The cofactor sign (-1)^i: sign(2) is 1, sign(3) is -1.
double sign(int i) {
  return i % 2 == 0 ? 1.0 : -1.0;
}

// Rule of Sarrus, its terms in one fixed order so that every 3x3 determinant rounds alike.
double det3(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
            double m22) {
  return m00 * m11 * m22 + m01 * m12 * m20 + m02 * m10 * m21 - m20 * m11 * m02 - m01 * m10 * m22 -
         m12 * m21 * m00;
}

double det3(Mat3 const& m) {
  return det3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
}

// Index `k` of what is left of 0..n-1 once `removed` is taken out, order kept.
int skip(int k, int removed) {
  // With removed = 1, k = 0, 1, 2 give 0, 2, 3.
  return k < removed ? k : k + 1;
}

// The unsigned determinant of the 3x3 minor without that row and column.
double cofactor(Mat4 const& m, int row, int col) {
  // Keeps the rows other than `row` and the columns other than `col`: row 0, col 2 keeps rows 1 to
  // 3 and columns 0, 1, 3. Callers add the sign through sign().
  double s[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) s[r][c] = m[skip(r, row)][skip(c, col)];
  return det3(s);
}

double det4(Mat4 const& m) {
  double d = 0.0;
  // Laplace expansion along row 0, with signs +, -, +, - across the columns.
  for (int j = 0; j < 4; ++j) d += m[0][j] * sign(j) * cofactor(m, 0, j);
  return d;
}

void inverse4(Mat4 const& m, Mat4& r) {
  // The adjugate over the determinant: entry (i, j) is the cofactor at (j, i), signed by
  // (-1)^(i+j). Only an exact zero counts as singular; any other determinant, however small, is
  // divided by.
  const double d = det4(m);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i][j] = d == 0.0 ? 0.0 : sign(i + j) * cofactor(m, j, i) / d;
}

// Entry (i, k) is row i of a dotted with column k of b; r is written while a and b are still read,
// so it must be a separate array, as each caller here passes.
void product3(Mat3 const& a, Mat3 const& b, Mat3& r) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[i][k] = a[i][0] * b[0][k] + a[i][1] * b[1][k] + a[i][2] * b[2][k];
}

void product4(Mat4 const& a, Mat4 const& b, Mat4& r) {
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k)
      r[i][k] = a[i][0] * b[0][k] + a[i][1] * b[1][k] + a[i][2] * b[2][k] + a[i][3] * b[3][k];
}

PF_FloatVector column3(Mat3 const& m, PF_FloatVector const& v) {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// v taken as a row: entry j is v dotted with column j of m, the same as the transpose of m times v
// as a column.
PF_FloatVector row3(PF_FloatVector const& v, Mat3 const& m) {
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

Vector4 column4(Mat4 const& m, Vector4 const& v) {
  double r[4];
  for (int i = 0; i < 4; ++i) r[i] = m[i][0] * v.x + m[i][1] * v.y + m[i][2] * v.z + m[i][3] * v.w;
  return {r[0], r[1], r[2], r[3]};
}

Vector4 row4(Vector4 const& v, Mat4 const& m) {
  double r[4];
  for (int j = 0; j < 4; ++j) r[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j] + v.w * m[3][j];
  return {r[0], r[1], r[2], r[3]};
}

// r must differ from m, since entries of m are read after others of r are written; callers pass a
// fresh matrix.
void transpose3(Mat3 const& m, Mat3& r) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
}

// Copies the upper-left N x N entries between any types with a `mat` array; with N = 3 from a 4x4
// source, row 3 and column 3 are left behind.
template <int N, class To, class From>
To copyMatrix(From const& from) {
  To to;
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) to.mat[i][j] = from.mat[i][j];
  return to;
}

// Only row 3, columns 0 to 2, changes: a point (x, y, z, 1) taken as a row picks up row 3 once, so
// it moves by (x, y, z).
void translate(Mat4& m, double x, double y, double z) {
  m[3][0] += x;
  m[3][1] += y;
  m[3][2] += z;
}

PF_FloatMatrix identity3() {
  return PF_FloatMatrix{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
}

// A remainder that stays in 0..2 for negative numbers too, so that no axis number leads outside the matrix.
int axisIndex(int n) {
  // -1 gives (-1 + 3) % 3 = 2 and 4 gives (1 + 3) % 3 = 1.
  return (n % 3 + 3) % 3;
}

// Puts [[c, -s], [s, c]] in rows and columns a and b, the two axes after `axis`. For axis 0, a = 1
// and b = 2, so the column (0, 1, 0) becomes (0, c, s): y turns towards z.
PF_FloatMatrix axisRotation(int axis, double c, double s) {
  PF_FloatMatrix m = identity3();
  const int a = axisIndex(axis + 1), b = axisIndex(axis + 2);
  m.mat[a][a] = c;
  m.mat[a][b] = -s;
  m.mat[b][a] = s;
  m.mat[b][b] = c;
  return m;
}

}  // namespace

// ---- PF_FloatVector

double PF_FloatVector::operator*(PF_FloatVector const& v) const {
  return x * v.x + y * v.y + z * v.z;
}
double PF_FloatVector::norm2() const {
  return x * x + y * y + z * z;
}
double PF_FloatVector::norm() const {
  return std::sqrt(norm2());
}
PF_FloatVector& PF_FloatVector::normalize() {
  return *this *= 1.0 / norm();
}
PF_FloatVector& PF_FloatVector::operator*=(double d) {
  x *= d;
  y *= d;
  z *= d;
  return *this;
}
PF_FloatVector PF_FloatVector::operator+(PF_FloatVector const& v) const {
  return {x + v.x, y + v.y, z + v.z};
}
PF_FloatVector& PF_FloatVector::operator+=(PF_FloatVector const& v) {
  return *this = *this + v;
}
PF_FloatVector PF_FloatVector::operator-(PF_FloatVector const& v) const {
  return {x - v.x, y - v.y, z - v.z};
}
PF_FloatVector& PF_FloatVector::operator-=(PF_FloatVector const& v) {
  return *this = *this - v;
}
PF_FloatVector PF_FloatVector::operator-() const {
  return {-x, -y, -z};
}
PF_FloatVector::operator Vector4() const {
  return {x, y, z, 1.0};
}

// ---- Vector4

double Vector4::operator*(Vector4 const& v) const {
  return x * v.x + y * v.y + z * v.z + w * v.w;
}
double Vector4::norm2() const {
  return x * x + y * y + z * z + w * w;
}
double Vector4::norm() const {
  return std::sqrt(norm2());
}
Vector4& Vector4::normalize() {
  return *this *= 1.0 / norm();
}
Vector4& Vector4::operator*=(double d) {
  x *= d;
  y *= d;
  z *= d;
  w *= d;
  return *this;
}
Vector4 Vector4::operator+(Vector4 const& v) const {
  return {x + v.x, y + v.y, z + v.z, w + v.w};
}
Vector4& Vector4::operator+=(Vector4 const& v) {
  return *this = *this + v;
}
Vector4 Vector4::operator-(Vector4 const& v) const {
  return {x - v.x, y - v.y, z - v.z, w - v.w};
}
Vector4& Vector4::operator-=(Vector4 const& v) {
  return *this = *this - v;
}
Vector4 Vector4::operator-() const {
  return {-x, -y, -z, -w};
}
Vector4::operator PF_FloatVector() const {
  return {x, y, z};
}
Vector4 Vector4::operator*(Matrix4 const& m) const {
  return row4(*this, m.mat);
}

// ---- Matrix3x3f

Matrix3x3f& Matrix3x3f::operator=(PF_FloatMatrix const& m) {
  return *this = copyMatrix<3, Matrix3x3f>(m);
}
PF_FloatVector Matrix3x3f::operator*(PF_FloatVector const& v) const {
  return column3(mat, v);
}
Matrix3x3f Matrix3x3f::operator*(Matrix3x3f const& m) const {
  Matrix3x3f r;
  product3(mat, m.mat, r.mat);
  return r;
}
Matrix3x3f Matrix3x3f::transpose() const {
  Matrix3x3f r;
  transpose3(mat, r.mat);
  return r;
}
double Matrix3x3f::determinant() const {
  return det3(mat);
}
// Adjugate over determinant from 2x2 minors: for diag(2, 4, 5), d = 40 and entry (0, 0) takes the
// minor of rows and columns 1 and 2, 4 x 5 = 20, giving 20 / 40 = 0.5. Only an exact zero
// determinant takes the early return.
Matrix3x3f Matrix3x3f::inverse() const {
  const double d = determinant();
  if (d == 0.0) return *this;
  Matrix3x3f r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The 2x2 minor without row j and column i.
      const int r0 = skip(0, j), r1 = skip(1, j), c0 = skip(0, i), c1 = skip(1, i);
      const double minor = mat[r0][c0] * mat[r1][c1] - mat[r0][c1] * mat[r1][c0];
      r.mat[i][j] = sign(i + j) * minor / d;
    }
  return r;
}
Matrix3x3f::operator Matrix4() const {
  // Value-initialized, so row and column 3 start at zero and the result carries no translation.
  Matrix4 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.mat[i][j] = mat[i][j];
  r.mat[3][3] = 1.0;
  return r;
}

// ---- Matrix4

Matrix4& Matrix4::operator=(A_Matrix4 const& m) {
  return *this = copyMatrix<4, Matrix4>(m);
}
Vector4 Matrix4::operator*(Vector4 const& v) const {
  return column4(mat, v);
}
double Matrix4::determinant() const {
  return det4(mat);
}
Matrix4 Matrix4::inverse() const {
  Matrix4 r;
  inverse4(mat, r.mat);
  return r;
}
Matrix4::operator Matrix3x3f() const {
  return copyMatrix<3, Matrix3x3f>(*this);
}
Matrix4 Matrix4::operator+(PF_FloatVector const& v) const {
  Matrix4 r = *this;
  translate(r.mat, v.x, v.y, v.z);
  return r;
}
Matrix4::operator PF_FloatVector() const {
  return {mat[3][0], mat[3][1], mat[3][2]};
}
Matrix4::operator A_Matrix4() const {
  return copyMatrix<4, A_Matrix4>(*this);
}

// ---- Free functions

PF_FloatVector operator*(double d, PF_FloatVector const& v) {
  return {d * v.x, d * v.y, d * v.z};
}

// Right-handed: a = (1, 0, 0) and b = (0, 1, 0) give (0, 0, 1).
PF_FloatVector Cross(PF_FloatVector const* a, PF_FloatVector const* b) {
  return {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
}

PF_FloatVector operator*(PF_FloatMatrix const& m, PF_FloatVector const& v) {
  return column3(m.mat, v);
}
PF_FloatVector operator*(PF_FloatVector const& v, PF_FloatMatrix const& m) {
  return row3(v, m.mat);
}
PF_FloatMatrix operator*(PF_FloatMatrix const& a, PF_FloatMatrix const& b) {
  PF_FloatMatrix r;
  product3(a.mat, b.mat, r.mat);
  return r;
}

PF_FloatMatrix TransposeMat(PF_FloatMatrix const* m) {
  PF_FloatMatrix r;
  transpose3(m->mat, r.mat);
  return r;
}

// For diag(2, 1, 1), len2 is {4, 1, 1} and r[0][0] = 2 / 4 = 0.5, the inverse: with orthogonal
// rows, M times its transpose is diag(len2), so the transpose with column j divided by len2[j]
// undoes M.
PF_FloatMatrix InvertRotationScalingMatrix(PF_FloatMatrix const* m) {
  double len2[3];
  for (int j = 0; j < 3; ++j) {
    len2[j] = m->mat[j][0] * m->mat[j][0] + m->mat[j][1] * m->mat[j][1] + m->mat[j][2] * m->mat[j][2];
    // Each row on its own: the product of three tiny lengths can round to 0 although none of them is.
    if (len2[j] == 0.0) return *m;
  }
  PF_FloatMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.mat[i][j] = m->mat[j][i] / len2[j];
  return r;
}

A_Matrix4 operator*(A_Matrix4 const& a, A_Matrix4 const& b) {
  A_Matrix4 r;
  product4(a.mat, b.mat, r.mat);
  return r;
}
Vector4 operator*(A_Matrix4 const& m, Vector4 const& v) {
  return column4(m.mat, v);
}
Vector4 operator*(Vector4 const& v, A_Matrix4 const& m) {
  return row4(v, m.mat);
}
A_Matrix4 operator+(A_Matrix4 const& m, Vector4 const& v) {
  A_Matrix4 r = m;
  translate(r.mat, v.x, v.y, v.z);
  r.mat[3][3] += v.w;
  return r;
}
A_Matrix4 operator+(A_Matrix4 const& m, PF_FloatVector const& v) {
  A_Matrix4 r = m;
  translate(r.mat, v.x, v.y, v.z);
  return r;
}
double determinant(A_Matrix4 const* m) {
  return det4(m->mat);
}
A_Matrix4 inverse(A_Matrix4 const* m) {
  A_Matrix4 r;
  inverse4(m->mat, r.mat);
  return r;
}

PF_FloatMatrix MakeRotMat(int axis, double angle) {
  return axisRotation(axis, std::cos(angle), std::sin(angle));
}

PF_FloatMatrix MakeRotMatCosine(int axis, double c) {
  // The sine is taken as the non-negative root, which is why the angle is read in 0..pi: c = 0
  // gives s = 1, a quarter turn towards the next axis.
  return axisRotation(axis, c, std::sqrt(1.0 - c * c));
}

PF_FloatMatrix MakeRotMat(PF_FloatVector const* a, PF_FloatVector const* b) {
  // The axis is a x b, and s = |a x b| / (|a| |b|) is never negative, so the turn goes from a
  // towards b through an angle in 0..pi.
  PF_FloatVector n = Cross(a, b);
  if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0) return identity3();
  const double lengths = a->norm() * b->norm();
  const double c = (*a * *b) / lengths, s = n.norm() / lengths, t = 1.0 - c;
  n.normalize();
  const double k[3] = {n.x, n.y, n.z};
  // R = c I + t n n^T + s [n]x, [n]x being the cross-product matrix of n.
  const double cross[3][3] = {{0.0, -n.z, n.y}, {n.z, 0.0, -n.x}, {-n.y, n.x, 0.0}};
  PF_FloatMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.mat[i][j] = i == j ? c + t * k[i] * k[j] : t * k[i] * k[j] + s * cross[i][j];
  return r;
}

PF_FloatVector RCPToVector(double r, double c, double phi) {
  // q is the sine of the polar angle, taken non-negative; c = 1 gives (0, 0, r), and c = 0 with
  // phi = 0 gives (r, 0, 0).
  const double q = std::sqrt(1.0 - c * c);
  return {r * q * std::cos(phi), r * q * std::sin(phi), r * c};
}
