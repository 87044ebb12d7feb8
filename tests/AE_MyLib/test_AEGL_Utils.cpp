/*
 * Tests the GL helper classes and free functions from AEGL_Utils.h on the context that
 * HostGLFixture provides: render targets, texture, frame, render and data buffers, shader
 * programs, and the error and version reports. Small helpers read GL state back after each call.
 * Each helper binds the object it queries, and the frame buffer helpers rebind 0 afterwards, so a
 * test can check that the library left no binding behind. The AEGLUtils fixture needs a clean
 * error state at the start and end of every test, so a test must consume each error it provokes
 * with glGetError. Parameterized suites run every color and depth mix of texture and render
 * buffer, and 8-bit, 16-bit and float world uploads; host handle counts check that memory taken
 * from the host is returned.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AEGL_Utils.h"
#include "HostGLFixture.h"

namespace {

// Runs f with stdout captured through gtest's internal capture and returns what was printed. Tests
// use it to compare the library's reports, or just to keep them out of the test log.
std::string printed(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Returns 0 when the query writes nothing, so a failed query reads as "unbound" rather than
// garbage.
GLint getInteger(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Leaves texture bound to target as a side effect, so callers that compare bindings reset
// GL_TEXTURE_2D first.
GLint textureLevelParameter(GLenum target, GLuint texture, GLenum name) {
  glBindTexture(target, texture);
  GLint value = 0;
  glGetTexLevelParameteriv(target, 0, name, &value);
  return value;
}

// Like the texture helper, this leaves the render buffer bound.
GLint renderBufferParameter(GLuint renderBuffer, GLenum name) {
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderBuffer);
  GLint value = 0;
  glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, name, &value);
  return value;
}

// What is attached at one point of a frame buffer: its object type and name.
struct Attached {
  // Object type as reported by GL: GL_NONE, GL_TEXTURE or GL_RENDERBUFFER_EXT.
  GLint type;
  GLint name;
  bool operator==(const Attached& o) const { return type == o.type && name == o.name; }
};

// Lets gtest print an Attached in failure messages, with the type in hex.
void PrintTo(const Attached& a, std::ostream* os) {
  *os << "{type 0x" << std::hex << a.type << ", name " << std::dec << a.name << "}";
}

// The name is queried only when something is attached. For an empty point the object-name query is
// not a valid request and would leave an error pending for TearDown, so name stays 0 there.
// Rebinding 0 at the end keeps the frame buffer binding checks meaningful.
Attached attachedAt(GLuint frameBuffer, GLenum attachment) {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
  Attached a{0, 0};
  glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT,
                                           &a.type);
  if (a.type != GL_NONE)
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT,
                                             &a.name);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  return a;
}

// Binds, checks status, then restores binding 0, the same pattern as attachedAt.
GLenum completeness(GLuint frameBuffer) {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  return status;
}

// Clears the frame buffer's color to the value and reads its first pixel back as floats.
std::array<float, 4> clearAndRead(GLuint frameBuffer, const std::array<float, 4>& rgba) {
  // The clear also touches depth, so a frame buffer with a depth attachment clears both. read
  // starts at -1 so an unwritten component cannot pass as a cleared 0.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
  glViewport(0, 0, 1, 1);
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  std::array<float, 4> read{-1, -1, -1, -1};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, read.data());
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  return read;
}

// Each test starts and ends without a pending OpenGL error, so an error a test does not expect fails it.
class AEGLUtils : public HostGLFixture {
 protected:
  // ASSERT stops the test at once if the fixture's own setup left an error, which would otherwise
  // be blamed on the test.
  void SetUp() override {
    HostGLFixture::SetUp();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  // EXPECT rather than ASSERT so HostGLFixture::TearDown still runs when an error is pending.
  void TearDown() override {
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    HostGLFixture::TearDown();
  }
};

// xgl family

struct TargetKinds {
  // The buffer kind chosen for each of the two attachments in one parameter.
  xglRenderTarget::attachmentBufferType color, depth;
};

// Enum values print as plain numbers.
void PrintTo(const TargetKinds& k, std::ostream* os) { *os << "{color " << k.color << ", depth " << k.depth << "}"; }

class AEGLRenderTarget : public AEGLUtils, public testing::WithParamInterface<TargetKinds> {};

// names keeps the GL names of color, depth and frame buffer so that they can be checked as freed
// after the target is deleted. out holds the constructor's reports for the error check after the
// block.
TEST_P(AEGLRenderTarget, IsCompleteRendersSizesAndReleasesEveryName) {
  const TargetKinds kinds = GetParam();
  std::string out;
  GLuint names[3] = {};
  {
    xglRenderTarget* target = nullptr;
    // Constructed inside printed so any error report it prints lands in out.
    out = printed([&] { target = new xglRenderTarget(kinds.color, kinds.depth); });
    ASSERT_NE(target, nullptr);
    const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0_EXT, GL_DEPTH_ATTACHMENT_EXT};
    for (int i = 0; i < 2; ++i) {
      // Index 0 is the color buffer and index 1 the depth buffer, matching attachments.
      ASSERT_NE(target->buffers[i], nullptr);
      // The expected attachment type follows bufferTypes; for example TextureBuffer gives
      // GL_TEXTURE.
      const GLint type = target->bufferTypes[i] == xglRenderTarget::TextureBuffer ? GL_TEXTURE : GL_RENDERBUFFER_EXT;
      EXPECT_EQ(attachedAt(target->getID(), attachments[i]), (Attached{type, GLint(target->buffers[i]->getID())}));
      names[i] = target->buffers[i]->getID();
    }
    names[2] = target->getID();
    // The target must already be complete straight after construction, before any setSize.
    EXPECT_EQ(completeness(target->getID()), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);

    // setSize takes width, height and a pixel type; here 640 x 480 with unsigned bytes.
    target->setSize(640, 480, GL_UNSIGNED_BYTE);
    EXPECT_EQ(completeness(target->getID()), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    const GLuint color = target->buffers[0]->getID(), depth = target->buffers[1]->getID();
    if (kinds.color == xglRenderTarget::TextureBuffer) {
      auto* texture = static_cast<xglTextureBuffer*>(target->buffers[0]);
      EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, color, GL_TEXTURE_WIDTH), 640);
      EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, color, GL_TEXTURE_HEIGHT), 480);
      // The internal format stays GL_RGBA32F_ARB even though the pixel type passed was unsigned
      // byte. The object records that type separately in pixelType.
      EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, color, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F_ARB);
      EXPECT_EQ(texture->format, GLenum(GL_RGBA));
      EXPECT_EQ(texture->pixelType, GLenum(GL_UNSIGNED_BYTE));
      // A float color buffer keeps values beyond 0..1.
      EXPECT_EQ(clearAndRead(target->getID(), {0.25f, 2.0f, -1.0f, 0.5f}),
                (std::array<float, 4>{0.25f, 2.0f, -1.0f, 0.5f}));
    } else {
      // A render-buffer color is checked for size only; its values below stay within 0..1 so
      // fixed-point storage round-trips them exactly.
      EXPECT_EQ(renderBufferParameter(color, GL_RENDERBUFFER_WIDTH_EXT), 640);
      EXPECT_EQ(renderBufferParameter(color, GL_RENDERBUFFER_HEIGHT_EXT), 480);
      EXPECT_EQ(clearAndRead(target->getID(), {0.0f, 1.0f, 0.0f, 1.0f}),
                (std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}));
    }
    if (kinds.depth == xglRenderTarget::TextureBuffer) {
      EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, depth, GL_TEXTURE_WIDTH), 640);
      // A depth texture keeps GL_DEPTH_COMPONENT as its internal format after resizing.
      EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, depth, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT);
    } else {
      EXPECT_EQ(renderBufferParameter(depth, GL_RENDERBUFFER_WIDTH_EXT), 640);
      // Only a nonzero depth size is required, since the bit count is the driver's choice.
      EXPECT_GT(renderBufferParameter(depth, GL_RENDERBUFFER_DEPTH_SIZE_EXT), 0);
    }

    // Binding a texture attachment binds it; a render buffer leaves the binding alone.
    const struct {
      xglRenderTarget::attachmentType which;
      GLuint name;
      bool isTexture;
    } attachmentsOf[2] = {{xglRenderTarget::Color, color, kinds.color == xglRenderTarget::TextureBuffer},
                          {xglRenderTarget::Depth, depth, kinds.depth == xglRenderTarget::TextureBuffer}};
    for (const auto& a : attachmentsOf) {
      // Resetting to 0 before each call lets a render-buffer attachment, which must not bind
      // anything, show as 0.
      glBindTexture(GL_TEXTURE_2D, 0);
      target->bindTextureOf(a.which);
      // On failure the attachment type value is printed to say which entry failed.
      EXPECT_EQ(GLuint(getInteger(GL_TEXTURE_BINDING_2D)), a.isTexture ? a.name : 0u) << a.which;
    }
    // Unbinds before deletion so no texture of the target is still bound when it is released.
    glBindTexture(GL_TEXTURE_2D, 0);
    delete target;
  }
  // Checked after the block, once the target is gone; out covers construction only.
  EXPECT_EQ(out.find("OpenGL Error"), std::string::npos) << out;
  for (int i = 0; i < 2; ++i) {
    // Each saved name is checked with the query for its own kind, since a texture name is not a
    // render buffer name.
    const bool texture = (i == 0 ? kinds.color : kinds.depth) == xglRenderTarget::TextureBuffer;
    EXPECT_FALSE(texture ? glIsTexture(names[i]) : glIsRenderbufferEXT(names[i])) << i;
  }
  EXPECT_FALSE(glIsFramebufferEXT(names[2]));
  // Every host allocation the target made must be returned; the one handle left is the call block,
  // per the message.
  EXPECT_EQ(host.handles().liveCount(), 1u) << "only the call block stays";
}

// Empty prefix; the generator gives names such as "ColorTextureDepthRenderBuffer".
INSTANTIATE_TEST_SUITE_P(, AEGLRenderTarget,
                         testing::Values(TargetKinds{xglRenderTarget::TextureBuffer, xglRenderTarget::TextureBuffer},
                                         TargetKinds{xglRenderTarget::TextureBuffer, xglRenderTarget::RenderBuffer},
                                         TargetKinds{xglRenderTarget::RenderBuffer, xglRenderTarget::TextureBuffer},
                                         TargetKinds{xglRenderTarget::RenderBuffer, xglRenderTarget::RenderBuffer}),
                         [](const testing::TestParamInfo<TargetKinds>& info) {
                           auto name = [](xglRenderTarget::attachmentBufferType t) {
                             // The literal converts to std::string to match the other branch of
                             // the conditional.
                             return t == xglRenderTarget::TextureBuffer ? std::string("Texture") : "RenderBuffer";
                           };
                           return "Color" + name(info.param.color) + "Depth" + name(info.param.depth);
                         });

TEST_F(AEGLUtils, RenderTargetWithoutAnAttachmentSkipsIt) {
  // An unknown buffer type, and host memory refused for a buffer object, both leave that attachment out.
  const auto unknown = static_cast<xglRenderTarget::attachmentBufferType>(7);
  {
    // An unknown depth kind leaves buffers[1] null and the depth point empty. The frame buffer is
    // still complete with color alone.
    xglRenderTarget target(xglRenderTarget::TextureBuffer, unknown);
    EXPECT_EQ(target.buffers[1], nullptr);
    EXPECT_EQ(attachedAt(target.getID(), GL_DEPTH_ATTACHMENT_EXT).type, GL_NONE);
    EXPECT_EQ(completeness(target.getID()), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    // setSize and both bindTextureOf calls must tolerate the missing depth buffer. The second call
    // also passes an attachment value outside the enum, and neither call may bind anything.
    target.setSize(8, 4, GL_FLOAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    target.bindTextureOf(xglRenderTarget::Depth);
    target.bindTextureOf(static_cast<xglRenderTarget::attachmentType>(5));
    EXPECT_EQ(getInteger(GL_TEXTURE_BINDING_2D), 0);
  }
  // The next host allocation fails. The assertions below show that it is the color buffer's, so
  // color is allocated before depth.
  host.handles().failNthNew(1);
  {
    xglRenderTarget target(xglRenderTarget::TextureBuffer, xglRenderTarget::RenderBuffer);
    EXPECT_EQ(target.buffers[0], nullptr);
    ASSERT_NE(target.buffers[1], nullptr);
    EXPECT_EQ(attachedAt(target.getID(), GL_COLOR_ATTACHMENT0_EXT).type, GL_NONE);
    EXPECT_EQ(attachedAt(target.getID(), GL_DEPTH_ATTACHMENT_EXT).type, GL_RENDERBUFFER_EXT);
    // setSize and bindTextureOf must skip the null color buffer without GL errors, which TearDown
    // would catch.
    target.setSize(8, 4, GL_UNSIGNED_BYTE);
    target.bindTextureOf(xglRenderTarget::Color);
  }
  // Both targets, including the half-built one, return their host memory.
  EXPECT_EQ(host.handles().liveCount(), 1u);
}

TEST_F(AEGLUtils, TextureBufferStoresItsImageAndUploadsOnlyIn2D) {
  xglTextureBuffer* planar = nullptr;
  // Construction reports are discarded here; only the defaults that the constructor stores are
  // checked.
  printed([&] { planar = new xglTextureBuffer(GL_TEXTURE_2D); });
  ASSERT_NE(planar, nullptr);
  EXPECT_EQ(planar->internalFormat, GLenum(GL_RGBA32F_ARB));
  EXPECT_EQ(planar->format, GLenum(GL_RGBA));
  EXPECT_EQ(planar->pixelType, GLenum(GL_UNSIGNED_BYTE));
  // With a 2D target, setImage prints two "No Error." reports, one for each error check it makes.
  const std::string reports =
      printed([&] { planar->setImage(0, GL_RGBA8, 3, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); });
  EXPECT_EQ(reports, "No Error.\nNo Error.\n");
  // The width and internal format passed to setImage reach GL; null data still allocates level-0
  // storage.
  EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, planar->id, GL_TEXTURE_WIDTH), 3);
  EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, planar->id, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);

  // Only the stored fields change for a 1-D texture; it is bound but gets no storage.
  xglTextureBuffer line(GL_TEXTURE_1D);
  // For a 1-D target setImage prints nothing and uploads nothing, yet the fields are updated and
  // the texture is bound.
  EXPECT_EQ(printed([&] { line.setImage(0, GL_RGBA8, 16, 1, 0, GL_BGRA, GL_FLOAT, nullptr); }), "");
  EXPECT_EQ(GLuint(getInteger(GL_TEXTURE_BINDING_1D)), line.id);
  EXPECT_EQ(line.width, 16);
  EXPECT_EQ(line.internalFormat, GLenum(GL_RGBA8));
  EXPECT_EQ(line.format, GLenum(GL_BGRA));
  EXPECT_EQ(line.pixelType, GLenum(GL_FLOAT));
  // Width 0 shows that level 0 of the 1-D texture never received storage.
  EXPECT_EQ(textureLevelParameter(GL_TEXTURE_1D, line.id, GL_TEXTURE_WIDTH), 0);

  // Parameters, the defaults among them, reach the texture.
  planar->setParameter(GL_TEXTURE_WRAP_S, GL_REPEAT);
  planar->setDefaultParameters();
  const struct {
    GLenum name;
    GLint value;
  } defaults[] = {{GL_TEXTURE_WRAP_S, GL_CLAMP},
                  {GL_TEXTURE_WRAP_T, GL_CLAMP},
                  {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                  {GL_TEXTURE_MIN_FILTER, GL_LINEAR}};
  // The query reads the texture currently bound to GL_TEXTURE_2D, which is still planar's.
  for (const auto& d : defaults) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, d.name, &value);
    EXPECT_EQ(value, d.value) << std::hex << d.name;
  }
  const GLuint name = planar->id;
  delete planar;
  // Deleting the object releases its texture name.
  EXPECT_FALSE(glIsTexture(name));
}

TEST_F(AEGLUtils, FrameBufferAttachesAndUnattachesTexturesAndRenderBuffers) {
  xglFrameBuffer frameBuffer;
  textureBufferClass volume(GL_TEXTURE_3D), planar(GL_TEXTURE_2D), line(GL_TEXTURE_1D);
  // Gives storage to the texture bound on GL_TEXTURE_3D, which is volume's, since the other two
  // use other targets: 2 x 2 with 4 layers, so layer 3 is the last valid one.
  glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 2, 2, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  renderBufferClass renderBuffer;
  renderBuffer.Storage(GL_RGBA8, 2, 2);

  // Arguments are target, texture, attachment point, mip level 0 and layer 3; the layer is checked
  // through the z-offset query below.
  frameBuffer.attachTexture(GL_TEXTURE_3D, volume.GetID(), GL_COLOR_ATTACHMENT0_EXT, 0, 3);
  EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
  EXPECT_EQ(attachedAt(frameBuffer.getID(), GL_COLOR_ATTACHMENT0_EXT), (Attached{GL_TEXTURE, GLint(volume.GetID())}));
  // The z-offset query needs the frame buffer bound, and it is unbound again before the check.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer.getID());
  GLint layer = -1;
  glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                           GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_3D_ZOFFSET_EXT, &layer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  EXPECT_EQ(layer, 3);

  frameBuffer.attachTexture(GL_TEXTURE_2D, planar.GetID(), GL_COLOR_ATTACHMENT0_EXT + 1, 0, 0);
  frameBuffer.attachTexture(GL_TEXTURE_1D, line.GetID(), GL_COLOR_ATTACHMENT0_EXT + 2, 0, 0);
  // A cube-map target with a 2D texture is expected to attach nothing, so point 3 stays empty.
  frameBuffer.attachTexture(GL_TEXTURE_CUBE_MAP, planar.GetID(), GL_COLOR_ATTACHMENT0_EXT + 3, 0, 0);
  frameBuffer.attachRenderBuffer(renderBuffer.GetID(), GL_COLOR_ATTACHMENT0_EXT + 4);
  EXPECT_EQ(attachedAt(frameBuffer.getID(), GL_COLOR_ATTACHMENT0_EXT + 1),
            (Attached{GL_TEXTURE, GLint(planar.GetID())}));
  EXPECT_EQ(attachedAt(frameBuffer.getID(), GL_COLOR_ATTACHMENT0_EXT + 2), (Attached{GL_TEXTURE, GLint(line.GetID())}));
  EXPECT_EQ(attachedAt(frameBuffer.getID(), GL_COLOR_ATTACHMENT0_EXT + 3).type, GL_NONE);
  EXPECT_EQ(attachedAt(frameBuffer.getID(), GL_COLOR_ATTACHMENT0_EXT + 4),
            (Attached{GL_RENDERBUFFER_EXT, GLint(renderBuffer.GetID())}));

  // Point 3 was never attached, so unattach must also handle an empty point without error. Each
  // call must leave the frame buffer binding at 0.
  for (GLenum a : {GL_COLOR_ATTACHMENT0_EXT + 1, GL_COLOR_ATTACHMENT0_EXT + 4, GL_COLOR_ATTACHMENT0_EXT + 3}) {
    frameBuffer.unattach(a);
    EXPECT_EQ(attachedAt(frameBuffer.getID(), a).type, GL_NONE) << a;
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
  }
  // The plain frame buffer does the same through its own names.
  frameBufferClass plain;
  plain.AttachTexture(GL_TEXTURE_2D, planar.GetID(), GL_COLOR_ATTACHMENT0_EXT, 0, 0);
  plain.AttachRenderBuffer(renderBuffer.GetID(), GL_COLOR_ATTACHMENT0_EXT + 1);
  EXPECT_EQ(attachedAt(plain.GetID(), GL_COLOR_ATTACHMENT0_EXT), (Attached{GL_TEXTURE, GLint(planar.GetID())}));
  plain.Unattach(GL_COLOR_ATTACHMENT0_EXT);
  plain.Unattach(GL_COLOR_ATTACHMENT0_EXT + 1);
  EXPECT_EQ(attachedAt(plain.GetID(), GL_COLOR_ATTACHMENT0_EXT).type, GL_NONE);
  EXPECT_EQ(attachedAt(plain.GetID(), GL_COLOR_ATTACHMENT0_EXT + 1).type, GL_NONE);
  plain.Bind();
  EXPECT_EQ(GLuint(getInteger(GL_FRAMEBUFFER_BINDING_EXT)), plain.GetID());
  plain.Disable();
  EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
}

TEST_F(AEGLUtils, OwnersReleaseTheirNames) {
  // Names are saved before the block so they can be checked as released after every owner has been
  // destroyed.
  GLuint frameBuffer = 0, bound = 0, renderBuffer = 0, texture = 0, buffer = 0, replacedTexture = 0,
         replacedRenderBuffer = 0;
  {
    frameBufferClass f;
    // f is left bound so its destructor must restore binding 0, which the check after the block
    // verifies.
    f.Bind();
    frameBuffer = f.GetID();
    EXPECT_TRUE(glIsFramebufferEXT(frameBuffer));
    xglFrameBuffer x;
    // A frame buffer name only becomes an object once it is bound, so glIsFramebufferEXT being
    // true shows that attachTexture bound x.
    x.attachTexture(GL_TEXTURE_2D, 0, GL_COLOR_ATTACHMENT0_EXT, 0, 0);
    bound = x.getID();
    EXPECT_TRUE(glIsFramebufferEXT(bound));

    textureBufferClass t(GL_TEXTURE_2D);
    texture = t.GetID();
    replacedTexture = texture;
    // init replaces the texture, releasing the old name and resetting the target to 0.
    t.init();
    EXPECT_FALSE(glIsTexture(replacedTexture)) << "init releases the texture it replaces";
    EXPECT_EQ(t.target, 0u);
    // The new name is set to 2D and bound, because a texture name only counts as a texture once it
    // has been bound.
    t.SetTextureType(GL_TEXTURE_2D);
    t.Bind();
    texture = t.GetID();

    renderBufferClass r;
    // Storage binds the render buffer, so its name is a real object before init replaces it.
    r.Storage(GL_RGBA8, 1, 1);
    replacedRenderBuffer = r.GetID();
    r.init();
    EXPECT_FALSE(glIsRenderbufferEXT(replacedRenderBuffer)) << "init releases the render buffer it replaces";
    // Storage is called again so the replacement name is also a render buffer object when tested.
    r.Storage(GL_RGBA8, 1, 1);
    renderBuffer = r.GetID();

    dataBufferClass d(GL_ARRAY_BUFFER);
    // Binding turns the generated name into a buffer object so glIsBuffer can see it.
    d.Bind();
    buffer = d.id;
    for (GLuint name : {texture}) EXPECT_TRUE(glIsTexture(name));
    EXPECT_TRUE(glIsRenderbufferEXT(renderBuffer));
    EXPECT_TRUE(glIsBuffer(buffer));
  }
  // Leaving the block destroyed every owner, so each saved name must now be gone.
  EXPECT_FALSE(glIsFramebufferEXT(frameBuffer));
  EXPECT_FALSE(glIsFramebufferEXT(bound));
  EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), 0) << "the plain frame buffer unbinds before it dies";
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_FALSE(glIsRenderbufferEXT(renderBuffer));
  EXPECT_FALSE(glIsBuffer(buffer));
}

// The plain textures: binding follows the target, and nothing happens without one.
TEST_F(AEGLUtils, PlainTextureBindsAndUploadsOnlyWithATarget) {
  // A default-constructed texture has target 0, and calls that need a target do nothing with GL.
  textureBufferClass none;
  EXPECT_EQ(none.target, 0u);
  glBindTexture(GL_TEXTURE_2D, 0);
  const unsigned char pixel[4] = {1, 2, 3, 4};
  none.SetImage(0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(getInteger(GL_TEXTURE_BINDING_2D), 0);
  // The id was never bound, so GL does not yet treat it as a texture.
  EXPECT_FALSE(glIsTexture(none.id)) << "never bound";
  // With target 0, SetParameter still reaches GL and raises GL_INVALID_ENUM. The error is consumed
  // at once so TearDown sees none.
  none.SetParameter(GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));

  textureBufferClass planar(GL_TEXTURE_2D);
  // Constructing with a target binds the new texture.
  EXPECT_EQ(GLuint(getInteger(GL_TEXTURE_BINDING_2D)), planar.GetID());
  // SetDefaultParameters prints one report.
  EXPECT_EQ(printed([&] { planar.SetDefaultParameters(); }), "No Error.\n");
  GLint wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
  EXPECT_EQ(wrap, GL_CLAMP);
  planar.SetImage(0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  unsigned char back[4] = {};
  // Reads back the texture bound to GL_TEXTURE_2D, still planar's, and expects the pixel's four
  // bytes unchanged.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
  EXPECT_EQ(std::memcmp(back, pixel, 4), 0);

  textureBufferClass line(GL_TEXTURE_1D);
  line.SetImage(0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // As with xglTextureBuffer, SetImage gives a 1-D texture no storage.
  EXPECT_EQ(textureLevelParameter(GL_TEXTURE_1D, line.GetID(), GL_TEXTURE_WIDTH), 0);
}

// Host worlds: pixels in A, R, G, B order with padded rows.
struct World {
  // bytes holds rowPixels pixels per row, so with width below rowPixels every row ends in padding.
  // For example 3 wide in rows of 5 with 4-byte pixels gives rowbytes 20 and 40 bytes.
  std::vector<unsigned char> bytes;
  // def.data points into bytes, so a copy of a World would still point at the original's pixels.
  // Returning by value relies on elision or the vector move keeping the same buffer.
  PF_LayerDef def{};
  World(int width, int height, int pixelBytes, int rowPixels) : bytes(size_t(rowPixels) * height * pixelBytes) {
    def.width = width;
    def.height = height;
    def.rowbytes = rowPixels * pixelBytes;
    def.data = reinterpret_cast<PF_PixelPtr>(bytes.data());
  }
  template <class Pixel>
  Pixel& at(int x, int y) {
    // The row is found by rowbytes, not by width, so padding is skipped. Then x indexes pixels of
    // the given type.
    return reinterpret_cast<Pixel*>(bytes.data() + size_t(y) * def.rowbytes)[x];
  }
};

// A 3 x 2 world, its pixels and their expected float values (red, green, blue, alpha) for each depth.
struct UploadCase {
  // Used as the test name suffix and in failure output.
  const char* name;
  // The pixel type handed to unpackWorld, which also picks the host pixel struct in makeWorld.
  GLenum type;
  // Bytes per host pixel: 4 for 8-bit, 8 for 16-bit, 16 for float.
  int pixelBytes;
  float tolerance;  // the plain texture keeps the depth; xglTextureBuffer keeps 8 bits
};

void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

class AEGLWorldUpload : public AEGLUtils, public testing::WithParamInterface<UploadCase> {
 protected:
  // Pixel (x, y) has alpha 1, red x / 2, green y, blue 0.25 (16-bit: in host units of 32768).
  World makeWorld() {
    const UploadCase c = GetParam();
    // A 3 x 2 world stored in rows of 5 pixels, so the upload must honor the row stride.
    World w(3, 2, c.pixelBytes, 5);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        // Across x = 0, 1, 2 red is 0, 0.5 and 1. In 8-bit it truncates to 0, 127 and 255, and
        // blue is stored as 64. In 16-bit the host's full scale is 32768, so blue is 8192.
        const float a = 1.0f, r = x / 2.0f, g = float(y), b = 0.25f;
        if (c.type == GL_UNSIGNED_BYTE)
          w.at<PF_Pixel>(x, y) = {255, static_cast<A_u_char>(r * 255), static_cast<A_u_char>(g * 255), 64};
        else if (c.type == GL_UNSIGNED_SHORT)
          w.at<PF_Pixel16>(x, y) = {32768, static_cast<A_u_short>(r * 32768), static_cast<A_u_short>(g * 32768), 8192};
        else
          w.at<PF_PixelFloat>(x, y) = {a, r, g, b};
      }
    return w;
  }
  // The upload reads the host's A, R, G, B as OpenGL's A, B, G, R: the texture's red holds the host's blue.
  void expectTexture(GLuint texture, float tolerance) {
    // Starts at -1 so a component that is never read back fails every comparison.
    std::vector<float> rgba(3 * 2 * 4, -1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    ASSERT_EQ(textureLevelParameter(GL_TEXTURE_2D, texture, GL_TEXTURE_WIDTH), 3);
    ASSERT_EQ(textureLevelParameter(GL_TEXTURE_2D, texture, GL_TEXTURE_HEIGHT), 2);
    // Pack row length 0 reads back tightly, 3 pixels per row, whatever unpack row length the
    // upload left.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba.data());
    // Expected texture red is the host's blue: 64/255 in 8-bit and 0.25 otherwise.
    const float quarter = GetParam().type == GL_UNSIGNED_BYTE ? 64 / 255.0f : 0.25f;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const float* p = &rgba[(y * 3 + x) * 4];
        // Expected texture blue is the host's red. In 8-bit the truncation is mirrored: x = 1
        // gives int(127.5) = 127, so 127/255.
        const float r = GetParam().type == GL_UNSIGNED_BYTE ? int(x / 2.0f * 255) / 255.0f : x / 2.0f;
        EXPECT_NEAR(p[0], quarter, tolerance) << x << "," << y;
        EXPECT_NEAR(p[1], float(y), tolerance) << x << "," << y;
        EXPECT_NEAR(p[2], r, tolerance) << x << "," << y;
        EXPECT_NEAR(p[3], 1.0f, tolerance) << x << "," << y;
      }
  }
  // Whatever the upload does to the pixel transfer scales, all four must read 1 afterwards.
  void expectScalesOne() {
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) {
      GLfloat value = 0;
      glGetFloatv(scale, &value);
      EXPECT_EQ(value, 1.0f) << std::hex << scale;
    }
  }
};

TEST_P(AEGLWorldUpload, BothTextureKindsReadTheWorldsPixels) {
  World w = makeWorld();
  xglTextureBuffer* texture = nullptr;
  printed([&] { texture = new xglTextureBuffer(GL_TEXTURE_2D); });
  ASSERT_NE(texture, nullptr);
  // Reports are swallowed; the row length the world needs must remain set afterwards.
  printed([&] { texture->unpackWorld(&w.def, GetParam().type, GetParam().pixelBytes); });
  EXPECT_EQ(getInteger(GL_UNPACK_ROW_LENGTH), 5) << "the world's row length stays set";
  expectScalesOne();
  EXPECT_EQ(texture->internalFormat, GLenum(GL_RGBA));
  EXPECT_EQ(texture->format, GLenum(GL_ABGR_EXT));
  // xglTextureBuffer keeps 8 bits, per the UploadCase field note, so every depth gets about half
  // an 8-bit step of tolerance.
  expectTexture(texture->id, 0.501f / 255);
  delete texture;

  textureBufferClass plain(GL_TEXTURE_2D);
  // Resetting to 0 makes the next check prove that the plain texture itself set row length 5.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  plain.unpackWorld(&w.def, GetParam().type, GetParam().pixelBytes);
  EXPECT_EQ(getInteger(GL_UNPACK_ROW_LENGTH), 5);
  expectScalesOne();
  const GLint internal = textureLevelParameter(GL_TEXTURE_2D, plain.GetID(), GL_TEXTURE_INTERNAL_FORMAT);
  // The plain texture's storage follows the pixel depth: float gives GL_RGBA32F_ARB, 16-bit gives
  // GL_RGBA16 and 8-bit gives GL_RGBA.
  EXPECT_EQ(internal, GetParam().type == GL_FLOAT            ? GL_RGBA32F_ARB
                      : GetParam().type == GL_UNSIGNED_SHORT ? GL_RGBA16
                                                             : GL_RGBA);
  expectTexture(plain.GetID(), GetParam().tolerance);
}

// Worlds that would make OpenGL read past their pixels, or that have none, upload nothing.
TEST_P(AEGLWorldUpload, RefusedWorldsUploadNothing) {
  const UploadCase c = GetParam();
  World w = makeWorld();
  PF_LayerDef noPixels = w.def;
  noPixels.data = nullptr;
  PF_LayerDef shortRows = w.def;
  // Rows 2 pixels long are shorter than the 3-pixel width.
  shortRows.rowbytes = 2 * c.pixelBytes;
  PF_LayerDef negativeRows = w.def;
  negativeRows.rowbytes = -w.def.rowbytes;
  const struct {
    const char* what;
    PF_LayerDef const* world;
    // Bytes per pixel passed to unpackWorld. Halving it, for example 4 to 2 in 8-bit, makes a
    // pixel smaller than its type needs.
    int bytesPerPixel;
  } refused[] = {{"null world", nullptr, c.pixelBytes},
                 {"no pixels", &noPixels, c.pixelBytes},
                 {"no pixel size", &w.def, 0},
                 {"negative pixel size", &w.def, -4},
                 {"pixels smaller than the type's", &w.def, c.pixelBytes / 2},
                 {"rows shorter than the width", &shortRows, c.pixelBytes},
                 {"negative row bytes", &negativeRows, c.pixelBytes}};
  for (const auto& r : refused) {
    // Fresh textures and row length 0 for each case, so a leftover from an earlier case cannot
    // pass for a refusal.
    textureBufferClass plain(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    plain.unpackWorld(r.world, c.type, r.bytesPerPixel);
    xglTextureBuffer texture(GL_TEXTURE_2D);
    // A refused world makes xglTextureBuffer print nothing at all, not even "No Error.".
    EXPECT_EQ(printed([&] { texture.unpackWorld(r.world, c.type, r.bytesPerPixel); }), "") << r.what;
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, plain.GetID(), GL_TEXTURE_WIDTH), 0) << r.what;
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, texture.id, GL_TEXTURE_WIDTH), 0) << r.what;
    // A refused upload must not change the unpack row length either.
    EXPECT_EQ(getInteger(GL_UNPACK_ROW_LENGTH), 0) << r.what;
  }
}

// Tolerances: half an 8-bit step, one 16-bit step, and exact for float.
INSTANTIATE_TEST_SUITE_P(, AEGLWorldUpload,
                         testing::Values(UploadCase{"Bits8", GL_UNSIGNED_BYTE, 4, 0.5f / 255},
                                         UploadCase{"Bits16", GL_UNSIGNED_SHORT, 8, 1.0f / 65535},
                                         UploadCase{"Float", GL_FLOAT, 16, 0.0f}),
                         [](const testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.name); });

// Parameters are (color render buffer, depth render buffer); true picks a render buffer and false
// a texture, per the checks on colorIsTexture.
class AEGLFrameBufferMaster : public AEGLUtils, public testing::WithParamInterface<std::pair<bool, bool>> {
 protected:
  struct Names {
    GLuint frameBuffer;
    std::vector<GLuint> textures, renderBuffers;
  };
  // Textures and render buffers each fill their own array, color first and then depth. For
  // example, a texture color and a render-buffer depth give textures[0] for color and
  // renderBuffers[0] for depth. textureCount sizes both lists: 2 - textureCount render buffers.
  static Names namesOf(const frameBufferMaster& m) {
    Names n{m.GetID(), {}, {}};
    const int textureCount = int(m.colorIsTexture) + int(m.depthIsTexture);
    for (int i = 0; i < textureCount; ++i) n.textures.push_back(m.textures[i].GetID());
    for (int i = 0; i < 2 - textureCount; ++i) n.renderBuffers.push_back(m.renderBuffers[i]);
    return n;
  }
  // Every name saved by namesOf must no longer be an object of its kind.
  static void expectReleased(const Names& n) {
    EXPECT_FALSE(glIsFramebufferEXT(n.frameBuffer));
    for (GLuint t : n.textures) EXPECT_FALSE(glIsTexture(t)) << t;
    for (GLuint r : n.renderBuffers) EXPECT_FALSE(glIsRenderbufferEXT(r)) << r;
  }
  // The color and depth attachments are the master's own and the frame buffer is complete.
  static void expectAttached(const frameBufferMaster& m) {
    const Names n = namesOf(m);
    size_t t = 0, r = 0;
    // t and r advance color first and then depth, the same order namesOf uses.
    const Attached color = m.colorIsTexture ? Attached{GL_TEXTURE, GLint(n.textures.at(t++))}
                                            : Attached{GL_RENDERBUFFER_EXT, GLint(n.renderBuffers.at(r++))};
    const Attached depth = m.depthIsTexture ? Attached{GL_TEXTURE, GLint(n.textures.at(t++))}
                                            : Attached{GL_RENDERBUFFER_EXT, GLint(n.renderBuffers.at(r++))};
    EXPECT_EQ(attachedAt(m.GetID(), GL_COLOR_ATTACHMENT0_EXT), color);
    EXPECT_EQ(attachedAt(m.GetID(), GL_DEPTH_ATTACHMENT_EXT), depth);
    EXPECT_EQ(completeness(m.GetID()), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
  }
};

TEST_P(AEGLFrameBufferMaster, AttachesSizesRebuildsAndReleases) {
  // colorRB and depthRB are the two flags as passed to the constructor.
  const auto [colorRB, depthRB] = GetParam();
  frameBufferMaster* master = nullptr;
  const std::string out = printed([&] { master = new frameBufferMaster(colorRB, depthRB); });
  EXPECT_EQ(out.find("OpenGL Error"), std::string::npos) << out;
  EXPECT_EQ(master->colorIsTexture, !colorRB);
  EXPECT_EQ(master->depthIsTexture, !depthRB);
  // The texture array is absent only when both kinds are render buffers, and the render-buffer
  // array only when both are textures.
  EXPECT_EQ(master->textures == nullptr, colorRB && depthRB);
  EXPECT_EQ(master->renderBuffers == nullptr, !colorRB && !depthRB);
  expectAttached(*master);

  master->SetSize(64, 32, GL_UNSIGNED_BYTE);
  EXPECT_EQ(completeness(master->GetID()), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
  const Names n = namesOf(*master);
  // Color is index 0 of its list and depth the last, following namesOf's order.
  const GLuint color = master->colorIsTexture ? n.textures[0] : n.renderBuffers[0];
  const GLuint depth = master->depthIsTexture ? n.textures.back() : n.renderBuffers.back();
  if (master->colorIsTexture) {
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, color, GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, color, GL_TEXTURE_HEIGHT), 32);
  } else {
    EXPECT_EQ(renderBufferParameter(color, GL_RENDERBUFFER_WIDTH_EXT), 64);
    EXPECT_EQ(renderBufferParameter(color, GL_RENDERBUFFER_HEIGHT_EXT), 32);
  }
  if (master->depthIsTexture) {
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, depth, GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, depth, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT);
  } else {
    EXPECT_EQ(renderBufferParameter(depth, GL_RENDERBUFFER_HEIGHT_EXT), 32);
    EXPECT_GT(renderBufferParameter(depth, GL_RENDERBUFFER_DEPTH_SIZE_EXT), 0);
  }
  // Components of exactly 0 and 1 read back unchanged from any color storage.
  EXPECT_EQ(clearAndRead(master->GetID(), {1.0f, 0.0f, 1.0f, 1.0f}), (std::array<float, 4>{1.0f, 0.0f, 1.0f, 1.0f}));

  glBindTexture(GL_TEXTURE_2D, 0);
  // Each bind call binds only a texture attachment; for a render buffer the binding stays 0.
  master->BindColorTexture();
  EXPECT_EQ(GLuint(getInteger(GL_TEXTURE_BINDING_2D)), master->colorIsTexture ? color : 0u);
  glBindTexture(GL_TEXTURE_2D, 0);
  master->BindDepthTexture();
  EXPECT_EQ(GLuint(getInteger(GL_TEXTURE_BINDING_2D)), master->depthIsTexture ? depth : 0u);

  // Building again on the same object releases what it had, then makes the other kinds.
  printed([&] { master->initialize(!colorRB, !depthRB); });
  expectReleased(n);
  expectAttached(*master);
  const Names rebuilt = namesOf(*master);
  delete master;
  expectReleased(rebuilt);
  EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
  // The host arrays the master took are all returned; the one handle left is the one every test
  // keeps.
  EXPECT_EQ(host.handles().liveCount(), 1u) << "the arrays go back to the host";
}

INSTANTIATE_TEST_SUITE_P(, AEGLFrameBufferMaster,
                         testing::Values(std::make_pair(false, false), std::make_pair(false, true),
                                         std::make_pair(true, false), std::make_pair(true, true)),
                         [](const testing::TestParamInfo<std::pair<bool, bool>>& info) {
                           // Generates names such as "ColorTextureDepthRenderBuffer".
                           return std::string(info.param.first ? "ColorRenderBuffer" : "ColorTexture") +
                                  (info.param.second ? "DepthRenderBuffer" : "DepthTexture");
                         });

TEST_F(AEGLUtils, FrameBufferMasterWithoutHostMemoryHasNoAttachments) {
  // The first host allocation fails. The constructor's note shows it is the render-buffer array,
  // so that array is allocated before the texture array.
  host.handles().failNthNew(1);
  {
    frameBufferMaster master(true, false);  // the render-buffer array is refused, the texture array is not
    EXPECT_EQ(master.renderBuffers, nullptr);
    ASSERT_NE(master.textures, nullptr);
    EXPECT_EQ(attachedAt(master.GetID(), GL_COLOR_ATTACHMENT0_EXT).type, GL_NONE);
    EXPECT_EQ(attachedAt(master.GetID(), GL_DEPTH_ATTACHMENT_EXT).type, GL_TEXTURE);
    // SetSize and BindColorTexture must cope with the missing render-buffer array without GL
    // errors.
    master.SetSize(4, 4, GL_UNSIGNED_BYTE);
    master.BindColorTexture();
  }
  EXPECT_EQ(host.handles().liveCount(), 1u);
}

TEST_F(AEGLUtils, DataBufferUploadsOnlyWithATarget) {
  const float data[6] = {1, 2, 3, 4, 5, 6};
  dataBufferClass none;
  // With no target, the three-argument BufferData and Bind do nothing with GL, so the id never
  // becomes a buffer.
  none.BufferData(sizeof data, data, GL_STATIC_DRAW);
  none.Bind();
  EXPECT_FALSE(glIsBuffer(none.id)) << "never bound";

  // The four-argument form records the target, binds the buffer and uploads the data, and the data
  // reads back byte for byte.
  none.BufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
  EXPECT_EQ(none.target, GLenum(GL_ARRAY_BUFFER));
  EXPECT_EQ(GLuint(getInteger(GL_ARRAY_BUFFER_BINDING)), none.id);
  GLint size = 0;
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_EQ(size, GLint(sizeof data));
  float back[6] = {};
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof back, back);
  EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);

  dataBufferClass elements;
  // Bind with a target binds to that target.
  elements.Bind(GL_ELEMENT_ARRAY_BUFFER);
  EXPECT_EQ(GLuint(getInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING)), elements.id);
  // Both bindings are reset so later tests start unbound.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Programs

const char* const kVertex =
    "uniform mat2 m2; uniform mat3 m3; uniform mat4 m4;\n"
    "void main() { gl_Position = m4 * gl_Vertex + vec4(m3[0] + vec3(m2[1], 0.0), 0.0); }\n";
// Every uniform feeds gl_FragColor, and m2, m3 and m4 feed gl_Position, so the linker keeps each
// one active and each has a location.
const char* const kFragment =
    "uniform float f1; uniform vec2 f2; uniform vec3 f3; uniform vec4 f4;\n"
    "uniform int i1; uniform ivec2 i2; uniform ivec3 i3; uniform ivec4 i4;\n"
    "void main() { gl_FragColor = f4 + vec4(f3, f1) + vec4(f2, 0.0, 0.0)\n"
    "  + vec4(float(i1 + i2.x + i2.y + i3.x + i3.y + i3.z + i4.x + i4.y + i4.z + i4.w)); }\n";
// Fails to compile on an undeclared identifier, whose name appears in the log.
const char* const kBroken = "void main() { gl_Position = undeclared; }\n";
// Compiles, but a program without main cannot link.
const char* const kNoMain = "void helper() {}\n";

TEST_F(AEGLUtils, ProgramCompilesSetsUniformsAndClears) {
  programBufferClass p;
  EXPECT_FALSE(p.IsValid());
  int failed = -1;
  // On success compileDirect returns 0 and prints nothing.
  EXPECT_EQ(printed([&] { failed = p.compileDirect(kVertex, kFragment); }), "");
  ASSERT_EQ(failed, 0);
  EXPECT_TRUE(p.IsValid());
  EXPECT_EQ(getInteger(GL_CURRENT_PROGRAM), 0) << "left linked but not in use";
  p.Bind();
  EXPECT_EQ(GLuint(getInteger(GL_CURRENT_PROGRAM)), p.program);

  p.uniform("f1", 1.5f);
  p.uniform("f2", 1.0f, 2.0f);
  p.uniform("f3", 1.0f, 2.0f, 3.0f);
  p.uniform("f4", 1.0f, 2.0f, 3.0f, 4.0f);
  p.uniform("i1", 7);
  p.uniform("i2", 1, 2);
  p.uniform("i3", 1, 2, 3);
  p.uniform("i4", 1, 2, 3, 4);
  const float m4[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Size 2 takes the first 4 floats and size 3 the first 9. GL_TRUE transposes, so 1..9 are stored
  // as 1, 4, 7, 2, 5, 8, 3, 6, 9.
  p.uniformMatrix("m2", 2, 1, GL_FALSE, m4);
  p.uniformMatrix("m3", 3, 1, GL_TRUE, m4);
  p.uniformMatrix("m4", 4, 1, GL_FALSE, m4);
  p.uniformMatrix("m4", 5, 1, GL_FALSE, m4 + 1);  // no such size: m4 keeps its values
  // The vectors are sized for the largest uniform, then trimmed to its component count.
  auto floats = [&](const char* name, int count) {
    std::vector<float> v(16, 0.0f);
    glGetUniformfv(p.program, glGetUniformLocation(p.program, name), v.data());
    v.resize(count);
    return v;
  };
  auto ints = [&](const char* name, int count) {
    std::vector<int> v(4, 0);
    glGetUniformiv(p.program, glGetUniformLocation(p.program, name), v.data());
    v.resize(count);
    return v;
  };
  EXPECT_EQ(floats("f1", 1), (std::vector<float>{1.5f}));
  EXPECT_EQ(floats("f2", 2), (std::vector<float>{1, 2}));
  EXPECT_EQ(floats("f3", 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(floats("f4", 4), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(ints("i1", 1), (std::vector<int>{7}));
  EXPECT_EQ(ints("i2", 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(ints("i3", 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ints("i4", 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(floats("m2", 4), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(floats("m3", 9), (std::vector<float>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
  EXPECT_EQ(floats("m4", 16), std::vector<float>(m4, m4 + 16));

  p.Unbind();
  EXPECT_EQ(getInteger(GL_CURRENT_PROGRAM), 0);
  const GLuint names[3] = {p.program, p.vertexShader, p.fragmentShader};
  p.Bind();
  // Clear while bound must leave no program current and delete all three objects.
  p.Clear();
  EXPECT_EQ(getInteger(GL_CURRENT_PROGRAM), 0);
  EXPECT_FALSE(glIsProgram(names[0]));
  EXPECT_FALSE(glIsShader(names[1]));
  EXPECT_FALSE(glIsShader(names[2]));
  // Bind after Clear binds 0, since the names were zeroed.
  p.Bind();
  EXPECT_EQ(getInteger(GL_CURRENT_PROGRAM), 0);
  // The names freed may be handed out again, so the object must not keep them.
  EXPECT_EQ(p.program, 0u);
  EXPECT_EQ(p.vertexShader, 0u);
  EXPECT_EQ(p.fragmentShader, 0u);
}

TEST_F(AEGLUtils, ProgramOwnersReleaseEveryObject) {
  GLuint names[3] = {};
  GLuint replaced[3] = {};
  {
    programBufferClass p;
    // Initialize creates a program and two shaders whose names are all nonzero.
    p.Initialize();
    replaced[0] = p.program, replaced[1] = p.vertexShader, replaced[2] = p.fragmentShader;
    for (GLuint n : replaced) EXPECT_NE(n, 0u);
    // compile replaces the names from Initialize, and the old ones must be released as well as the
    // final ones.
    printed([&] { EXPECT_EQ(p.compile(kVertex, kFragment), 0); });
    EXPECT_TRUE(p.IsValid());
    names[0] = p.program, names[1] = p.vertexShader, names[2] = p.fragmentShader;
  }
  for (const GLuint* set : {replaced, names}) {
    EXPECT_FALSE(glIsProgram(set[0]));
    EXPECT_FALSE(glIsShader(set[1]));
    EXPECT_FALSE(glIsShader(set[2]));
  }

  GLuint program = 0;
  // The free function writes the linked program's name into program.
  compileProgram(program, kVertex, kFragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  EXPECT_TRUE(linked);
  GLuint shaders[2] = {};
  GLsizei count = 0;
  glGetAttachedShaders(program, 2, &count, shaders);
  ASSERT_EQ(count, 2);
  // Shaders attached to a program are removed along with it only if they were already flagged for
  // deletion, so this checks that compileProgram deleted its shaders after attaching them.
  glDeleteProgram(program);
  EXPECT_FALSE(glIsShader(shaders[0])) << "the shaders live only as long as the program";
  EXPECT_FALSE(glIsShader(shaders[1]));
}

TEST_F(AEGLUtils, FailingProgramsReportTheirLogsOnTheDebugOutput) {
  const struct {
    const char* vertex;
    const char* fragment;
    // The return value is a bit set: 1 for a vertex compile error, 2 for a fragment one and 4 for
    // a link error. So 5 means vertex and link, and 7 means both compiles failed.
    int failed;
    std::vector<std::string> printed;  // in order
  } cases[] = {
      {kBroken,
       kFragment,
       5,
       {"Compile error in vertex shader.\n", "undeclared", "Link error at program ", "InfoLog:\n"}},
      {kVertex,
       kBroken,
       6,
       {"Compile error in fragment shader.\n", "undeclared", "Link error at program ", "InfoLog:\n"}},
      {kBroken, kBroken, 7, {"Compile error in vertex shader.\n", "Compile error in fragment shader.\n"}},
      {kNoMain, kFragment, 4, {"Link error at program ", "InfoLog:\n", "main"}},
  };
  for (const auto& c : cases) {
    programBufferClass p;
    int failed = -1;
    const std::string out = printed([&] { failed = p.compileDirect(c.vertex, c.fragment); });
    EXPECT_EQ(failed, c.failed) << out;
    // Each search starts at the previous match, so the texts must appear in the listed order.
    size_t at = 0;
    for (const std::string& text : c.printed) {
      at = out.find(text, at);
      ASSERT_NE(at, std::string::npos) << "missing \"" << text << "\" in:\n" << out;
    }
    // When the link bit is set, the link report names the program number followed by a newline.
    if (c.failed & 4) {
      EXPECT_NE(out.find("Link error at program " + std::to_string(p.program) + "\n"), std::string::npos);
    }
  }
}

TEST_F(AEGLUtils, ErrorAndVersionReports) {
  // Starts nonzero so the check proves CheckGLErr returned GL_NO_ERROR rather than leaving the
  // value alone.
  GLenum code = 1;
  EXPECT_EQ(printed([&] { code = CheckGLErr(); }), "No Error.\n");
  EXPECT_EQ(code, GLenum(GL_NO_ERROR));
  // Enabling a value the context rejects raises GL_INVALID_ENUM. CheckGLErr must consume it, or
  // TearDown would fail.
  glEnable(0xFFFF);
  const std::string expected =
      std::string("OpenGL Error: ") + reinterpret_cast<const char*>(gluErrorString(GL_INVALID_ENUM)) + "\n";
  EXPECT_EQ(printed([&] { code = CheckGLErr(); }), expected);
  EXPECT_EQ(code, GLenum(GL_INVALID_ENUM));
  glEnable(0xFFFF);
  // CheckGLErr takes a printf-style prefix that is printed before the report.
  EXPECT_EQ(printed([&] { code = CheckGLErr("after %s %d: ", "step", 3); }), "after step 3: " + expected);
  EXPECT_EQ(code, GLenum(GL_INVALID_ENUM));
  // The prefix is printed for the no-error report too.
  EXPECT_EQ(printed([&] { code = CheckGLErr("%s", "quiet: "); }), "quiet: No Error.\n");

  // The report's lines must appear in this order, the strings from glGetString included. The
  // extension list must begin with a name starting "GL_".
  const std::string version = printed([] { CheckGLVersion(); });
  const std::string lines[] = {
      "OpenGL Version Infomation\n",
      std::string("Vendor   : ") + reinterpret_cast<const char*>(glGetString(GL_VENDOR)) + "\n",
      std::string("Renderer : ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + "\n",
      std::string("Version  : ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + "\n", "Extentions : GL_"};
  size_t at = 0;
  for (const std::string& line : lines) {
    at = version.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in:\n" << version;
  }
}

}  // namespace
