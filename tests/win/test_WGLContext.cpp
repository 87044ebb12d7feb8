// The hidden window and its WGL context: names, restoring what was current, class registration, scope guards.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "SetWGLContext.h"
#include "WGLContext.h"
#include "WindowDevice.h"

namespace {

// GetClassNameA returns zero on failure, and the guard turns that into an empty string instead of
// a negative length.
std::string classOf(HWND window) {
  char text[256];
  int n = GetClassNameA(window, text, sizeof text);
  return std::string(text, n > 0 ? n : 0);
}

std::string titleOf(HWND window) {
  char text[256];
  int n = GetWindowTextA(window, text, sizeof text);
  return std::string(text, n > 0 ? n : 0);
}

bool classRegistered(const std::string& name) {
  WNDCLASSEXA wc;
  ZeroMemory(&wc, sizeof wc);
  wc.cbSize = sizeof wc;
  return GetClassInfoExA(GetModuleHandleA(nullptr), name.c_str(), &wc) != 0;
}

// The plug-in name is global state that some tests change, so TearDown puts back "Tessaly", the
// name later tests expect in the class name.
class WGLContextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(wglGetCurrentContext(), nullptr); }
  void TearDown() override {
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    SetPluginNameForRenderingContext("Tessaly");
  }
};

struct NameCase {
  std::string name;
  std::string className;
  std::string title;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class WindowNames : public WGLContextTest, public ::testing::WithParamInterface<NameCase> {};

const std::string kLong(100, 'n');

// The prefixes "AEGL_WindowDevice_" and "OpenGL_AE_" take 18 and 10 bytes, so of the 100 'n's only
// 45 and 53 fit: 18 + 45 = 63 and 10 + 53 = 63, plus the zero, fill 64 bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, WindowNames,
    ::testing::Values(NameCase{"Tessaly", "AEGL_WindowDevice_Tessaly", "OpenGL_AE_Tessaly"},
                      NameCase{"", "AEGL_WindowDevice_", "OpenGL_AE_"},
                      // 64-byte buffers: what does not fit behind the prefix is cut, never written past the end.
                      NameCase{kLong, "AEGL_WindowDevice_" + std::string(45, 'n'), "OpenGL_AE_" + std::string(53, 'n')}));

TEST_P(WindowNames, ClassAndTitleCarryThePluginName) {
  SetPluginNameForRenderingContext(GetParam().name.c_str());
  WindowDevice device;
  device.create();
  ASSERT_NE(device.context, nullptr);
  EXPECT_EQ(classOf(device.window), GetParam().className);
  EXPECT_EQ(titleOf(device.window), GetParam().title);
  EXPECT_FALSE(IsWindowVisible(device.window));
}

TEST_F(WGLContextTest, CreationLeavesNoContextCurrentWhenNoneWas) {
  WindowDevice device;
  device.create();
  ASSERT_NE(device.window, nullptr);
  ASSERT_NE(device.device, nullptr);
  ASSERT_NE(device.context, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wglGetCurrentDC(), nullptr);
}

// Creation must hand back the host's own context and device context, not just any current context,
// once the plug-in's context exists beside it.
TEST_F(WGLContextTest, CreationRestoresTheContextThatWasCurrent) {
  WindowDevice host;
  host.create();
  ASSERT_TRUE(wglMakeCurrent(host.device, host.context));
  {
    WindowDevice plugin;
    plugin.create();
    ASSERT_NE(plugin.context, nullptr);
    EXPECT_NE(plugin.context, host.context);
    EXPECT_EQ(wglGetCurrentContext(), host.context);
    EXPECT_EQ(wglGetCurrentDC(), host.device);
  }
  wglMakeCurrent(nullptr, nullptr);
}

