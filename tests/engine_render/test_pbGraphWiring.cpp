// Graphs built from graph descriptions: wiring, wiring errors, several nodes in one frame, graph parameters.
#include <string>

#include "GraphBuilder.h"
#include "GraphFixture.h"

namespace {

// Rotating the colour channels three times gives them back; twice moves each two places.
TEST_F(Graphs, TwoNodeChainRendersBothKernelsInOrder) {
  GraphBuilder b("Chain");
  b.image("layer").kernel(kernelOf("Rotate", {"src"}, kernels::rotate()));
  b.node("first", "Rotate").node("second", "Rotate");
  b.connect(1, "layer", "first", "src").connect(2, "first", "second", "src").output("second");
  GraphPtr g = build(b.info);
  ASSERT_TRUE(g->isValid());
  EXPECT_EQ(printed(1), "");
  g->getImageNodeByIndex(0)->layerIndex = 0;
  RenderInfo info = frame();
  HostBuffer out = renderAndRead(*g, info);
  const int from[4] = {0, 3, 1, 2};  // alpha, then red takes blue, green takes red, blue takes green
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(out.raw(x, y, c), in(x, y, from[c])) << x << "," << y << "," << c;
}

// A connection keeps at most 31 characters of the input it feeds, while a kernel's input (its sampler's name) may
// have up to 63: the connection still reaches the input it names.
TEST_F(Graphs, InputsWithLongNamesAreWiredThroughTheirCutName) {
  for (const size_t length : {31u, 32u, 40u, 63u}) {
    SCOPED_TRACE(length);
    const std::string input = "in" + std::string(length - 2, 'x');
    const std::string body = "input image4 " + input + ";\noutput pixel4 dst;\nvoid evaluatePixel(){ pixel4 p = " +
                             "sampleNearest(" + input + ", outCoord()); dst = pixel4(p.g, p.b, p.r, p.a); }\n";
    GraphBuilder b("Long");
    b.image("layer").kernel(kernelOf("Rotate", {input.c_str()}, body.c_str())).node("only", "Rotate");
    b.connect(1, "layer", "only", input.c_str()).output("only");
    GraphPtr g = build(b.info);
    ASSERT_TRUE(g->isValid());
    g->getImageNodeByIndex(0)->layerIndex = 0;
    RenderInfo info = frame();
    HostBuffer out = renderAndRead(*g, info);
    const int from[4] = {0, 2, 3, 1};  // red takes green, green takes blue, blue takes red
    for (uint32_t y = 0; y < 2; ++y)
      for (uint32_t x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(out.raw(x, y, c), in(x, y, from[c])) << x << "," << y << "," << c;
  }
}

// A node read by two consumers draws once: the frame passes exactly one render area of samples per kernel node.
TEST_F(Graphs, NodeReadByTwoConsumersRendersOncePerFrame) {
  GraphBuilder b("Diamond");
  b.image("layer").kernel(kernelOf("Rotate", {"src"}, kernels::rotate())).kernel(kernelOf("Add", {"a", "b"}, kernels::add()));
  b.node("shared", "Rotate").node("left", "Rotate").node("sum", "Add");
  b.connect(1, "layer", "shared", "src").connect(2, "shared", "left", "src");
  b.connect(2, "shared", "sum", "a").connect(2, "left", "sum", "b").output("sum");
  GraphPtr g = build(b.info);
  ASSERT_TRUE(g->isValid());
  g->getImageNodeByIndex(0)->layerIndex = 0;
  RenderInfo info = frame();
  EXPECT_EQ(samplesDrawn(*g, info), 3u * 3 * 2);
  EXPECT_TRUE(g->nodes[1]->done);
  g->clear();
  for (NodeBase* n : g->nodes) EXPECT_FALSE(n->done);
}

// Several kernel nodes in one frame at every depth: each node's texture keeps the depth's precision and range,
// so the 16-bit values are finer than 8 bits can hold and the float values lie outside 0 to 1. The graph adds the
// layer to its colours rotated twice: red gets blue + red, green red + green, blue green + blue, alpha doubles.
class ChainDepth : public Graphs, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(ChainDepth, EveryNodeKeepsTheDepthsPrecisionAndRange) {
  const uint32_t size = GetParam();
  GraphBuilder b("Chain");
  b.image("layer").kernel(kernelOf("Rotate", {"src"}, kernels::rotate())).kernel(kernelOf("Add", {"a", "b"}, kernels::add()));
  b.node("first", "Rotate").node("second", "Rotate").node("sum", "Add");
  b.connect(1, "layer", "first", "src").connect(2, "first", "second", "src");
  b.connect(2, "second", "sum", "a").connect(1, "layer", "sum", "b").output("sum");
  GraphPtr g = build(b.info);
  ASSERT_TRUE(g->isValid());
  ASSERT_EQ(printed(1), "");
  g->getImageNodeByIndex(0)->layerIndex = 0;

  const uint32_t w = 3, h = 2;
  HostBuffer layer(size, w, h);
  auto value = [size](uint32_t x, uint32_t y, int c) -> float {
    const float k = static_cast<float>(1 + c + 4 * (y * 3 + x));  // 1 to 24, distinct per channel and pixel
    if (size == 1) return 4 * k;            // sums stay below 255
    if (size == 2) return 601 + 37 * k;     // a few 16-bit steps apart, far below one 8-bit step
    return (c % 2 ? -0.75f : 1.5f) * k / 8;  // negative and above one
  };
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) layer.setRaw(x, y, c, value(x, y, c));
  RenderInfo info = frameOf(size, w, h);
  info.inputs[0] = layer.image(0);
  HostBuffer out = renderAndRead(*g, info);
  const int other[4] = {0, 3, 1, 2};  // alpha with itself; red with blue, green with red, blue with green
  const float tolerance = size == 1 ? 0.0f : size == 2 ? 2.0f : 1e-6f;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        const float expected = value(x, y, c) + value(x, y, other[c]);
        EXPECT_NEAR(out.raw(x, y, c), expected, tolerance + std::fabs(expected) * 1e-6f) << x << "," << y << "," << c;
      }
}
INSTANTIATE_TEST_SUITE_P(Depths, ChainDepth, ::testing::Values(1u, 2u, 4u));

