#define AIF_FLASH_TARGET 0
#define input uniform
#define output 
#define float2 vec2
#define float4 vec4
#define pixel4 vec4
#define image4 sampler2D
#define dependent 
uniform vec2 tsyk_outputPixelSize;
varying vec4 tsyk_vertexPosition;
vec2 outCoord(){return tsyk_vertexPosition.xy;}
input image4 src;
output pixel4 dst;
#if !AIF_FLASH_TARGET
float k = 1.0;
#endif
void evaluatePixel()
{
    float2 p = outCoord();
    float4 c = texture2D(src, p);
    for (int i = 0; i < 8; i++) c += texture2D(src, p + float2(float(i), 0.0));
    dst = c / 9.0;
}
void main(void)
{
	evaluatePixel();
	gl_FragColor = dst.argb;
}