// Two rounds show the class is unregistered when the device is destroyed, so the second creation
// registers it again rather than finding a stale one.
TEST_F(WGLContextTest, DeletionUnregistersTheClassSoTheNextCreationRegistersItAgain) {
  for (int round = 0; round < 2; ++round) {
    {
      WindowDevice device;
      device.create();
      ASSERT_NE(device.context, nullptr);
      EXPECT_TRUE(classRegistered("AEGL_WindowDevice_Tessaly"));
    }
    EXPECT_FALSE(classRegistered("AEGL_WindowDevice_Tessaly")) << "round " << round;
  }
}

// A class of the same name that refuses its windows stands in for any failure after registration.
LRESULT CALLBACK refuseWindows(HWND window, UINT message, WPARAM w, LPARAM l) {
  // Returning FALSE from WM_NCCREATE makes window creation fail, so the device gets a null window.
  return message == WM_NCCREATE ? FALSE : DefWindowProcA(window, message, w, l);
}

// The class is registered first under the name the device will use, so the device's creation meets
// this refusing class; every handle must stay null, and neither GLEW nor the scope may touch the
// device.
TEST_F(WGLContextTest, FailedCreationLeavesNullHandlesAndTheDeviceIsNeverUsed) {
  SetPluginNameForRenderingContext("Refused");
  WNDCLASSEXA wc;
  ZeroMemory(&wc, sizeof wc);
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = refuseWindows;
  wc.lpszClassName = "AEGL_WindowDevice_Refused";
  ASSERT_TRUE(RegisterClassExA(&wc));

  WindowDevice device;
  device.create();
  EXPECT_EQ(device.window, nullptr);
  EXPECT_EQ(device.device, nullptr);
  EXPECT_EQ(device.context, nullptr);
  EXPECT_FALSE(device.initGLEW());
  EXPECT_FALSE(device.glReady);
  SetWGLContext scope(device);
  EXPECT_FALSE(scope.isCurrent());
  EXPECT_FALSE(scope.ready());
  UnregisterClassA("AEGL_WindowDevice_Refused", nullptr);
}

TEST_F(WGLContextTest, ScopeBegunWithNoContextEndsWithNone) {
  WindowDevice device;
  device.create();
  {
    SetWGLContext scope(device);
    EXPECT_TRUE(scope.isCurrent());
    EXPECT_EQ(wglGetCurrentContext(), device.context);
  }
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wglGetCurrentDC(), nullptr);
}

// Each scope restores what was current when it began, so the inner scope brings back the plug-in's
// context and the outer one the host's.
TEST_F(WGLContextTest, NestedScopesRestoreInReverseOrder) {
  WindowDevice host, plugin;
  host.create();
  plugin.create();
  ASSERT_TRUE(wglMakeCurrent(host.device, host.context));
  {
    SetWGLContext outer(plugin);
    EXPECT_EQ(wglGetCurrentContext(), plugin.context);
    {
      SetWGLContext inner(host);
      EXPECT_EQ(wglGetCurrentContext(), host.context);
    }
    EXPECT_EQ(wglGetCurrentContext(), plugin.context);
  }
  EXPECT_EQ(wglGetCurrentContext(), host.context);
  wglMakeCurrent(nullptr, nullptr);
}

// initGLEW has to make the plug-in's context current to set GLEW up, yet afterwards the host's
// context is current again.
TEST_F(WGLContextTest, GLEWReadiesTheContextAndLeavesThePreviousCurrent) {
  WindowDevice host, plugin;
  host.create();
  plugin.create();
  ASSERT_TRUE(wglMakeCurrent(host.device, host.context));
  EXPECT_TRUE(plugin.initGLEW());
  EXPECT_TRUE(plugin.glReady);
  EXPECT_EQ(wglGetCurrentContext(), host.context);
  {
    SetWGLContext scope(plugin);
    EXPECT_TRUE(scope.ready());
    // The temporary scope is destroyed at the end of this statement, making the plug-in's context
    // current again before the outer scope ends.
    EXPECT_FALSE(SetWGLContext(host).ready()) << "GLEW was never set up for the host's context";
  }
  wglMakeCurrent(nullptr, nullptr);
}

}  // namespace
