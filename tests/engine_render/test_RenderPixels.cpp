// Pixels of one-kernel graphs at 8, 16 and 32 bits, compared with values worked out by hand.
#include <cmath>

#include "ImageNode.h"
#include "RenderFixture.h"
#include "pbGraph.h"

namespace {

char const* const kScale =
    "input image4 src;\noutput pixel4 dst;\n"
    "void evaluatePixel(){ dst = sampleNearest(src, outCoord()) * 2.0 - 0.5; }\n";

struct Depth {
  uint32_t channelSize;
  // Largest difference allowed, in host units. 16 bits: host white is 32768 while the texture's is 65535, so a
  // value computed in the shader lands half-way between two host levels and may round either way.
  float arithmeticTolerance;
};

class RenderPixels : public RenderFixture, public ::testing::WithParamInterface<Depth> {
 protected:
  uint32_t size() const { return GetParam().channelSize; }
  float white() const { return HostBuffer::white(size()); }

  // A graph of `body` with its one image node fed by layer 0.
  pbGraph* graphOf(char const* body) {
    pbKernelInfo k = kernelOf("K", {"src"}, body);
    pbGraph* g = new pbGraph(k, pbGraph::eSwizzleARGB);
    EXPECT_TRUE(g->isValid());
    g->getImageNodeByIndex(0)->layerIndex = 0;
    return g;
  }

  // Renders `input` placed at (ox, oy) in a render of rw x rh and reads the whole render back.
  HostBuffer renderWhole(pbGraph& g, HostBuffer& input, int32_t ox, int32_t oy, uint32_t rw, uint32_t rh) {
    RenderInfo info = frameOf(size(), rw, rh);
    info.inputs[0] = input.image(0, ox, oy);
    HostBuffer out(size(), rw, rh);
    out.fill(size() == 4 ? -9.0f : 7.0f);
    g.render(info);
    pbImage o = out.image(0);
    g.nodes[g.outputNodeIndex]->ReadPixels(o);
    g.clear();
    return out;
  }
};

// A 3x2 input with its rows padded to 4 pixels, placed at (2, 1) in a 6x5 render.
HostBuffer rampInput(uint32_t size) {
  HostBuffer in(size, 3, 2, 4);
  in.fill(0);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 3; ++x) {
      const float k = static_cast<float>(y * 3 + x);
      in.set(x, y, {1.0f - k / 8.0f, k / 8.0f, 0.25f, 1.0f});
    }
  return in;
}

// Input pixel (x, y) in host order: the raw value of each channel at this depth, inside the 3x2 input.
float inputRaw(const HostBuffer& in, uint32_t x, uint32_t y, int c) { return in.raw(x - 2, y - 1, c); }
bool insideInput(uint32_t x, uint32_t y) { return x >= 2 && x < 5 && y >= 1 && y < 3; }

TEST_P(RenderPixels, RotatesChannelsInsideTheInputAndLeavesTransparentBlackAround) {
  pbGraph* g = graphOf(kernels::rotate());
  HostBuffer in = rampInput(size());
  HostBuffer out = renderWhole(*g, in, 2, 1, 6, 5);
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 6; ++x) {
      // alpha stays, red takes green, green takes blue, blue takes red
      const int from[4] = {0, 2, 3, 1};
      for (int c = 0; c < 4; ++c) {
        const float want = insideInput(x, y) ? inputRaw(in, x, y, from[c]) : 0.0f;
        EXPECT_EQ(out.raw(x, y, c), want) << "pixel " << x << "," << y << " channel " << c;
      }
    }
  delete g;
}

TEST_P(RenderPixels, InvertsColourAndKeepsAlpha) {
  pbGraph* g = graphOf(kernels::invert());
  HostBuffer in = rampInput(size());
  HostBuffer out = renderWhole(*g, in, 2, 1, 6, 5);
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 6; ++x)
      for (int c = 0; c < 4; ++c) {
        // Outside the input the kernel inverts transparent black: alpha 0, colour white.
        const float v = insideInput(x, y) ? inputRaw(in, x, y, c) : 0.0f;
        const float want = c == 0 ? v : white() - v;
        // Alpha is copied, not computed, so it stays exact at every depth.
        const float tolerance = c == 0 ? 0.0f : GetParam().arithmeticTolerance;
        EXPECT_NEAR(out.raw(x, y, c), want, tolerance) << "pixel " << x << "," << y << " channel " << c;
      }
  delete g;
}

