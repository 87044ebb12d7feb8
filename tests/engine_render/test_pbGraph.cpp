// Render graphs built from kernels and graph descriptions: wiring, wiring errors, frames and OpenGL bookkeeping.
#include "ImageNode.h"
#include "Node.h"
#include "NodeImpl.h"
#include "GraphBuilder.h"
#include "GraphFixture.h"

namespace {

pbKernelInfo wideKernel() {
  std::vector<char const*> names = {"i0", "i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8"};
  aeString body;
  for (char const* n : names) body += aeString("input image4 ") + n + ";\n";
  body += "output pixel4 dst;\nvoid evaluatePixel(){ dst = pixel4(0.0); }\n";
  return kernelOf("Wide", names, body.c_str());
}

TEST_F(Graphs, KernelWithMoreThanEightInputsIsRefused) {
  GraphPtr g = build(wideKernel());
  EXPECT_FALSE(g->isValid());
  EXPECT_TRUE(g->nodes.empty());
  EXPECT_EQ(printed(1), "Kernel Wide has more than 8 inputs.\nWide\n");
  EXPECT_EQ(printed(2), "") << "refused before any shader was compiled";

}

TEST_F(Graphs, EightInputsAreBoundToUnitsOneToEight) {
  std::vector<char const*> names = {"i0", "i1", "i2", "i3", "i4", "i5", "i6", "i7"};
  aeString body;
  for (char const* n : names) body += aeString("input image4 ") + n + ";\n";
  body += "output pixel4 dst;\nvoid evaluatePixel(){ dst = sampleNearest(i0, outCoord())";
  for (size_t i = 1; i < names.size(); ++i) body += aeString(" + sampleNearest(") + names[i] + ", outCoord())";
  body += "; }\n";
  GraphPtr g = build(kernelOf("Eight", names, body.c_str()));
  ASSERT_TRUE(g->isValid());
  RenderInfo info = frame();
  g->render(info);
  const GLuint program = static_cast<Node*>(g->nodes[0])->impl->program;
  for (size_t i = 0; i < names.size(); ++i) {
    GLint unit = -1;
    glGetUniformiv(program, glGetUniformLocation(program, names[i]), &unit);
    EXPECT_EQ(unit, static_cast<GLint>(i + 1)) << names[i];
  }
  g->clear();
}

// A shader that does not compile is reported on all three channels and on standard output; its node stays in a
// valid graph and draws nothing.
TEST_F(Graphs, FailedProgramIsReportedAndDrawsTransparentBlack) {
  pbKernelInfo k = kernelOf("Bad", {}, "output pixel4 dst;\nvoid evaluatePixel(){ dst = notDeclared; }\n");
  ::testing::internal::CaptureStdout();
  GraphPtr g = build(k);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(g->isValid());
  // The kernel's code is in both stages, so both fail.
  EXPECT_EQ(printed(1), "!!!Bad vertex shader failed to compile\n!!!Bad fragment shader failed to compile\n");
  EXPECT_EQ(printed(0), printed(1));
  EXPECT_EQ(printed(2).rfind("Bad(v)\n", 0), 0u) << printed(2);
  EXPECT_NE(printed(2).find("\n\nBad(f)\n"), std::string::npos) << printed(2);
  EXPECT_EQ(out.rfind("*********** vglsl **********\n", 0), 0u) << out;
  EXPECT_NE(out.find("*********** fglsl **********\n"), std::string::npos);
  EXPECT_NE(out.find("notDeclared"), std::string::npos);
  EXPECT_NE(out.find("\n****************************\n"), std::string::npos);

  RenderInfo info = frameOf(1, 4, 3);
  HostBuffer pixels = renderAndRead(*g, info);
  for (uint8_t v : pixels.bytes) EXPECT_EQ(v, 0);
}

// Shaders that compile but do not link: the link headline on channels 0 and 1, the name with its tag and the
// driver's log on channel 2, and nothing on standard output; the node stays in a valid graph and draws nothing.
TEST_F(Graphs, ProgramThatDoesNotLinkIsReportedAndDrawsTransparentBlack) {
  pbKernelInfo k = kernelOf("Unlinked", {},
                            "float neverDefined(float x);\noutput pixel4 dst;\n"
                            "void evaluatePixel(){ dst = pixel4(neverDefined(0.5)); }\n");
  ::testing::internal::CaptureStdout();
  GraphPtr g = build(k);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(g->isValid());
  EXPECT_EQ(printed(1), "!!!Unlinked program failed to link\n");
  EXPECT_EQ(printed(0), printed(1));
  const std::string& log = printed(2);
  const std::string tag = "Unlinked(l)\n";
  ASSERT_EQ(log.rfind(tag, 0), 0u) << log;
  ASSERT_GE(log.size(), tag.size() + 2);
  EXPECT_NE(log.find("neverDefined", tag.size()), std::string::npos) << "the driver's log: " << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\n\n");
  EXPECT_EQ(out, "");

  RenderInfo info = frameOf(1, 4, 3);
  HostBuffer pixels = renderAndRead(*g, info);
  for (uint8_t v : pixels.bytes) EXPECT_EQ(v, 0);
}

// An image node takes the first valid image of its layer: of two on one layer the first gives the pixels, and an
// invalid first one is passed over. Every candidate has pixels of its own, so any other pick shows.
TEST_F(Graphs, ImageNodeTakesTheFirstValidImageOfItsLayer) {
  GraphBuilder b("Pick");
  b.image("layer").output("layer");
  GraphPtr g = build(b.info);
  ASSERT_TRUE(g->isValid());
  g->getImageNodeByIndex(0)->layerIndex = 1;
  HostBuffer other(1, 2, 2), first(1, 2, 2), second(1, 2, 2);
  other.fill(11);
  first.fill(22);
  second.fill(33);
  struct Case {
    const char* what;
    bool firstValid;
    float expected;
  } cases[] = {{"two valid images", true, 22}, {"the first one invalid", false, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderInfo info = frameOf(1, 2, 2);
    info.inputs[0] = other.image(2);
    info.inputs[1] = first.image(1);
    if (!c.firstValid) info.inputs[1].width = 0;
    info.inputs[2] = second.image(1);
    info.inputs[3] = other.image(1);
    HostBuffer out = renderAndRead(*g, info);
    for (uint32_t y = 0; y < 2; ++y)
      for (uint32_t x = 0; x < 2; ++x)
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(out.raw(x, y, ch), c.expected) << x << "," << y << "," << ch;
  }
}

TEST_F(Graphs, KernelGraphHasItsNodeFirstThenOneImageNodePerInput) {
  GraphPtr g = build(kernelOf("Mix", {"src", "mask"}, kernels::add()));
  ASSERT_EQ(g->nodes.size(), 3u);
  EXPECT_EQ(g->outputNodeIndex, 0);
  EXPECT_EQ(g->nodes[0]->nodeType(), 1);
  EXPECT_STREQ(g->nodes[0]->name, "Mix");
  EXPECT_EQ(g->numImageNodes(), 2);
  EXPECT_EQ(g->getImageNodeByIndex(0), g->nodes[1]);
  EXPECT_EQ(g->getImageNodeByIndex(1), g->nodes[2]);
  EXPECT_STREQ(g->getImageNodeByIndex(1)->name, "mask");
  EXPECT_EQ(g->getImageNodeByIndex(2), nullptr);
  EXPECT_EQ(g->getImageNodeByIndex(-1), nullptr);
  EXPECT_EQ(g->nodes[0]->getSocketByName("src")->source, g->nodes[1]);
  EXPECT_EQ(g->nodes[0]->getSocketByName("mask")->source, g->nodes[2]);
  EXPECT_EQ(g->nodes[0]->getSocketByName("none"), nullptr);
  EXPECT_EQ(g->searchNodeIndexByName("mask"), 2);
  EXPECT_EQ(g->searchNodeIndexByName("absent"), 3);
  EXPECT_EQ(g->searchNodeByName("absent"), nullptr);
  EXPECT_TRUE(g->nodes[0]->isIncludeNode(g->nodes[0]));
  EXPECT_TRUE(g->nodes[0]->isIncludeNode(g->nodes[2]));
  EXPECT_FALSE(g->nodes[1]->isIncludeNode(g->nodes[0]));
  EXPECT_FALSE(g->nodes[0]->isCyclicDependent());
}

TEST_F(Graphs, KernelWithoutInputsIsOneNode) {
  GraphPtr g = build(kernelOf("Flat", {}, "output pixel4 dst;\nvoid evaluatePixel(){ dst = pixel4(0.5); }\n"));
  EXPECT_TRUE(g->isValid());
  EXPECT_EQ(g->nodes.size(), 1u);
  EXPECT_EQ(g->numImageNodes(), 0);
  EXPECT_EQ(g->getImageNodeByIndex(0), nullptr);
}

TEST_F(Graphs, DescriptionAndDumps) {
  pbKernelInfo k = kernelOf("Blur", {}, "output pixel4 dst;\nvoid evaluatePixel(){ dst = pixel4(0.0); }\n");
  k.version = 2;
  k.setDescription("Soft");
  pbParameter p;
  p.type = pbVariable::pbFloat2;
  p.setName("amount");
  p.defaultValue.f[0] = 0.5f;
  p.defaultValue.f[1] = 1.0f;
  p.maxValue.f[0] = p.maxValue.f[1] = 1.0f;
  k.parameters.push_back(p);
  pbParameter flags;
  flags.type = pbVariable::pbBool2;
  flags.setName("flags");
  flags.defaultValue.b[0] = 1;
  flags.maxValue.b[0] = flags.maxValue.b[1] = 1;
  k.parameters.push_back(flags);
  GraphPtr g = build(k);
  EXPECT_EQ(std::string(g->description.c_str()), "Pixel Bender Kernel : Blur\nversion : 2\nVendor : -\n\nSoft");
  PrintCapture::install();
  g->dumpGraphInfo();
  EXPECT_EQ(printed(0),
            "graph : Blur\nnodes:\n\t0 Node:Blur\nparameters:\n"
            "index:0\nparam : amount\ntype : float2\ndefaultValue:(0.500000, 1.000000, )\n"
            "minValue:(0.000000, 0.000000, )\nmaxValue:(1.000000, 1.000000, )\n"
            "index:1\nparam : flags\ntype : bool2\ndefaultValue:(true, false, )\nminValue:(false, false, )\n"
            "maxValue:(true, true, )\n");
  aeString line;
  g->parameters[0]->writePhotoShopParamDescription(line);
  EXPECT_EQ(std::string(line.c_str()), "amount = float2(0.500000, 1.000000)");
}

// The dump names a parameter by its 31-character name field, however long the declared name is.
TEST_F(Graphs, ParameterDumpShowsTheCutName) {
  pbKernelInfo k = kernelOf("Long", {}, "output pixel4 dst;\nvoid evaluatePixel(){ dst = pixel4(0.0); }\n");
  pbParameter p;
  p.type = pbVariable::pbInt;
  p.setName("aParameterWhoseNameIsLongerThanTheField");
  k.parameters.push_back(p);
  GraphPtr g = build(k);
  PrintCapture::install();
  g->parameters[0]->dumpParamInfo();
  EXPECT_EQ(printed(0),
            "param : aParameterWhoseNameIsLongerThan\ntype : int\ndefaultValue:(0, )\nminValue:(0, )\n"
            "maxValue:(0, )\n");
}

// After a frame (16 bits: the read-back scales pixel transfer) the state is the documented one.
TEST_F(Graphs, FrameLeavesTheDocumentedState) {
  GraphPtr g = build(kernelOf("Mix", {"src", "mask"}, kernels::add()));
  g->getImageNodeByIndex(0)->layerIndex = 0;
  HostBuffer layer(2, 4, 4);
  layer.fill(1000);
  RenderInfo info = frameOf(2, 4, 4);
  info.inputs[0] = layer.image(0);
  glActiveTexture(GL_TEXTURE3);
  HostBuffer out = renderAndRead(*g, info);
  GLint v = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &v);
  EXPECT_EQ(v, 0);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &v);
  EXPECT_EQ(v, 0);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &v);
  EXPECT_EQ(v, GL_TEXTURE0);
  for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) {
    GLfloat f = 0;
    glGetFloatv(scale, &f);
    EXPECT_EQ(f, 1.0f);
  }
  // Textures are back to one pixel between frames.
  for (NodeBase* n : g->nodes) {
    glBindTexture(GL_TEXTURE_2D, n->getGLTextureHandle());
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
  }
}

