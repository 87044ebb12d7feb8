// The real plug-in applied to a layer in the simulated host's project, with kernels written by the test. Teardown
// ends the effect and asserts that the host saw no fault and every ledger balances.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EffectSession.h"
#include "ImageFile.h"
#include "PluginDriver.h"
#include "SimHost.h"

class SessionFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& s : sessions) s->finish();
    sessions.clear();
    for (const std::string& f : driver.faults()) ADD_FAILURE() << f;
    host.scripts().acknowledgeFailures();
    EXPECT_EQ(host.ledgerReport(), "");
    for (const std::string& f : files) std::remove(f.c_str());
  }

  // A file of that text in the build tree, removed at teardown.
  std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = std::string(TSY_BINARY_DIR) + "/session_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
    std::ofstream(path, std::ios::binary) << text;
    files.push_back(path);
    return path;
  }

  // A kernel with one input and output, these parameter declarations and this evaluatePixel body.
  std::string writeKernel(const std::string& name, const std::string& params, const std::string& body) {
    return writeFile(name + ".pbk", "<languageVersion : 1.0;>\nkernel " + name +
                                        "\n<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; version : 1;"
                                        " description : \"a test kernel\";>\n{\n  input image4 src;\n"
                                        "  output pixel4 dst;\n" +
                                        params + "\n  void evaluatePixel()\n  {\n" + body + "\n  }\n}\n");
  }

  // A flat picture of one colour (red, green, blue, alpha).
  static tsyhost::Image flat(int w, int h, float r, float g, float b, float a) {
    tsyhost::Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, a});
    return img;
  }

  tsyhost::EffectSession& session(tsyhost::Depth depth = tsyhost::Depth::Float32) {
    sessions.push_back(std::make_unique<tsyhost::EffectSession>(host, driver, depth));
    return *sessions.back();
  }

  tsyhost::SimHost host;
  tsyhost::PluginDriver driver{host};
  std::vector<std::unique_ptr<tsyhost::EffectSession>> sessions;
  std::vector<std::string> files;
};
