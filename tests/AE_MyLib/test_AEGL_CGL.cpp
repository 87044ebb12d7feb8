/*
 * Checks the plug-in's own GL context against each binding a host may have current. Creating it,
 * scoping it with SetCGLContext and deleting it must each leave the host's EGL binding exactly as
 * found. Scopes must also restore that binding when nested or left through an exception. Deleting
 * null must do nothing, and a creation that finds no driver must store null and report the
 * failure.
 */
#include "AEGL_CGL.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "GLFixture.h"

namespace {

// What a host may have current when it calls the plug-in: nothing, or a context of its own of some kind.
struct HostBinding {
  const char* name;
  bool hasContext;
  // Used only when hasContext is set; the "nothing current" entry's kind is never read.
  TestEGLContext::Kind kind;
};

const HostBinding kHostBindings[] = {
    {"nothing current", false, TestEGLContext::OpenGL},
    {"a desktop OpenGL context", true, TestEGLContext::OpenGL},
    {"an OpenGL context with a surface", true, TestEGLContext::OpenGLWithSurface},
    {"an OpenGL ES context", true, TestEGLContext::OpenGLES},
};

// Lets gtest print a parameter by its name rather than its raw bytes.
void PrintTo(const HostBinding& b, std::ostream* os) { *os << b.name; }

class PluginContextTest : public ::testing::TestWithParam<HostBinding> {
 protected:
  void SetUp() override {
    // Unbinds whatever an earlier test left current, so the "nothing current" case really starts
    // with nothing.
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (GetParam().hasContext) {
      host = std::make_unique<TestEGLContext>(GetParam().kind);
      ASSERT_TRUE(host->valid());
      ASSERT_TRUE(host->makeCurrent());
    }
    // Taken after the host's context is current; every check compares against this.
    before = EGLBinding::current();
  }
  void TearDown() override {
    // Deletes even when the test failed early; plugin stays null then, and deleting null is
    // harmless. The host context is reset only afterwards, so the comparison still sees it
    // current.
    DeleteCGL(plugin);
    EXPECT_EQ(EGLBinding::current(), before) << "deleting the context changed what is current";
    host.reset();
  }

  std::unique_ptr<TestEGLContext> host;
  EGLBinding before{};
  _CGLContextObject* plugin = nullptr;
};

TEST_P(PluginContextTest, CreatingLeavesTheHostsBindingCurrent) {
  CreateCGL(&plugin);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(EGLBinding::current(), before);
}

TEST_P(PluginContextTest, AScopeMakesThePluginContextCurrentAndRestoresTheHosts) {
  CreateCGL(&plugin);
  ASSERT_NE(plugin, nullptr);
  {
    SetCGLContext scope(plugin);
    EXPECT_EQ(CGLGetCurrentContext(), plugin);
    // A non-null version string shows GL calls reach the plug-in context.
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
  }
  EXPECT_EQ(EGLBinding::current(), before);
}

TEST_P(PluginContextTest, AScopeLeftByAnExceptionRestoresTheHosts) {
  CreateCGL(&plugin);
  ASSERT_NE(plugin, nullptr);
  try {
    SetCGLContext scope(plugin);
    // The scope's destructor must restore the binding during unwinding.
    throw std::runtime_error("render failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(EGLBinding::current(), before);
}

TEST_P(PluginContextTest, NestedScopesRestoreInReverseOrder) {
  CreateCGL(&plugin);
  _CGLContextObject* other = nullptr;
  CreateCGL(&other);
  ASSERT_NE(plugin, nullptr);
  ASSERT_NE(other, nullptr);
  {
    SetCGLContext outer(plugin);
    {
      SetCGLContext inner(other);
      EXPECT_EQ(CGLGetCurrentContext(), other);
    }
    // Leaving the inner scope restores what was current when it began, the outer context, not the
    // host's.
    EXPECT_EQ(CGLGetCurrentContext(), plugin);
  }
  EXPECT_EQ(EGLBinding::current(), before);
  // TearDown deletes only plugin, so the second context is deleted here.
  DeleteCGL(other);
}

TEST_P(PluginContextTest, AScopeOnTheAlreadyCurrentContextKeepsItCurrent) {
  CreateCGL(&plugin);
  ASSERT_NE(plugin, nullptr);
  {
    SetCGLContext outer(plugin);
    { SetCGLContext again(plugin); }
    EXPECT_EQ(CGLGetCurrentContext(), plugin);
  }
  EXPECT_EQ(EGLBinding::current(), before);
}

TEST_P(PluginContextTest, NamingTheRenderingContextChangesNothing) {
  // Empty and null names are included; none may touch the binding, and creation must still work
  // afterwards.
  for (const char* name : {"Tessaly", "", static_cast<const char*>(nullptr)}) {
    SetPluginNameForRenderingContext(name);
    EXPECT_EQ(EGLBinding::current(), before);
  }
  CreateCGL(&plugin);
  EXPECT_NE(plugin, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Hosts, PluginContextTest, ::testing::ValuesIn(kHostBindings),
                         [](const ::testing::TestParamInfo<HostBinding>& info) {
                           // Test names allow only letters, digits and underscores, so other
                           // characters are dropped: "a desktop OpenGL context" becomes
                           // "adesktopOpenGLcontext".
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST(PluginContext, DeletingNullDoesNothing) {
  const EGLBinding before = EGLBinding::current();
  DeleteCGL(nullptr);
  EXPECT_EQ(EGLBinding::current(), before);
}

TEST(PluginContext, DeletingEndsTheContext) {
  _CGLContextObject* plugin = nullptr;
  CreateCGL(&plugin);
  ASSERT_NE(plugin, nullptr);
  DeleteCGL(plugin);
  // The deleted pointer must no longer be accepted.
  EXPECT_EQ(CGLSetCurrentContext(plugin), kCGLBadContext) << "both references were given back";
}

// Without any EGL driver the context cannot be made: the handle must be null (never garbage), the failure said,
// and deleting the null handle harmless. Runs in a child process so that no driver is loaded yet.
TEST(PluginContextDeathTest, AFailedCreationStoresNullAndSaysSo) {
  // The threadsafe style starts the child by re-running the test binary, so the child has no
  // driver loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The environment variable points EGL at a vendor file that does not exist. plugin starts
  // non-null, so the child exits 0 only if CreateCGL wrote null, and its error output must contain
  // the failure message.
  EXPECT_EXIT(
      {
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
        _CGLContextObject* plugin = reinterpret_cast<_CGLContextObject*>(0x1);
        CreateCGL(&plugin);
        DeleteCGL(plugin);
        std::exit(plugin == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "CreateCGL: no pixel format");
}

}  // namespace
