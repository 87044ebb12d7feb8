/*
 * Tests a CGL-style context layer that runs on EGL: choosing pixel formats, creating, retaining,
 * releasing and destroying contexts, making them current, and handling contexts a host has bound
 * through EGL itself. Every test starts with nothing current, and TearDown clears the current
 * context and destroys whatever is still in made. Tests that end a context themselves clear made
 * first so it is not destroyed twice. A host's EGL binding still gets a handle from
 * CGLGetCurrentContext, but the layer never retains, destroys or shares with it. Ended handles are
 * refused with kCGLBadContext.
 */
#include "CGL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "GLFixture.h"

namespace {

// Colour size 24 and depth size 16, each followed by its value, then the minimum policy and the
// zero that ends the list.
const CGLPixelFormatAttribute kPluginFormat[] = {
    kCGLPFAColorSize,     static_cast<CGLPixelFormatAttribute>(24),
    kCGLPFADepthSize,     static_cast<CGLPixelFormatAttribute>(16),
    kCGLPFAMinimumPolicy, static_cast<CGLPixelFormatAttribute>(0)};

// Each test starts and ends with no context current on this thread.
class CGLTest : public ::testing::Test {
 protected:
  // Asserting here fails a test outright if a context is already current when it begins.
  void SetUp() override { ASSERT_EQ(CGLSetCurrentContext(nullptr), kCGLNoError); }
  void TearDown() override {
    CGLSetCurrentContext(nullptr);
    // made holds the contexts the fixture still owns; destroying after unbinding means none is
    // current when it ends.
    for (CGLContextObj c : made) CGLDestroyContext(c);
  }

  // The pixel format is released as soon as the context exists, so the context must not depend on
  // it. A failed create returns null and is not recorded. EXPECT is used because gtest's ASSERT
  // macros need a function returning void.
  CGLContextObj create() {
    CGLPixelFormatObj pix = nullptr;
    int32_t screens = 0;
    EXPECT_EQ(CGLChoosePixelFormat(kPluginFormat, &pix, &screens), kCGLNoError);
    CGLContextObj ctx = nullptr;
    EXPECT_EQ(CGLCreateContext(pix, nullptr, &ctx), kCGLNoError);
    CGLReleasePixelFormat(pix);
    if (ctx) made.push_back(ctx);
    return ctx;
  }

