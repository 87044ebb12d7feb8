uniform sampler2D t;
uniform mat4 m, p;
uniform vec4 w;
uniform float a;
struct S { vec4 col; mat3 q; };
uniform S s;
void inc(inout int i) { i = i + 1; }
void twice(inout int i) { i++; ++i; }
void make(float y, out float x) { x = y * 2.0 + y; }
void adv(inout vec4 x, vec4 y) { x = sin(x) * y + pow(abs(x), y); }
vec4 h(vec4 x) { return normalize(x) * dot(x, w); }
void main() {
  vec4 c = w;
  mat4 n = m * p;
  ivec2 k = ivec2(0, 1);
  vec3 v = vec3(0.0);
  float r = 0.0;
  for (int i = 0; i < 32; inc(i)) { c += texture2D(t, vec2(float(i), a)) * n[1]; adv(c, w); }
  for (; k.x < 32; k.x++) { v += s.q * c.xyz; n *= p; }
  while (v.y < 65.0) { v.y += 2.0; make(r, r); }
  c = h(c) + (a > 0.5 ? c : -w) + m * c + c * m;
  gl_FragColor = c + vec4(v, r) + vec4(s.col == w);
}
