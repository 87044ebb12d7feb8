// Kernel constructs that need more than pasting the kernel's code, each in a small kernel of our own: parsed,
// translated, rendered on Mesa and read back at 32 bits, compared with values worked out by hand.
#include "../engine/KernelFiles.h"
#include "GraphBuilder.h"
#include "GraphFixture.h"
#include "pbGraphReader.h"

namespace {

struct Pixel {
  float r, g, b, a;
};

// A 3x2 float frame whose layer 0 holds a different value in every channel of every pixel (red, green, blue,
// alpha between 0.1 and 0.95).
class Constructs : public Graphs {
 protected:
  RenderInfo floatFrame() {
    input = std::make_unique<HostBuffer>(4, 3, 2);
    for (uint32_t y = 0; y < 2; ++y)
      for (uint32_t x = 0; x < 3; ++x) {
        const float k = static_cast<float>(y * 3 + x) / 20.0f;
        input->set(x, y, {0.95f - k, 0.1f + k, 0.2f + 2 * k, 0.6f - k});
      }
    RenderInfo info = frameOf(4, 3, 2);
    info.inputs[0] = input->image(0);
    return info;
  }
  // Layer pixel (x, y) in the kernel's order (the host's is alpha, red, green, blue).
  Pixel layer(uint32_t x, uint32_t y) const { return {in(x, y, 1), in(x, y, 2), in(x, y, 3), in(x, y, 0)}; }