struct PassThroughDepth {
  uint32_t channelSize;
};
class PassThrough : public Graphs, public ::testing::WithParamInterface<uint32_t> {};

// An output fed straight from an input image reads back like a kernel node: host order, host 16-bit scale, and
// only the destination's pixels, though the render (and so the texture) is larger.
TEST_P(PassThrough, ImageNodeAsOutputReadsBackInHostOrderWithinTheDestination) {
  const uint32_t size = GetParam();
  GraphBuilder b("Pass");
  b.image("layer").output("layer");
  GraphPtr g = build(b.info);
  ASSERT_TRUE(g->isValid());
  EXPECT_EQ(g->nodes[g->outputNodeIndex]->nodeType(), 0);
  g->getImageNodeByIndex(0)->layerIndex = 0;
  HostBuffer layer(size, 5, 4);
  const float white = HostBuffer::white(size);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 5; ++x) layer.set(x, y, {1.0f, (x + 1) / 8.0f, (y + 1) / 8.0f, 0.5f});
  RenderInfo info = frameOf(size, 5, 4);
  info.inputs[0] = layer.image(0);
  g->render(info);
  HostBuffer out(size, 3, 2, 4);
  out.fill(5);
  pbImage o = out.image(0, 1, 1);
  g->nodes[g->outputNodeIndex]->ReadPixels(o);
  g->clear();
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(out.raw(x, y, c), layer.raw(x + 1, y + 1, c)) << x << "," << y << "," << c;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out.raw(3, y, c), 5.0f) << "row padding written";
  }
  EXPECT_EQ(layer.raw(0, 0, 0), white);
}
INSTANTIATE_TEST_SUITE_P(Depths, PassThrough, ::testing::Values(1u, 2u, 4u));

