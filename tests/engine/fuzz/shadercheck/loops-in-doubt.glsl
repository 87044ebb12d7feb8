uniform sampler2D t;
uniform int count;
uniform float a;
varying float vn;
struct S { int n; };
int n;
float[4] w;
int next(int i) { return i + 1; }
float g()
{
  float r = 0.0;
  for (int i = 0; i < n; i++) r += texture2D(t, vec2(float(i), a)).x;
  return r;
}
void main()
{
  n = int(vn);
  float r = g();
  int m = int(ceil(a * 4.0)) + 2;
  S s = S(32);
  for (int i = 0; (i < s.n); i = next(i)) r += float(i);
  for (int i = count; i < int(float(count) / a); i += count) { vec2 o = vec2(i, m); r += texture2D(t, o).x; }
  int k = 4;
  while (k > 0) { if (r > 2.0) k--; else k = 0; r *= w[k]; }
  gl_FragColor = vec4(r);
}
