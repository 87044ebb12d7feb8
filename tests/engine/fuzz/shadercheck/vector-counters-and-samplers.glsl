uniform sampler2D t, u[2];
uniform vec2 rate, size;
uniform float a;
struct Pair { sampler2D s; float w; };
uniform Pair pair;
ivec2 origin() { return ivec2(0); }
vec4 sampled(vec2 c) { return texture2D(t, c * rate / size); }
void main() {
  vec4 s = vec4(0.0);
  vec2 o;
  ivec2 d = ivec2(0), c;
  int i;
  i = origin().x + int(sqrt(0.0));
  for (o.y = -3.0; o.y <= 3.0; o.y += 1.0)
    for (o.x = -3.0; o.x <= 3.0; o.x += 1.0) s += sampled(gl_FragCoord.xy + o * a);
  c = d + ivec2(1);
  while (c.x < 32) { s += sampled(vec2(float(c.x), a)); c.x++; }
  c = origin();
  c.y = int(a);
  while (i < 32) { c.x = 0; while (c.x < 4) { s += texture2D(u[1], vec2(float(c.x), float(i))); c.x++; } i++; }
  gl_FragColor = s + texture2D(pair.s, o);
}
