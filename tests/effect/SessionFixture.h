// The real plug-in applied to a layer in the simulated host's project, with kernels written by the test. Teardown
// ends the effect and asserts that the host saw no fault and every ledger balances.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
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

  // A graph file called `name` whose elements after the graph's own metadata are `elements`.
  std::string writeGraph(const std::string& name, const std::string& elements) {
    return writeFile(name + ".pbg",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<graph name=\"" + name +
                         "\" languageVersion=\"1.0\" xmlns=\"http://ns.adobe.com/PixelBenderGraph/1.0\">\n"
                         "  <metadata name=\"namespace\" value=\"tessaly.tests\" />\n"
                         "  <metadata name=\"vendor\" value=\"Tessaly\" />\n"
                         "  <metadata name=\"version\" type=\"int\" value=\"1\" />\n" +
                         elements + "</graph>\n");
  }
  // An embedded kernel of a graph file, with these inputs and evaluatePixel body, and a node of it with that id.
  static std::string graphKernel(const std::string& name, const std::vector<std::string>& inputs,
                                 const std::string& body, const std::string& nodeId) {
    std::string k = "  <kernel><![CDATA[\n<languageVersion : 1.0;>\nkernel " + name +
                    "\n<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; version : 1;>\n{\n";
    for (const std::string& i : inputs) k += "  input image4 " + i + ";\n";
    k += "  output pixel4 dst;\n  void evaluatePixel() {\n" + body + "\n  }\n}\n]]></kernel>\n";
    return k + "  <node id=\"" + nodeId + "\" name=\"" + name +
           "\" namespace=\"tessaly.tests\" vendor=\"Tessaly\" version=\"1\" />\n";
  }

  // A flat picture of one colour (red, green, blue, alpha).
  static tsyhost::Image flat(int w, int h, float r, float g, float b, float a) {
    tsyhost::Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, a});
    return img;
  }

  // The slots the file's parameters take, as (kernel name, first bank index, slot count) worked out by hand from
  // the bank's layout. The session sets values through its own reading of the slots, which follows the plug-in's
  // assignment; pinning them here is what lets a wrong assignment show.
  static void expectSlots(tsyhost::EffectSession& s, const std::vector<std::tuple<std::string, int, int>>& want) {
    std::vector<std::tuple<std::string, int, int>> got;
    for (const tsyhost::EffectSession::SlotRun& r : s.slotRuns()) got.emplace_back(r.name, r.first, r.count);
    EXPECT_EQ(got, want);
    for (const auto& w : want) {
      if (std::get<2>(w) == 1) {
        EXPECT_STREQ(s.slot(std::get<1>(w)).name, std::get<0>(w).c_str());
      }
    }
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
