uniform sampler2D t;
uniform vec2 rate, size;
uniform float a, b;
void inc(inout int i) { i++; }
void choose(inout float x) { if (x > a) x = a; else { x = b; } }
vec4 sampled(vec2 c) { return texture2D(t, c * rate / size); }
void main() {
  vec4 s = vec4(0.0);
  int n = 2;
  ivec2 c = ivec2(n);
  float r = 0.0;
  if (a > b) { n = 8; if (b > a) { r += 1.0; return; } } else { c.yx = ivec2(1, 0); n = 4; }
  if (a > 0.1) r += 1.0;
  if (a > 0.2) r += 1.0; else r = a;
  choose(r);
  for (int i = 0; i < n; i++) s += sampled(vec2(float(i), r));
  for (; c.x < 32; inc(c.x)) s += texture2D(t, vec2(float(c.x), a));
  c = ivec2(0);
  for (int y = -7; y <= 7; y++) {
    for (int x = -7; x <= 7; x++) s += exp(-float(x * x + y * y) / a) * sampled(gl_FragCoord.xy + vec2(float(x), float(y)));
    r = r * float(y) + a;
    if (r > 9.0) discard;
  }
  gl_FragColor = s * abs(r);
}
