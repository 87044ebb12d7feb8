#define F(x) x
#define E
#define M -1.0
#define C(x, y) x ## y
#if 0
x #endif
#if 0
# x endif
#if 0
#xyzendif
#if 0
"/*"
#endif
#pragma x /*
#defineX 2.0
#undefX
#define A 1.0 + \
1.0
#ifdef GL_ARB_texture_rectangle
#define HAVE 1
#line 40
#endif
#ifdef HAVE
#endif
#line 999 7
#if __LINE__ == 999 && __FILE__ == 7 && 0x7fffffffffffffff + 1 < 0 && (1 << 64) == 1
void main() { float ab = 1.0; ab = F(a)F(b) + -M + C(a, b) + F
(
1.0) E; float c = 1 .5 + C(1, 5); }
#elif defined(F) || defined E
#else
#endif
#if (-9223372036854775807 - 1) / -2 < 0
#endif
#if 0
#if (-9223372036854775807 - 1) / -1
#endif
#endif
#if 1
#elif (-9223372036854775807 - 1) / -1
#endif