  // A kernel of this name and declarations (with its output dst) as a graph whose every input reads layer 0.
  GraphPtr kernelGraph(const std::string& name, const std::string& declarations) {
    pbKernelInfo k;
    parseKernel("<languageVersion : 1.0;>\nkernel " + name +
                    " < namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; version : 1; >\n{\n" + declarations + "\n}\n",
                k);
    GraphPtr g = build(k);
    for (int i = 0; i < g->numImageNodes(); ++i) g->getImageNodeByIndex(i)->layerIndex = 0;
    return g;
  }
};

// Each narrow image type samples into a value of its own width, through every sampling function: image1 gives the
// first channel, image2 the first channel and alpha, image3 the first three, all in the kernel's order (the host's
// alpha, red, green, blue reordered). A four-channel input beside them keeps sampling four.
TEST_F(Constructs, NarrowInputsSampleIntoValuesOfTheirOwnWidth) {
  struct Case {
    const char* name;
    const char* code;
    Pixel (*expected)(Pixel in);
  } cases[] = {
      {"Grey",
       "input image1 src;\noutput pixel4 dst;\n"
       "void evaluatePixel() { pixel1 v = sampleNearest(src, outCoord()); float w = sample(src, outCoord());\n"
       "  dst = pixel4(v, w * 0.5, sampleLinear(src, outCoord()), 1.0); }",
       [](Pixel in) { return Pixel{in.r, in.r * 0.5f, in.r, 1}; }},
      {"Pair",
       "input image2 src;\noutput pixel4 dst;\n"
       "void evaluatePixel() { pixel2 p = sampleNearest(src, outCoord()); float2 q = sampleLinear(src, outCoord());\n"
       "  dst = pixel4(p.y, p.x, q.x, q.y); }",
       [](Pixel in) { return Pixel{in.a, in.r, in.r, in.a}; }},
      {"Colour",
       "input image3 src;\noutput pixel4 dst;\n#define AT(image) sampleNearest(image, outCoord())\n"
       "void evaluatePixel() { pixel3 p = AT(src); float3 q = sample(src, outCoord());\n"
       "  dst = pixel4(p.b, p.r, q.g, 0.5); }",
       [](Pixel in) { return Pixel{in.b, in.r, in.g, 0.5f}; }},
      // Two narrow inputs in one declaration, named like swizzles, a four-channel one beside them, and the size
  // functions on both.
      {"Mixed",
       "input image4 full;\ninput image3 a, b;\noutput pixel4 dst;\n"
       "void evaluatePixel() { float2 c = outCoord(); pixel4 f = sampleNearest(full, c);\n"
       "  pixel3 s = sampleNearest(a, c) + sampleNearest(b, c);\n"
       "  dst = pixel4(s.r, f.a, pixelSize(a).x + pixelSize(full).y, pixelAspectRatio(b) * f.b); }",
       [](Pixel in) { return Pixel{2 * in.r, in.a, 2, in.b}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphPtr g = kernelGraph(c.name, c.code);
    ASSERT_TRUE(g->isValid());
    ASSERT_EQ(printed(1), "");
    RenderInfo info = floatFrame();
    HostBuffer out = renderAndRead(*g, info);
    for (uint32_t y = 0; y < 2; ++y)
      for (uint32_t x = 0; x < 3; ++x) {
        const Pixel p = c.expected(layer(x, y));
        EXPECT_FLOAT_EQ(out.raw(x, y, 1), p.r) << x << "," << y;
        EXPECT_FLOAT_EQ(out.raw(x, y, 2), p.g) << x << "," << y;
        EXPECT_FLOAT_EQ(out.raw(x, y, 3), p.b) << x << "," << y;
        EXPECT_FLOAT_EQ(out.raw(x, y, 0), p.a) << x << "," << y;
      }
  }
}

// evaluateDependents fills its values once per frame from the parameters; the next frame sees new values. The
// first kernel has no array, so its dependents travel from the vertex stage as varyings (an int and a bool through
// their float twins); the second declares arrays of three kinds beside the same ordinary dependents.
TEST_F(Constructs, DependentsCarryWhatEvaluateDependentsComputed) {
  struct Case {
    const char* name;
    const char* code;
  } cases[] = {
      {"Plain",
       "output pixel4 dst;\nparameter float base;\n"
       "dependent float2 step;\ndependent int count;\ndependent bool on;\n"
       "void evaluateDependents() { step = float2(base, 0.25); count = 3; on = base > 0.4; }\n"
       "void evaluatePixel() { float x = floor(outCoord().x);\n"
       "  dst = pixel4(step.x + x * step.y, float(count) / 4.0, on ? 1.0 : 0.0, 1.0); }"},
      {"Arrays",
       "output pixel4 dst;\nparameter float base;\n"
       "dependent float table[3];\ndependent int counts[2], count;\ndependent bool flags[2];\ndependent bool on;\n"
       "dependent float2 step;\n"
       "void evaluateDependents() {\n"
       "  step = float2(base, 0.25);\n"
       "  for (int i = 0; i < 3; ++i) table[i] = step.x + float(i) * step.y;\n"
       "  counts[0] = 1; counts[1] = 2; count = counts[0] + counts[1];\n"
       "  flags[0] = false; flags[1] = base > 0.4; on = flags[1];\n"
       "}\n"
       "void evaluatePixel() { int i = int(outCoord().x);\n"
       "  dst = pixel4(table[i], float(count) / 4.0, on ? 1.0 : 0.0, 1.0); }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphPtr g = kernelGraph(c.name, c.code);
    ASSERT_TRUE(g->isValid());
    ASSERT_EQ(printed(1), "");
    for (float base : {0.25f, 0.5f}) {
      g->parameters[0]->value.f[0] = base;
      RenderInfo info = frameOf(4, 3, 2);
      HostBuffer out = renderAndRead(*g, info);
      for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
          EXPECT_FLOAT_EQ(out.raw(x, y, 1), base + 0.25f * x) << base << " at " << x << "," << y;
          EXPECT_FLOAT_EQ(out.raw(x, y, 2), 0.75f);
          EXPECT_FLOAT_EQ(out.raw(x, y, 3), base > 0.4f ? 1.0f : 0.0f) << base;
          EXPECT_FLOAT_EQ(out.raw(x, y, 0), 1.0f);
        }
    }
  }
}

// In a graph file: a node whose kernel's dependent array is filled from a kernel parameter that evaluateParameters
// computes from a graph parameter, feeding a three-channel result into a node that samples it as image3, and a
// two-channel result into one that samples it as image2 (which gets back the value and alpha it wrote).
char const* const kNarrowChain = R"(<?xml version="1.0" encoding="utf-8"?>
<graph name="NarrowChain" languageVersion="1">
  <parameter name="gain" type="float">
    <metadata name="defaultValue" value="0.5"/>
  </parameter>
  <inputImage type="image4" name="layer"/>
  <outputImage type="image4" name="result"/>
  <kernel><![CDATA[<languageVersion : 1.0;>
kernel Weights < namespace : "t"; vendor : "t"; version : 1; >
{
    input image4 src;
    output pixel3 dst;
    parameter float k;
    dependent float weights[3];
    void evaluateDependents() { weights[0] = k; weights[1] = k * 0.5; weights[2] = 1.0; }
    void evaluatePixel() { pixel4 p = sampleNearest(src, outCoord()); dst = p.rgb * pixel3(weights[0], weights[1], weights[2]); }
}
]]></kernel>
  <kernel><![CDATA[<languageVersion : 1.0;>
kernel Swap < namespace : "t"; vendor : "t"; version : 1; >
{
    input image3 src;
    output pixel2 dst;
    void evaluatePixel() { pixel3 p = sampleNearest(src, outCoord()); dst = pixel2(p.b, p.g); }
}
]]></kernel>
  <kernel><![CDATA[<languageVersion : 1.0;>
kernel Spread < namespace : "t"; vendor : "t"; version : 1; >
{
    input image2 src;
    output pixel4 dst;
    void evaluatePixel() { pixel2 p = sampleNearest(src, outCoord()); dst = pixel4(p.x, p.y, 0.0, 1.0); }
}
]]></kernel>
  <node id="weights" name="Weights" namespace="t" vendor="t" version="1">
    <evaluateParameters><![CDATA[void evaluateParameters() { weights::k = gain; }]]></evaluateParameters>
  </node>
  <node id="swap" name="Swap" namespace="t" vendor="t" version="1"/>
  <node id="spread" name="Spread" namespace="t" vendor="t" version="1"/>
  <connect fromImage="layer" toNode="weights" toInput="src"/>
  <connect fromNode="weights" fromOutput="dst" toNode="swap" toInput="src"/>
  <connect fromNode="swap" fromOutput="dst" toNode="spread" toInput="src"/>
  <connect fromNode="spread" fromOutput="dst" toImage="result"/>
</graph>
)";

TEST_F(Constructs, GraphNodesCarryDependentArraysAndNarrowImagesFromNodeToNode) {
  pbGraphInfo info;
  ASSERT_EQ(GenerateGraphInfoFromMemory(kNarrowChain, info), 0);
  GraphPtr g = build(info);
  ASSERT_TRUE(g->isValid());
  ASSERT_EQ(printed(1), "");
  g->getImageNodeByIndex(0)->layerIndex = 0;
  for (float gain : {0.5f, 1.0f}) {
    g->parameters[0]->value.f[0] = gain;
    RenderInfo frame = floatFrame();
    HostBuffer out = renderAndRead(*g, frame);
    for (uint32_t y = 0; y < 2; ++y)
      for (uint32_t x = 0; x < 3; ++x) {
        // Weights writes (r k, g k/2, b, 1); Swap writes (b, g k/2) as value and alpha; Spread reads them back.
        EXPECT_FLOAT_EQ(out.raw(x, y, 1), layer(x, y).b) << gain << " at " << x << "," << y;
        EXPECT_FLOAT_EQ(out.raw(x, y, 2), layer(x, y).g * gain * 0.5f) << gain << " at " << x << "," << y;
        EXPECT_FLOAT_EQ(out.raw(x, y, 3), 0.0f);
        EXPECT_FLOAT_EQ(out.raw(x, y, 0), 1.0f);
      }
  }
}

}  // namespace
