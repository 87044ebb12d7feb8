uniform sampler2D t;
uniform int count;
uniform float a;
vec4 sum(vec2 p, int n) { vec4 s = vec4(0.0); for (int y = 0; y < n; y++) for (int x = 0; x < n; x++) s += texture2D(t, p + vec2(float(x), float(y))); return s; }
vec4 sums(vec2 p, int n) { vec4 s = vec4(0.0); for (int k = 0; k < 4; k++) s += sum(p, n + k) + sum(p, k - 1); return s; }
float kept() { float r = 0.0; for (int i = 0; i < count; i++) r += a; return r; }
void march(vec2 p, out float d, inout vec4 c) { d = 0.0; while (d < a) { d += 0.5; c.xy += p; } }
void main() {
  vec4 s = sums(vec2(a), 4) + sum(vec2(a), count);
  for (int i = 0; i < 40; i++) s.x += a;
  if (a > 0.5) { for (int i = 0; i < count; i++) s.y += kept(); } else { s.z += kept(); }
  for (int j = 0; j < 2; j++) { for (int i = 0; i < count + j; i++) s.w += a; }
  for (int j = 0; j < 40; j++) { float d; march(vec2(a), d, s); for (int i = 0; i < count; i++) { float z = a; } }
  float e = kept(); e = 1.0; s.x += e;
  gl_FragColor = s;
}
