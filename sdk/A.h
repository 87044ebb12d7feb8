// Basic scalar types shared by the host's effect and general-plug-in interfaces.
#pragma once
#include <cstdint>

typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint16_t A_u_short;
typedef char A_char;
typedef uint8_t A_u_char;
typedef unsigned char A_Boolean;
typedef int64_t A_intptr_t;
typedef double A_FpLong;
typedef float A_FpShort;
// Calls report an A_Err; zero, A_Err_NONE, is success.
typedef A_long A_Err;
typedef uint16_t A_UTF16Char;

// A time in seconds is value divided by scale, e.g. 48 over 24 is 2 seconds.
struct A_Time {
  A_long value;
  A_u_long scale;
};

struct A_Ratio {
  A_long num;
  A_u_long den;
};

struct A_FloatPoint {
  A_FpLong x, y;
};

struct A_FloatPoint3 {
  A_FpLong x, y, z;
};

struct A_FloatRect {
  A_FpLong left, top, right, bottom;
};

struct A_Rect {
  A_long left, top, right, bottom;
};

// Unlike A_Rect, fields run top, left, bottom, right and are 16-bit, so the two layouts cannot be
// copied into each other directly.
struct A_LegacyRect {
  A_short top, left, bottom, right;
};

struct A_Matrix3 {
  A_FpLong mat[3][3];
};

struct A_Matrix4 {
  A_FpLong mat[4][4];
};

enum {
  A_Err_NONE = 0,
  A_Err_GENERIC = 1,
  A_Err_STRUCT = 2,
  A_Err_PARAMETER = 3,
  A_Err_ALLOC = 4,
  A_Err_WRONG_THREAD = 5,
  A_Err_CONST_PROJECT_MODIFICATION = 6,
  A_Err_MISSING_SUITE = 13
};