  std::vector<CGLContextObj> made;
};

// One screen, and retaining returns the same handle, so the two releases balance the choose and
// the retain.
TEST_F(CGLTest, ThePluginsAttributesChooseOneFormat) {
  CGLPixelFormatObj pix = nullptr;
  int32_t screens = 0;
  ASSERT_EQ(CGLChoosePixelFormat(kPluginFormat, &pix, &screens), kCGLNoError);
  EXPECT_NE(pix, nullptr);
  EXPECT_EQ(screens, 1);
  EXPECT_EQ(CGLRetainPixelFormat(pix), pix);
  CGLReleasePixelFormat(pix);
  CGLReleasePixelFormat(pix);
}

// The lists are int32_t so raw values such as 5 can be written. Every refusal sets the outputs to
// null and 0, even though they start at 1 and 7.
TEST_F(CGLTest, BadAttributeListsAreRefusedWithNothingStored) {
  struct Case {
    const char* why;
    std::vector<int32_t> attributes;
    CGLError expected;
  } cases[] = {
      {"an attribute this layer does not know (double buffer)", {5, 0}, kCGLBadAttribute},
      {"a colour size of zero ends the list early", {kCGLPFAColorSize, 0}, kCGLBadAttribute},
      {"a depth size with its value missing", {kCGLPFADepthSize, 0}, kCGLBadAttribute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CGLPixelFormatObj pix = reinterpret_cast<CGLPixelFormatObj>(1);
    int32_t screens = 7;
    EXPECT_EQ(CGLChoosePixelFormat(reinterpret_cast<const CGLPixelFormatAttribute*>(c.attributes.data()), &pix,
                                   &screens),
              c.expected);
    EXPECT_EQ(pix, nullptr);
    EXPECT_EQ(screens, 0);
  }
  CGLPixelFormatObj pix = nullptr;
  int32_t screens = 0;
  // A null list, or a null pointer for either output, gives kCGLBadAddress.
  EXPECT_EQ(CGLChoosePixelFormat(nullptr, &pix, &screens), kCGLBadAddress);
  EXPECT_EQ(CGLChoosePixelFormat(kPluginFormat, nullptr, &screens), kCGLBadAddress);
  EXPECT_EQ(CGLChoosePixelFormat(kPluginFormat, &pix, nullptr), kCGLBadAddress);
}

// No matching format is not an error: the result is kCGLNoError with a null format and zero
// screens, so a caller must test the format itself.
TEST_F(CGLTest, AFormatNothingMatchesIsNoErrorAndNoFormat) {
  const int32_t huge[] = {kCGLPFADepthSize, 4096, 0};
  CGLPixelFormatObj pix = reinterpret_cast<CGLPixelFormatObj>(1);
  int32_t screens = 7;
  EXPECT_EQ(CGLChoosePixelFormat(reinterpret_cast<const CGLPixelFormatAttribute*>(huge), &pix, &screens),
            kCGLNoError);
  EXPECT_EQ(pix, nullptr);
  EXPECT_EQ(screens, 0);
}

// A null format gives kCGLBadPixelFormat and still stores null. With no place to store a context,
// kCGLBadAddress comes first.
TEST_F(CGLTest, CreatingWithoutAFormatFailsAndStoresNull) {
  CGLContextObj ctx = reinterpret_cast<CGLContextObj>(1);
  EXPECT_EQ(CGLCreateContext(nullptr, nullptr, &ctx), kCGLBadPixelFormat);
  EXPECT_EQ(ctx, nullptr);
  EXPECT_EQ(CGLCreateContext(nullptr, nullptr, nullptr), kCGLBadAddress);
}

// Creating does not bind: neither CGL nor EGL reports a current context.
TEST_F(CGLTest, CreatingLeavesNothingCurrent) {
  ASSERT_NE(create(), nullptr);
  EXPECT_EQ(CGLGetCurrentContext(), nullptr);
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

// The context is current with no draw surface, so drawing must go through a framebuffer object.
// The version must name the compatibility profile and start at major version 2 or higher.
TEST_F(CGLTest, TheContextIsDesktopCompatibilityOpenGLWithFrameBufferObjects) {
  CGLContextObj ctx = create();
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(CGLSetCurrentContext(ctx), kCGLNoError);
  EXPECT_EQ(CGLGetCurrentContext(), ctx);
  EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), EGL_NO_SURFACE);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  EXPECT_NE(std::strstr(version, "Compatibility"), nullptr) << version;
  EXPECT_GE(version[0], '2');

  // Render one clear colour into a texture through the EXT entry points, and read it back.
  GLuint texture = 0, frameBuffer = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffersEXT(1, &frameBuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
  glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {0};
  // The read comes from one pixel of the 2x2 texture after a clear to 1, 0, 1, 1, so it must hold
  // 255, 0, 255, 255.
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 255);
  EXPECT_EQ(pixel[3], 255);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDeleteFramebuffersEXT(1, &frameBuffer);
  glDeleteTextures(1, &texture);
  // A single check at the end catches an error raised by any of the texture or EXT framebuffer
  // calls above.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CGLTest, NothingCurrentIsANullHandleAndSettingNullKeepsItSo) {
  EXPECT_EQ(CGLGetCurrentContext(), nullptr);
  EXPECT_EQ(CGLSetCurrentContext(nullptr), kCGLNoError);
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

// A host's own context, whatever its kind, must come back exactly as it was bound: display, context, surfaces.
TEST_F(CGLTest, AForeignBindingComesBackExactly) {
  for (TestEGLContext::Kind kind : {TestEGLContext::OpenGL, TestEGLContext::OpenGLWithSurface,
                                    TestEGLContext::OpenGLES}) {
    SCOPED_TRACE(kind);
    TestEGLContext host(kind);
    ASSERT_TRUE(host.valid());
    ASSERT_TRUE(host.makeCurrent());
    // Display, context and surfaces as the host bound them, to compare against after ours has been
    // current.
    const EGLBinding before = EGLBinding::current();

    // The host's binding gets a non-null handle, and asking again gives the same one.
    CGLContextObj previous = CGLGetCurrentContext();
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(CGLGetCurrentContext(), previous) << "one binding, one handle";
    CGLContextObj ours = create();
    ASSERT_EQ(CGLSetCurrentContext(ours), kCGLNoError);
    EXPECT_EQ(CGLGetCurrentContext(), ours);
    EXPECT_NE(eglGetCurrentContext(), host.context);
    // Restoring the host's handle must bring back the exact EGL binding and the client API the
    // host had chosen, OpenGL ES included.
    ASSERT_EQ(CGLSetCurrentContext(previous), kCGLNoError);
    EXPECT_EQ(EGLBinding::current(), before);
    EXPECT_EQ(eglQueryAPI(), host.api);
    CGLSetCurrentContext(nullptr);
  }
}

// A host's context that has ended may leave its handle value to a context made later, ours included: the record
// the layer kept for the ended one must not stand in for the new one. Whether EGL hands a value out twice depends
// on its allocator, so the test goes through host and plug-in contexts the way a host's sessions do until it has
// seen a value come back.
TEST_F(CGLTest, AnEndedForeignContextsValueTakenByOursAnswersAsOurs) {
  std::map<EGLContext, CGLContextObj> ended;  // each ended host context's value, with its record
  int reused = 0;
  // At most 12 rounds, alternating OpenGL ES and OpenGL host contexts, stopping after the first
  // value seen twice.
  for (int attempt = 0; attempt < 12 && reused == 0; ++attempt) {
    TestEGLContext host(attempt % 2 ? TestEGLContext::OpenGLES : TestEGLContext::OpenGL);
    ASSERT_TRUE(host.makeCurrent());
    // The layer's record of this host context, kept in `ended` after the round for later rounds.
    CGLContextObj hostRecord = CGLGetCurrentContext();
    CGLContextObj ours = create();
    ASSERT_NE(ours, nullptr);
    ASSERT_EQ(CGLSetCurrentContext(ours), kCGLNoError);
    // If our context's EGL value matches an ended host context, the layer must still answer with
    // ours and refuse the old record.
    const auto stale = ended.find(eglGetCurrentContext());
    if (stale != ended.end()) {
      ++reused;
      EXPECT_EQ(CGLGetCurrentContext(), ours) << "attempt " << attempt;
      EXPECT_EQ(CGLSetCurrentContext(stale->second), kCGLBadContext) << "the ended host context is refused";
      ended.erase(stale);
    }
    ASSERT_EQ(CGLSetCurrentContext(nullptr), kCGLNoError);
    // Ours is destroyed here, so it leaves made to keep TearDown from destroying it again.
    made.clear();
    ASSERT_EQ(CGLDestroyContext(ours), kCGLNoError);
    ended[host.context] = hostRecord;
  }
  // A run where EGL never reused a value proves nothing, so it is skipped rather than passed.
  if (!reused) GTEST_SKIP() << "EGL gave no handle value twice";
}

// An ended context's handle is refused for good, even after other contexts have been made and ended.
TEST_F(CGLTest, AnEndedContextStaysRefusedWhileOthersComeAndGo) {
  // Each round makes and ends another context, which may take first's place, yet first stays
  // refused and leaves nothing current.
  CGLContextObj first = create();
  ASSERT_NE(first, nullptr);
  made.clear();
  ASSERT_EQ(CGLDestroyContext(first), kCGLNoError);
  for (int i = 0; i < 8; ++i) {
    CGLContextObj other = create();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(CGLSetCurrentContext(first), kCGLBadContext) << i;
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << i;
    made.clear();
    ASSERT_EQ(CGLDestroyContext(other), kCGLNoError);
  }
}

// Retaining gives two references, and one release leaves the context usable. Destroying then ends
// it even though a reference remains. After that, setting and destroying the handle are refused.
TEST_F(CGLTest, OneReferenceLeftKeepsTheContextAndTheLastEndsIt) {
  CGLContextObj ctx = create();
  ASSERT_NE(ctx, nullptr);
  made.clear();
  EXPECT_EQ(CGLRetainContext(ctx), ctx);
  CGLReleaseContext(ctx);
  ASSERT_EQ(CGLSetCurrentContext(ctx), kCGLNoError) << "still alive after one of two references went";
  EXPECT_NE(glGetString(GL_VERSION), nullptr);
  EXPECT_EQ(CGLDestroyContext(ctx), kCGLNoError);
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << "destroying the current context leaves none current";
  EXPECT_EQ(CGLSetCurrentContext(ctx), kCGLBadContext) << "an ended context is refused, not dereferenced";
  EXPECT_EQ(CGLDestroyContext(ctx), kCGLBadContext);
  CGLReleaseContext(ctx);
}

// Releasing the last reference of the current context unbinds it in both EGL and CGL.
TEST_F(CGLTest, ReleasingTheLastReferenceOfTheCurrentContextLeavesNoneCurrent) {
  CGLContextObj ctx = create();
  ASSERT_NE(ctx, nullptr);
  made.clear();
  ASSERT_EQ(CGLSetCurrentContext(ctx), kCGLNoError);
  CGLReleaseContext(ctx);
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  EXPECT_EQ(CGLGetCurrentContext(), nullptr);
}

TEST_F(CGLTest, DestroyingAnotherContextKeepsTheCurrentOne) {
  CGLContextObj a = create();
  CGLContextObj b = create();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Only a is left for TearDown, since b is destroyed in the test.
  made = {a};
  ASSERT_EQ(CGLSetCurrentContext(a), kCGLNoError);
  EXPECT_EQ(CGLDestroyContext(b), kCGLNoError);
  EXPECT_EQ(CGLGetCurrentContext(), a);
}

// Retaining a foreign handle returns it unchanged, and releasing it or trying to destroy it leaves
// the host's context bound in EGL.
TEST_F(CGLTest, AForeignContextIsNeitherRetainedNorDestroyed) {
  TestEGLContext host;
  ASSERT_TRUE(host.makeCurrent());
  CGLContextObj foreign = CGLGetCurrentContext();
  EXPECT_EQ(CGLRetainContext(foreign), foreign);
  CGLReleaseContext(foreign);
  EXPECT_EQ(CGLDestroyContext(foreign), kCGLBadContext);
  EXPECT_EQ(eglGetCurrentContext(), host.context);
}

// Sharing with a context of our own works. Sharing with a foreign handle is refused with
// kCGLBadContext and stores null. The host's context is still current at the end, which TearDown
// clears first.
TEST_F(CGLTest, ContextsShareObjectsOnlyWithOurOwn) {
  CGLContextObj first = create();
  ASSERT_NE(first, nullptr);
  CGLPixelFormatObj pix = nullptr;
  int32_t screens = 0;
  ASSERT_EQ(CGLChoosePixelFormat(kPluginFormat, &pix, &screens), kCGLNoError);
  CGLContextObj second = nullptr;
  EXPECT_EQ(CGLCreateContext(pix, first, &second), kCGLNoError);
  if (second) made.push_back(second);

  TestEGLContext host;
  ASSERT_TRUE(host.makeCurrent());
  CGLContextObj foreign = CGLGetCurrentContext();
  CGLContextObj third = reinterpret_cast<CGLContextObj>(1);
  EXPECT_EQ(CGLCreateContext(pix, foreign, &third), kCGLBadContext);
  EXPECT_EQ(third, nullptr);
  CGLReleasePixelFormat(pix);
}

}  // namespace
