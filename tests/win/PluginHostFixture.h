// The plug-in DLL driven like the host drives it: a simulated host, the DLL loaded and set up, kernel files written
// by their wide names into a folder whose name is outside ASCII, and the effect applied to a layer whose first marker
// names one of them. Teardown ends every instance and the plug-in and checks the host's ledgers.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PluginDriver.h"
#include "Project.h"
#include "SimHost.h"
#include "SmartRenderCall.h"
#include "TempFolder.h"
#include "Worlds.h"

namespace plugin_host {

namespace fs = std::filesystem;
using tsyhost::Depth;
using Instance = tsyhost::PluginDriver::Instance;

inline std::string utf8(const fs::path& p) {
  const auto u = p.u8string();
  return std::string(u.begin(), u.end());
}

inline std::u16string utf16(const fs::path& p) {
  const std::wstring w = p.wstring();
  return std::u16string(w.begin(), w.end());
}

// Files are written and read by their wide names, as nothing else reaches them.
inline void writeFile(const fs::path& p, const std::string& bytes) {
  FILE* f = _wfopen(p.wstring().c_str(), L"wb");
  ASSERT_NE(f, nullptr) << utf8(p);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline std::string readFile(const fs::path& p) {
  std::string bytes;
  FILE* f = _wfopen(p.wstring().c_str(), L"rb");
  if (!f) return bytes;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

inline std::string kernel(const std::string& name, const std::string& body) {
  return "<languageVersion : 1.0;>\nkernel " + name +
         "\n<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; version : 1;>\n{\n  input image4 src;\n"
         "  output pixel4 dst;\n  parameter float amount <minValue: 0.0; maxValue: 1.0; defaultValue: 0.5;>;\n"
         "  void evaluatePixel()\n  {\n" +
         body + "\n  }\n}\n";
}

class PluginHostPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.loaded()) << driver.loadError();
    ASSERT_TRUE(temp.made());
    folder = fs::path(temp.path()) / fs::u8path("K\xc3\xa9rnels \xe6\x97\xa5\xe6\x9c\xac");
    fs::create_directories(folder);
    PF_Err err = driver.globalSetup();
    ASSERT_EQ(err, PF_Err_NONE);
  }
  void TearDown() override {
    for (Instance& i : instances) EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
    if (driver.globalData()) {
      EXPECT_EQ(driver.globalSetdown(), PF_Err_NONE);
    }
    for (const std::string& f : driver.faults()) ADD_FAILURE() << f;
    EXPECT_EQ(host.ledgerReport(), "");
  }

  // The effect applied to a layer of w x h pixels whose first marker names `file`, set up as the host does.
  Instance& apply(const fs::path& file, A_long w, A_long h) {
    tsyhost::Project& project = host.project();
    tsyhost::Item& source = project.addFootage("input", w, h);
    tsyhost::Comp& comp = project.addComp("comp", w, h);
    tsyhost::Layer& layer = project.addLayer(comp, &source, "input");
    project.addMarker(layer, 0, utf16(file));
    tsyhost::PluginDriver::Frame frame;
    frame.width = w;
    frame.height = h;
    driver.setFrame(frame);
    host.params().clear();
    EXPECT_EQ(driver.paramsSetup(), PF_Err_NONE);
    std::vector<PF_ParamDef> defs;
    for (int i = 0; i < host.params().count(); ++i) defs.push_back(host.params().added(i));
    tsyhost::InstalledEffect& installed = project.installEffect("Tessaly", "TSY Tessaly", defs);
    effect = &project.applyEffect(layer, installed);
    instances.emplace_back();
    Instance& i = instances.back();
    i.effectRef = tsyhost::Project::effectRef(*effect);
    EXPECT_EQ(driver.sequenceSetup(i), PF_Err_NONE);
    std::vector<PF_ParamDef> current;
    std::vector<PF_ParamDef*> ptrs;
    for (int k = 0; k < host.params().count(); ++k) current.push_back(host.params().of(i.effectRef, k));
    for (PF_ParamDef& d : current) ptrs.push_back(&d);
    EXPECT_EQ(driver.run(PF_Cmd_UPDATE_PARAMS_UI, &i, ptrs.data()), PF_Err_NONE);
    return i;
  }
  std::string effectName() const {
    std::string s;
    for (char16_t c : effect->group->name) s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
  }

  tsyhost::SimHost host;
  tsyhost::PluginDriver driver{host};
  tsyhost::TempFolder temp{"tsy-win-"};
  fs::path folder;
  std::vector<Instance> instances;
  tsyhost::Effect* effect = nullptr;
};

}  // namespace plugin_host
