// A graph file read, built, rendered and read back: parameters, two kernels in a chain, the output image.
#include "GraphFixture.h"
#include "pbGraphReader.h"

namespace {

// Two kernels are chained by the connect elements: layer feeds Scale, Scale feeds Invert, and
// Invert writes result. Scale multiplies rgb by k and keeps alpha, while Invert takes rgb from
// 1.0. The scale node's evaluateParameters sets k from gain, so the default 0.5 applies until the
// parameter is changed.
char const* const kScaleThenInvert = R"(<?xml version="1.0" encoding="utf-8"?>
<graph name="ScaleThenInvert" languageVersion="1">
  <metadata name="vendor" value="Tessaly"/>
  <metadata name="version" value="3"/>
  <parameter name="gain" type="float">
    <metadata name="defaultValue" value="0.5"/>
  </parameter>
  <inputImage type="image4" name="layer"/>
  <outputImage type="image4" name="result"/>
  <kernel><![CDATA[<languageVersion : 1.0;>
kernel Scale < namespace : "t"; vendor : "t"; version : 1; >
{
    input image4 src;
    output pixel4 dst;
    parameter float k;
    void evaluatePixel() { pixel4 p = sampleNearest(src, outCoord()); dst = pixel4(p.rgb * k, p.a); }
}
]]></kernel>
  <kernel><![CDATA[<languageVersion : 1.0;>
kernel Invert < namespace : "t"; vendor : "t"; version : 1; >
{
    input image4 src;
    output pixel4 dst;
    void evaluatePixel() { pixel4 p = sampleNearest(src, outCoord()); dst = pixel4(1.0 - p.rgb, p.a); }
}
]]></kernel>
  <node id="scale" name="Scale" namespace="t" vendor="t" version="1">
    <evaluateParameters><![CDATA[void evaluateParameters() { scale::k = gain; }]]></evaluateParameters>
  </node>
  <node id="invert" name="Invert" namespace="t" vendor="t" version="1"/>
  <connect fromImage="layer" toNode="scale" toInput="src"/>
  <connect fromNode="scale" fromOutput="dst" toNode="invert" toInput="src"/>
  <connect fromNode="invert" fromOutput="dst" toImage="result"/>
</graph>
)";

// Every colour channel of the layer is halved by the graph parameter's default, then inverted: 200 becomes
// 255 - 100, alpha stays. A new gain of 0.25 on the next frame gives 255 - 50.
TEST_F(Graphs, GraphFileRendersItsChainWithItsParameter) {
  pbGraphInfo info;
  ASSERT_EQ(GenerateGraphInfoFromMemory(kScaleThenInvert, info), 0);
  GraphPtr g = build(info);
  ASSERT_TRUE(g->isValid());
  EXPECT_EQ(printed(1), "");
  // The description is assembled from the graph name, then the version and the vendor metadata, in
  // that order, with a blank line closing it.
  EXPECT_EQ(std::string(g->description.c_str()), "Pixel Bender Graph : ScaleThenInvert\nversion : 3\nVendor : Tessaly\n\n");
  ASSERT_EQ(g->numImageNodes(), 1);
  // Binds the graph's single input image to layer 0, the slot that frame.inputs[0] is filled into
  // below.
  g->getImageNodeByIndex(0)->layerIndex = 0;
  HostBuffer layer(1, 2, 2);
  layer.fill(200);
  RenderInfo frame = frameOf(1, 2, 2);
  frame.inputs[0] = layer.image(0);
  HostBuffer out = renderAndRead(*g, frame);
  // i walks the 2x2 pixels row by row, so i = 3 gives x = 1, y = 1. Neither kernel changes channel
  // 0, so it stays at 200 and is the alpha channel.
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out.raw(i % 2, i / 2, 0), 200.0f);
    for (int c = 1; c < 4; ++c) EXPECT_EQ(out.raw(i % 2, i / 2, c), 155.0f);
  }
  // parameters[0] is gain, the graph's only parameter. Rendering again reruns evaluateParameters,
  // so scale::k takes the new value.
  g->parameters[0]->value.f[0] = 0.25f;
  out = renderAndRead(*g, frame);
  for (int c = 1; c < 4; ++c) EXPECT_EQ(out.raw(0, 0, c), 205.0f);
}

}  // namespace
