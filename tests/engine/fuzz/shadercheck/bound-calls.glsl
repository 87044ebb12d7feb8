uniform sampler2D t;
uniform int count;
float blur(int n) { float r = 0.0; for (int i = -n; i <= n; i++) { r += texture2D(t, vec2(float(i), 0.0)).x; } return r; }
float blur(float n) { return blur(int(n)); }
float rows(int n, float s) { float r = 0.0; for (int y = 0; y < n; y++) for (float x = 0.0; x < s; x += 1.0) r += texture2D(t, vec2(x, float(y))).x; return r; }
float twisted(int n) { float r = 0.0; n += count; for (int i = 0; i < n; i++) { r += rows(2, 2.0); } if (n > 1) r += twisted(2); return r; }
void main()
{
    float r = blur(2) + blur(3) * blur(int(blur(2))) + blur(2.0);
    r += rows(4, 8.0) + rows(count, 2.0) + twisted(3);
    gl_FragColor = vec4(r);
}