TEST_F(Graphs, DeletingTheGraphDeletesEveryOpenGLObject) {
  GraphPtr g = build(kernelOf("Mix", {"src", "mask"}, kernels::add()));
  std::vector<GLuint> textures = {g->getBlankTexture()}, frameBuffers, programs;
  for (NodeBase* n : g->nodes) {
    textures.push_back(n->getGLTextureHandle());
    if (n->nodeType() == 1) {
      frameBuffers.push_back(static_cast<Node*>(n)->impl->target.frameBuffer);
      programs.push_back(static_cast<Node*>(n)->impl->program);
    } else {
      frameBuffers.push_back(static_cast<ImageNode*>(n)->target.frameBuffer);
    }
  }
  g->getImageNodeByIndex(0)->layerIndex = 0;
  RenderInfo info = frame();
  renderAndRead(*g, info);
  for (GLuint t : textures) EXPECT_TRUE(glIsTexture(t));
  g.reset();
  for (GLuint t : textures) EXPECT_FALSE(glIsTexture(t)) << t;
  for (GLuint f : frameBuffers) EXPECT_FALSE(glIsFramebufferEXT(f)) << f;
  for (GLuint p : programs) EXPECT_FALSE(glIsProgram(p)) << p;
}


// Inputs src and mask go to units 1 and 2 and their pixel sizes to the shader's table; of two images on one
// layer, the pixels come from the first and the pixel size from the last.
TEST_F(Graphs, SocketsBindUnitsInOrderAndDescribeTheirPixels) {
  GraphPtr g = build(kernelOf("Sizes", {"src", "mask"},
                              "input image4 src;\ninput image4 mask;\noutput pixel4 dst;\n"
                              "void evaluatePixel(){ dst = pixel4(pixelSize(0), pixelSize(1))"
                              " + sampleNearest(src, outCoord()) + sampleNearest(mask, outCoord()); }\n"));
  g->getImageNodeByIndex(0)->layerIndex = 0;
  g->getImageNodeByIndex(1)->layerIndex = 1;
  // The layers hold transparent black, so sampling them adds nothing but keeps the samplers in the program.
  HostBuffer a(4, 1, 1), b(4, 1, 1), c(4, 1, 1);
  a.fill(0), b.fill(0), c.fill(0);
  RenderInfo info = frameOf(4, 1, 1);
  info.inputs[0] = a.image(0);
  info.inputs[0].pixelAspect = 2.0f;
  info.inputs[1] = b.image(1);
  info.inputs[1].pixelAspect = 0.5f;
  info.inputs[2] = c.image(1);
  info.inputs[2].pixelAspect = 3.0f;
  g->render(info);
  const GLuint program = static_cast<Node*>(g->nodes[0])->impl->program;
  GLint unit = 0;
  glGetUniformiv(program, glGetUniformLocation(program, "src"), &unit);
  EXPECT_EQ(unit, 1);
  glGetUniformiv(program, glGetUniformLocation(program, "mask"), &unit);
  EXPECT_EQ(unit, 2);
  HostBuffer out(4, 1, 1);
  pbImage o = out.image(0);
  g->nodes[0]->ReadPixels(o);
  g->clear();
  // dst is (src x, src y, mask x, mask y), written alpha first: (mask y, src x, src y, mask x).
  EXPECT_EQ(out.raw(0, 0, 0), 1.0f);
  EXPECT_EQ(out.raw(0, 0, 1), 2.0f);
  EXPECT_EQ(out.raw(0, 0, 2), 1.0f);
  EXPECT_EQ(out.raw(0, 0, 3), 3.0f);
}

// Reading a node that has not rendered since the last clear leaves the buffer as it was.
TEST_F(Graphs, ReadBeforeRenderWritesNothing) {
  GraphPtr g = build(kernelOf("Rotate", {"src"}, kernels::rotate()));
  HostBuffer out(1, 2, 2);
  out.fill(9);
  pbImage o = out.image(0);
  for (NodeBase* n : g->nodes) n->ReadPixels(o);
  for (uint8_t v : out.bytes) EXPECT_EQ(v, 9);
}

}  // namespace

namespace {

TEST_F(Graphs, RenderSizesNoTextureCanTakeRenderNothing) {
  GraphPtr g = build(kernelOf("Rotate", {"src"}, kernels::rotate()));
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  const uint32_t sizes[][2] = {{0, 4}, {4, 0}, {static_cast<uint32_t>(largest) + 1, 1}, {1, 0xFFFFFFFFu}};
  for (const auto& s : sizes) {
    g->render(frameOf(1, s[0], s[1]));
    for (NodeBase* n : g->nodes) EXPECT_FALSE(n->done) << s[0] << "x" << s[1];
    g->clear();
  }
}

}  // namespace