struct WiringCase {
  char const* what;
  std::vector<std::array<char const*, 4>> connections;  // kind, from, to, input
  char const* notice;                                   // channel 1, after which the graph's name follows
};

class Wiring : public Graphs, public ::testing::WithParamInterface<WiringCase> {};

TEST_P(Wiring, InvalidGraphsSayWhyAndRenderNothing) {
  GraphBuilder b("Broken");
  b.image("layer").kernel(kernelOf("Rotate", {"src"}, kernels::rotate()));
  b.node("a", "Rotate").node("b", "Rotate").node("c", "Rotate");
  for (const auto& c : GetParam().connections) b.connect(std::atoi(c[0]), c[1], c[2], c[3]);
  GraphPtr g = build(b.info);
  EXPECT_FALSE(g->isValid());
  EXPECT_EQ(printed(1), GetParam().notice[0] ? std::string(GetParam().notice) + "Broken\n" : "");
  // Nothing is drawn and no node counts as rendered, so no node has pixels to read back.
  RenderInfo info = frame();
  EXPECT_EQ(samplesDrawn(*g, info), 0u);
  for (NodeBase* n : g->nodes) EXPECT_FALSE(n->done) << n->name;
  HostBuffer out(1, 3, 2);
  out.fill(7);
  pbImage o = out.image(0);
  for (NodeBase* n : g->nodes) n->ReadPixels(o);
  g->clear();
  for (uint8_t v : out.bytes) EXPECT_EQ(v, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wiring,
    ::testing::Values(
        WiringCase{"NoOutput", {{"1", "layer", "a", "src"}}, "No output node.\n"},
        WiringCase{"OutputNamesNoNode", {{"3", "nowhere", "out", ""}}, ""},
        WiringCase{"OutputReadsItself", {{"2", "a", "b", "src"}, {"2", "b", "a", "src"}, {"3", "a", "out", ""}},
                   "Cyclick Dependency detected.\n"},
        WiringCase{"CycleBelowTheOutput",
                   {{"2", "a", "b", "src"}, {"2", "b", "a", "src"}, {"2", "a", "c", "src"}, {"3", "c", "out", ""}},
                   "Cyclick Dependency detected.\n"},
        WiringCase{"NodeReadsItself", {{"2", "a", "a", "src"}, {"2", "a", "c", "src"}, {"3", "c", "out", ""}},
                   "Cyclick Dependency detected.\n"}),
    [](const ::testing::TestParamInfo<WiringCase>& i) { return std::string(i.param.what); });

TEST_F(Graphs, LaterOutputConnectionDecidesAndMissingLinksAreDropped) {
  GraphBuilder b("Wired");
  b.image("layer").kernel(kernelOf("Rotate", {"src"}, kernels::rotate()));
  b.node("a", "Rotate").node("b", "Rotate");
  b.connect(1, "layer", "a", "src").connect(2, "ghost", "b", "src").connect(2, "a", "b", "nosocket");
  b.output("a").output("b");
  GraphPtr g = build(b.info);
  EXPECT_TRUE(g->isValid());
  EXPECT_EQ(g->outputNodeIndex, 2);
  EXPECT_EQ(g->nodes[1]->sockets[0].source, g->nodes[0]);
  EXPECT_EQ(g->nodes[2]->sockets[0].source, nullptr);
}

// An input that no connection feeds reads transparent black, not opaque black and not garbage.
TEST_F(Graphs, UnconnectedInputReadsTransparentBlack) {
  GraphBuilder b("Open");
  b.kernel(kernelOf("Invert", {"src"}, kernels::invert())).node("a", "Invert").output("a");
  GraphPtr g = build(b.info);
  ASSERT_TRUE(g->isValid());
  RenderInfo info = frame();
  HostBuffer out = renderAndRead(*g, info);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 3; ++x) {
      EXPECT_EQ(out.raw(x, y, 0), 0.0f);
      for (int c = 1; c < 4; ++c) EXPECT_EQ(out.raw(x, y, c), 255.0f);
    }
}