TEST_P(RenderPixels, ReadsBackASmallerOutputAtItsOrigin) {
  pbGraph* g = graphOf(kernels::rotate());
  HostBuffer in = rampInput(size());
  RenderInfo info = frameOf(size(), 6, 5);
  info.inputs[0] = in.image(0, 2, 1);
  g->render(info);
  // A 2x2 window at (3, 1), in rows of 3 pixels: the pixel after each row must stay as it was.
  HostBuffer out(size(), 2, 2, 3);
  out.fill(3);
  pbImage o = out.image(0, 3, 1);
  g->nodes[g->outputNodeIndex]->ReadPixels(o);
  g->clear();
  const int from[4] = {0, 2, 3, 1};
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 2; ++x)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(out.raw(x, y, c), inputRaw(in, x + 3, y + 1, from[c])) << x << "," << y;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out.raw(2, y, c), 3.0f);
  }
  delete g;
}

INSTANTIATE_TEST_SUITE_P(Depths, RenderPixels, ::testing::Values(Depth{1, 0.0f}, Depth{2, 1.0f}, Depth{4, 1e-6f}),
                         [](const ::testing::TestParamInfo<Depth>& i) {
                           return std::to_string(i.param.channelSize * 8) + "bit";
                         });

class RenderEdges : public RenderFixture {
 protected:
  // Renders `body` over `in`, placed at (x, y) in a render of the input's own size, and reads the render back.
  HostBuffer through(char const* body, HostBuffer& in, int32_t x = 0, int32_t y = 0) {
    pbGraph g(kernelOf("K", {"src"}, body), pbGraph::eSwizzleARGB);
    g.getImageNodeByIndex(0)->layerIndex = 0;
    RenderInfo info = frameOf(in.size, in.w, in.h);
    info.inputs[0] = in.image(0, x, y);
    return renderAndRead(g, info);
  }
};

// Every 16-bit host level, 0 to white (32768), goes through a texture and back unchanged.
TEST_F(RenderEdges, Every16BitLevelSurvivesARoundTrip) {
  const uint32_t levels = 32769, w = 256, h = (levels + w - 1) / w;
  HostBuffer in(2, w, h);
  for (uint32_t i = 0; i < w * h; ++i)
    for (int c = 0; c < 4; ++c) in.setRaw(i % w, i / w, c, static_cast<float>(std::min(i, levels - 1)));
  HostBuffer out = through(kernels::rotate(), in);
  int wrong = 0;
  for (uint32_t i = 0; i < w * h && wrong < 5; ++i)
    for (int c = 0; c < 4; ++c)
      if (out.raw(i % w, i / w, c) != in.raw(i % w, i / w, c)) {
        ADD_FAILURE() << "level " << in.raw(i % w, i / w, c) << " came back as " << out.raw(i % w, i / w, c);
        ++wrong;
        break;
      }
}

// Every 8-bit level through the same path.
TEST_F(RenderEdges, Every8BitLevelSurvivesARoundTrip) {
  HostBuffer in(1, 16, 16);
  for (uint32_t i = 0; i < 256; ++i)
    for (int c = 0; c < 4; ++c) in.setRaw(i % 16, i / 16, c, static_cast<float>(i));
  EXPECT_EQ(through(kernels::rotate(), in).bytes, in.bytes);
}

// An image partly left of and above the render shows its visible part at the render's corner.
TEST_F(RenderEdges, NegativeOriginShowsTheVisiblePart) {
  HostBuffer in(1, 3, 3);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) in.setRaw(x, y, c, static_cast<float>(1 + 10 * y + x));
  HostBuffer out = through(kernels::rotate(), in, -1, -2);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 3; ++x) {
      const bool visible = x < 2 && y < 1;
      EXPECT_EQ(out.raw(x, y, 0), visible ? in.raw(x + 1, y + 2, 0) : 0.0f) << x << "," << y;
    }
}

// Float pixels are neither clamped on the way in nor on the way out.
TEST_F(RenderEdges, FloatValuesOutsideZeroToOnePassUnclamped) {
  HostBuffer in(4, 2, 1);
  in.set(0, 0, {-0.25f, 3.5f, 0.5f, 100.0f});
  in.set(1, 0, {1.0f, -7.0f, 0.0f, 0.75f});
  HostBuffer out = through(kScale, in);
  const float want[2][4] = {{-1.0f, 6.5f, 0.5f, 199.5f}, {1.5f, -14.5f, -0.5f, 1.0f}};
  for (uint32_t x = 0; x < 2; ++x)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out.raw(x, 0, c), want[x][c]) << x << "," << c;
}

}  // namespace
