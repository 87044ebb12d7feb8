// The plug-in DLL as the host sees it: its file name, its registration resource, and global set-up and set-down
// through the exported entry point with a minimal host behind the call data.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PluginLibrary.h"
#include "Registration.h"
#include "SimHost.h"

namespace {

namespace fs = std::filesystem;
using tsyhost::PluginLibrary;

std::string bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
std::string le32(uint32_t v) { return bytes(&v, 4); }
std::string le16x2(uint16_t a, uint16_t b) { return bytes(&a, 2) + bytes(&b, 2); }
// A four-character code as the resource stores it: a little-endian 32-bit value.
std::string code(const char (&c)[5]) {
  return le32(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
              uint8_t(c[3]));
}
std::string counted(const std::string& s) { return std::string(1, char(s.size())) + s; }

struct Property {
  std::string key;
  std::string data;  // without padding
};

TEST(PluginDll, LoadsAndExportsTheEntryPoint) {
  PluginLibrary plugin(PluginLibrary::defaultPath());
  ASSERT_TRUE(plugin.loaded()) << plugin.error() << " (" << PluginLibrary::defaultPath() << ")";
}

// On Windows the host looks for effect plug-ins only among the files named .aex in its plug-ins folder, and loads
// each one it finds as a DLL: a plug-in under any other name is never seen.
TEST(PluginDll, IsTheAexFileThatTheHostFindsInItsFolder) {
  const fs::path built = fs::u8path(PluginLibrary::defaultPath());
  EXPECT_EQ(built.filename(), fs::path("Tessaly.aex"));
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(built.parent_path()))
    if (entry.path().extension() == ".aex") found.push_back(entry.path());
  ASSERT_EQ(found.size(), 1u) << "in " << built.parent_path().u8string();
  EXPECT_TRUE(fs::equivalent(found[0], built)) << found[0].u8string();
  PluginLibrary plugin(found[0].u8string());
  EXPECT_TRUE(plugin.loaded()) << plugin.error();
}

TEST(PluginDll, RegistrationResourceListsTheEffectsProperties) {
  PluginLibrary plugin(PluginLibrary::defaultPath());
  ASSERT_TRUE(plugin.loaded()) << plugin.error();
  HMODULE module = static_cast<HMODULE>(plugin.handle());
  HRSRC found = FindResourceExA(module, "PIPL", MAKEINTRESOURCEA(16000), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  ASSERT_NE(found, nullptr);
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  std::string pipl(data, SizeofResource(module, found));

  const std::vector<Property> expected = {
      {code("kind"), code("eFKT")},
      {code("name"), counted(TSY_PLUGIN_NAME)},
      {code("catg"), counted(TSY_PLUGIN_CATEGORY)},
      {code("8664"), std::string(TSY_PLUGIN_ENTRY_POINT, sizeof TSY_PLUGIN_ENTRY_POINT)},
      {code("ePVR"), le16x2(2, 0)},
      {code("eSVR"), le16x2(TSY_SPEC_VERSION_MAJOR_64, TSY_SPEC_VERSION_MINOR_64)},
      {code("eVER"), le32(TSY_VERSION_WORD)},
      {code("eINF"), std::string(2, '\0')},
      {code("eGLO"), le32(TSY_OUT_FLAGS)},
      {code("eGL2"), le32(TSY_OUT_FLAGS2)},
      {code("eMNA"), counted(TSY_PLUGIN_MATCH_NAME)},
      {code("aeFL"), le32(0)},
  };
  uint16_t one = 1;
  ASSERT_EQ(pipl.substr(0, 10), bytes(&one, 2) + le32(0) + le32(uint32_t(expected.size())));
  size_t at = 10;
  for (const Property& p : expected) {
    ASSERT_LE(at + 16, pipl.size());
    EXPECT_EQ(pipl.substr(at, 4), code("8BIM"));
    EXPECT_EQ(pipl.substr(at + 4, 4), p.key);
    EXPECT_EQ(pipl.substr(at + 8, 4), le32(0));
    uint32_t length;
    std::memcpy(&length, &pipl[at + 12], 4);
    // Strings count their padding; the two-byte info flags do not.
    size_t padded = (p.data.size() + 3) / 4 * 4;
    EXPECT_EQ(length, p.key == code("eINF") ? p.data.size() : padded);
    EXPECT_EQ(pipl.substr(at + 16, padded), p.data + std::string(padded - p.data.size(), '\0'));
    at += 16 + padded;
  }
  EXPECT_EQ(at, pipl.size());
}

TEST(PluginDll, GlobalSetupAndSetdownBalanceTheHostsLedgers) {
  PluginLibrary plugin(PluginLibrary::defaultPath());
  ASSERT_TRUE(plugin.loaded()) << plugin.error();
  tsyhost::SimHost host;
  PF_InData in = host.makeInData();
  PF_OutData out;
  std::memset(&out, 0, sizeof out);
  ASSERT_EQ(plugin.entry()(PF_Cmd_GLOBAL_SETUP, &in, &out, nullptr, nullptr, nullptr), PF_Err_NONE);
  // The host compares these with the registration resource.
  EXPECT_EQ(out.my_version, A_u_long(TSY_VERSION_WORD));
  EXPECT_EQ(out.out_flags, TSY_OUT_FLAGS);
  EXPECT_EQ(out.out_flags2, TSY_OUT_FLAGS2);
  ASSERT_NE(out.global_data, nullptr);
  // Registered as on every platform: the host's calls that name the plug-in need its id.
  EXPECT_EQ(host.registeredPlugins(), std::vector<std::string>{"Tessaly"});
  in.global_data = out.global_data;
  EXPECT_EQ(plugin.entry()(PF_Cmd_GLOBAL_SETDOWN, &in, &out, nullptr, nullptr, nullptr), PF_Err_NONE);
  EXPECT_EQ(host.ledgerReport(), "");
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

// Without the suite it registers through, global set-up fails with the host's code and gives back its block and
// its window's context.
TEST(PluginDll, GlobalSetupWithoutTheUtilitySuiteFailsCleanly) {
  PluginLibrary plugin(PluginLibrary::defaultPath());
  ASSERT_TRUE(plugin.loaded()) << plugin.error();
  tsyhost::SimHost host;
  host.suites().withhold("AEGP Utility Suite", 11);
  PF_InData in = host.makeInData();
  PF_OutData out;
  std::memset(&out, 0, sizeof out);
  EXPECT_EQ(plugin.entry()(PF_Cmd_GLOBAL_SETUP, &in, &out, nullptr, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host.ledgerReport(), "");
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "OpenGL_AE_" TSY_PLUGIN_NAME), nullptr) << "the hidden window outlived the set-up";
}

}  // namespace