TEST_F(Graphs, GraphNodeWithMoreThanEightInputsIsRefused) {
  std::vector<char const*> names = {"i0", "i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8"};
  GraphBuilder b("Holder");
  b.kernel(kernelOf("Wide", names, "output pixel4 dst;\nvoid evaluatePixel(){ dst = pixel4(0.0); }\n"));
  b.node("w", "Wide").output("w");
  GraphPtr g = build(b.info);
  EXPECT_FALSE(g->isValid());
  EXPECT_EQ(printed(1), "Kernel Wide has more than 8 inputs.\nHolder\n");
}

TEST_F(Graphs, GraphParametersTakeTheirUniformNames) {
  GraphBuilder b("Params");
  pbParameter plain, underscored, labelled, longName;
  plain.type = underscored.type = labelled.type = longName.type = pbVariable::pbFloat;
  plain.setName("x");
  underscored.setName("_x");
  labelled.setName("y");
  labelled.setAeDisplayName("Why");
  longName.setName("abcdefghijklmnopqrstuvwxyz0123");  // 30 characters
  for (const pbParameter* p : {&plain, &underscored, &labelled, &longName}) b.info.parameters.push_back(*p);
  b.image("layer").output("layer");
  GraphPtr g = build(b.info);
  ASSERT_EQ(g->parameters.size(), 4u);
  EXPECT_STREQ(g->parameters[0]->description.name, "tsyg_x");
  EXPECT_STREQ(g->parameters[0]->description.displayName, "x");
  EXPECT_STREQ(g->parameters[1]->description.name, "_tsyg_x");
  EXPECT_STREQ(g->parameters[2]->description.displayName, "");
  EXPECT_STREQ(g->parameters[3]->description.name, "tsyg_abcdefghijklmnopqrstuvwxyz");
  EXPECT_STREQ(g->parameters[3]->description.declaredName(), "tsyg_abcdefghijklmnopqrstuvwxyz0123");
  aeString line;
  g->parameters[3]->writePhotoShopParamDescription(line);
  EXPECT_EQ(std::string(line.c_str()), "abcdefghijklmnopqrstuvwxyz0123 = float(0.000000)");
}

// A graph parameter whose prefixed name is longer than 31 characters still reaches its uniform, which the shader
// declares in full; the value is seen in the rendered pixels.
TEST_F(Graphs, LongGraphParameterReachesItsUniform) {
  pbParameter p;
  p.type = pbVariable::pbFloat;
  p.setName("abcdefghijklmnopqrstuvwxyz0123");
  GraphBuilder b("Long");
  b.info.parameters.push_back(p);
  b.kernel(kernelOf("Fill", {}, "parameter float level;\noutput pixel4 dst;\nvoid evaluatePixel(){ dst = pixel4(level); }\n"));
  b.node("n", "Fill").output("n");
  b.info.nodes[0].rewrittenEvaluateParameters =
      "void evaluateParameters(){ level = tsyg_abcdefghijklmnopqrstuvwxyz0123; }\n";
  pbGraph g(b.info, pbGraph::eSwizzleARGB);
  ASSERT_TRUE(g.isValid());
  ASSERT_EQ(printed(1), "");
  g.parameters[0]->value.f[0] = 0.375f;
  RenderInfo info = frameOf(4, 2, 1);
  HostBuffer out = renderAndRead(g, info);
  for (uint32_t x = 0; x < 2; ++x)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out.raw(x, 0, c), 0.375f);
}

TEST_F(Graphs, GraphWithoutParametersUploadsNothing) {
  GraphBuilder b("None");
  b.image("layer").output("layer");
  pbGraph g(b.info, pbGraph::eSwizzleARGB);
  g.uploadParameters(0);  // program 0 would make any uniform call an error
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
