// 3-D geometry in double precision: 3- and 4-component vectors, 3x3 and 4x4 row-major matrices, and the host's
// matrix types. Matrix x vector takes the vector as a column, vector x matrix as a row; a 4x4 transform carries its
// translation in row 3, as the host's layer transforms do. Everything is a plain value: nothing allocates.
#pragma once
#include "A.h"
#include "AE_Effect.h"

struct Vector4;
struct Matrix4;

struct PF_FloatVector {
  double x, y, z;

  double operator*(PF_FloatVector const& v) const;  // dot product
  double norm2() const;
  double norm() const;
  // No zero test: a zero vector becomes NaN.
  PF_FloatVector& normalize();
  PF_FloatVector& operator*=(double d);
  PF_FloatVector operator+(PF_FloatVector const& v) const;
  PF_FloatVector& operator+=(PF_FloatVector const& v);
  PF_FloatVector operator-(PF_FloatVector const& v) const;
  PF_FloatVector& operator-=(PF_FloatVector const& v);
  PF_FloatVector operator-() const;
  // w = 1: a point.
  operator Vector4() const;
};

struct Vector4 {
  double x, y, z, w;

  double operator*(Vector4 const& v) const;  // dot product over all four
  double norm2() const;
  double norm() const;
  Vector4& normalize();  // w too
  Vector4& operator*=(double d);
  Vector4 operator+(Vector4 const& v) const;
  Vector4& operator+=(Vector4 const& v);
  Vector4 operator-(Vector4 const& v) const;
  Vector4& operator-=(Vector4 const& v);
  Vector4 operator-() const;
  // x, y, z as they are: w is dropped, not divided by.
  operator PF_FloatVector() const;
  Vector4 operator*(Matrix4 const& m) const;  // row vector
};

// Doubles despite the name; laid out as PF_FloatMatrix.
struct Matrix3x3f {
  double mat[3][3];

  Matrix3x3f& operator=(PF_FloatMatrix const& m);
  PF_FloatVector operator*(PF_FloatVector const& v) const;
  Matrix3x3f operator*(Matrix3x3f const& m) const;
  Matrix3x3f transpose() const;
  double determinant() const;
  // A singular matrix (determinant exactly 0) comes back unchanged.
  Matrix3x3f inverse() const;
  // In the upper left of an otherwise zero matrix with [3][3] = 1.
  operator Matrix4() const;
};

// Laid out as A_Matrix4.
struct Matrix4 {
  double mat[4][4];

  Matrix4& operator=(A_Matrix4 const& m);
  Vector4 operator*(Vector4 const& v) const;
  double determinant() const;
  // A singular matrix (determinant exactly 0) gives all zeros.
  Matrix4 inverse() const;
  operator Matrix3x3f() const;  // the upper left
  // Moved by v: x, y, z added to the translation row.
  Matrix4 operator+(PF_FloatVector const& v) const;
  operator PF_FloatVector() const;  // the translation
  operator A_Matrix4() const;
};

PF_FloatVector operator*(double d, PF_FloatVector const& v);
PF_FloatVector Cross(PF_FloatVector const* a, PF_FloatVector const* b);

PF_FloatVector operator*(PF_FloatMatrix const& m, PF_FloatVector const& v);
PF_FloatVector operator*(PF_FloatVector const& v, PF_FloatMatrix const& m);
PF_FloatMatrix operator*(PF_FloatMatrix const& a, PF_FloatMatrix const& b);
PF_FloatMatrix TransposeMat(PF_FloatMatrix const* m);
// The inverse of a matrix whose rows are mutually orthogonal (a rotation with a scale per row): the transpose with
// column j divided by the squared length of row j. A matrix with a zero row comes back unchanged; for rows that
// are not orthogonal the result is no inverse.
PF_FloatMatrix InvertRotationScalingMatrix(PF_FloatMatrix const* m);

A_Matrix4 operator*(A_Matrix4 const& a, A_Matrix4 const& b);
Vector4 operator*(A_Matrix4 const& m, Vector4 const& v);
Vector4 operator*(Vector4 const& v, A_Matrix4 const& m);
// All four components added to row 3, so w lands on [3][3].
A_Matrix4 operator+(A_Matrix4 const& m, Vector4 const& v);
A_Matrix4 operator+(A_Matrix4 const& m, PF_FloatVector const& v);
double determinant(A_Matrix4 const* m);
A_Matrix4 inverse(A_Matrix4 const* m);  // all zeros when singular

// Rotation about coordinate axis 0 (x), 1 (y) or 2 (z), turning the next axis towards the one after it (about x:
// y towards z) for column vectors. Other axis numbers count round modulo 3. The angle is in radians.
PF_FloatMatrix MakeRotMat(int axis, double angle);
// The same from the angle's cosine, the angle taken in 0..pi; |c| > 1 gives NaN entries.
PF_FloatMatrix MakeRotMatCosine(int axis, double c);
// The rotation turning direction a onto direction b. Parallel or opposite directions, or a zero vector, give the
// identity.
PF_FloatMatrix MakeRotMat(PF_FloatVector const* a, PF_FloatVector const* b);
// The point at radius r whose polar angle from z has cosine c and whose azimuth from x is phi (radians).
PF_FloatVector RCPToVector(double r, double c, double phi);
