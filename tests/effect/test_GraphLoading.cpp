/*
 * Loads kernel (.pbk) and graph (.pbg) files the way a reopened project does: each instance's
 * record names a file and is re-set-up. The tests then inspect the global cache keyed by path:
 * parameter slots, image node layers, sharing of one graph between instances, and files refused
 * without an entry. Compile, link and graph errors are read from the global error log and from the
 * Info panel draws, which infoLines flattens into strings. TearDown sets down every instance
 * before the base fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "DriverFixture.h"
#include "GlobalData.h"
#include "ImageNode.h"
#include "TempFolder.h"
#include "pbGraph.h"

namespace {

using Instance = tsyhost::PluginDriver::Instance;

// Ends in a slash, so file names are appended directly.
const std::string kData = TSY_SOURCE_DIR "/tests/effect/data/";

// A record of version 1: the version word, the flags word, the path and a closing NUL.
std::string v1(uint32_t flags, const std::string& path) { return word(1) + word(flags) + path + '\0'; }

// Loading without messages, as a reopened project does: the instance's record names the file.
class GraphLoading : public DriverFixture {
 protected:
  void TearDown() override {
    for (Instance& i : instances) EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
    DriverFixture::TearDown();
  }
  void reopen(const std::string& path) {
    instances.emplace_back();
    // Flags 0, so the file is loaded quietly from the path alone.
    instances.back().sequence = handleWith(v1(0, path));
    EXPECT_EQ(driver.sequenceResetup(instances.back()), PF_Err_NONE);
  }
  GlobalData& global() { return *GlobalData::fromHandle(driver.globalData()); }
  // The cache is keyed by path string; nullptr when nothing was cached for it.
  pbGraph* cached(const std::string& path) { return global().cache.getObject(path.c_str()); }
  std::vector<std::vector<std::string>> infoLines() {
    std::vector<std::vector<std::string>> out;
    for (const auto& d : host.infoPanel().draws()) {
      std::vector<std::string> lines;
      // A missing line becomes "(null)", so draws compare as plain strings.
      for (const auto& l : d.lines) lines.push_back(l ? *l : "(null)");
      out.push_back(lines);
    }
    return out;
  }

  // reopen returns no reference, so growing the vector invalidates nothing the tests hold.
  std::vector<Instance> instances;
};

TEST_F(GraphLoading, AKernelIsCachedWithItsSlots) {
  reopen(kData + "Passthrough.pbk");
  pbGraph* g = cached(kData + "Passthrough.pbk");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(std::string(g->name.c_str()), "Passthrough");
  ASSERT_EQ(g->parameters.size(), 3u);
  EXPECT_EQ(g->parameters[0]->aeIndex, 44);  // float amount: first fixed slider
  EXPECT_EQ(g->parameters[1]->aeIndex, 4);   // bool invert: first checkbox
  EXPECT_EQ(g->parameters[2]->aeIndex, 45);  // float3 tint: three fixed sliders
  ASSERT_EQ(g->numImageNodes(), 1);
  EXPECT_EQ(g->getImageNodeByIndex(0)->layerIndex, 0);
  // Exactly one cache entry for the one file.
  EXPECT_EQ(global().cache.entries().size(), 1u);
  EXPECT_TRUE(infoLines().empty());
}

TEST_F(GraphLoading, TwoInstancesOnOnePathShareOneGraph) {
  reopen(kData + "Passthrough.pbk");
  pbGraph* first = cached(kData + "Passthrough.pbk");
  reopen(kData + "Passthrough.pbk");
  EXPECT_EQ(cached(kData + "Passthrough.pbk"), first);
  EXPECT_EQ(global().cache.entries().size(), 1u);
  // Two sequence handles are registered, yet the cache holds one graph for the shared path.
  EXPECT_EQ(global().sequenceHandles.size(), 2u);
}

TEST_F(GraphLoading, FilesThatAreNotKernelsOrGraphsAreNotCached) {
  tsyhost::TempFolder temp("tsy-load-");
  ASSERT_TRUE(temp.made());
  const std::string dir = temp.path();
  // A folder, a FIFO and missing files with kernel or graph extensions, plus a text file and a
  // graph that is not XML.
  ASSERT_EQ(mkdir((dir + "/folder.pbk").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo.pbk").c_str(), 0600), 0);  // opening it for reading would block forever
  const std::string paths[] = {dir + "/folder.pbk", dir + "/fifo.pbk", dir + "/missing.pbk",
                               dir + "/missing.pbg", kData + "Passthrough.txt", kData + "NotXml.pbg"};
  for (const std::string& p : paths) {
    reopen(p);
    EXPECT_EQ(cached(p), nullptr) << p;
  }
  EXPECT_TRUE(global().cache.entries().empty());
  EXPECT_TRUE(infoLines().empty());  // re-set-up loads quietly
}

TEST_F(GraphLoading, AKernelThatFailsToCompileIsLoggedAndStillCached) {
  reopen(kData + "BadShader.pbk");
  EXPECT_NE(cached(kData + "BadShader.pbk"), nullptr);
  // A failed compile is written to the error log under the kernel's name, yet the graph stays
  // cached.
  EXPECT_NE(global().errorLog.find("BadShader"), aeString::npos) << global().errorLog.c_str();
  EXPECT_FALSE(infoLines().empty());  // the compile headline
}

// Shaders that compile but do not link: the headline reaches the Info panel and the name, tag and driver's log
// the error log; the kernel is still cached.
TEST_F(GraphLoading, AKernelThatFailsToLinkIsLoggedAndStillCached) {
  tsyhost::TempFolder temp("tsy-load-");
  ASSERT_TRUE(temp.made());
  const std::string file = temp.path() + "/Unlinked.pbk";
  std::ofstream(file) << "<languageVersion : 1.0;>\nkernel Unlinked\n"
                         "<namespace : \"tessaly.tests\"; vendor : \"Tessaly\"; version : 1;>\n"
                         "{\n  output pixel4 dst;\n  float neverDefined(float x);\n"
                         "  void evaluatePixel() { dst = pixel4(neverDefined(0.5)); }\n}\n";
  reopen(file);
  EXPECT_NE(cached(file), nullptr);
  const std::string log = global().errorLog.c_str();
  // rfind at position 0 checks that the log begins with the kernel name tagged "(l)", the link
  // failure.
  EXPECT_EQ(log.rfind("Unlinked(l)\n", 0), 0u) << log;
  EXPECT_NE(log.find("neverDefined"), std::string::npos) << log;
  // Without a "(v)" entry, the vertex stage compiled.
  EXPECT_EQ(log.find("(v)\n"), std::string::npos) << "both stages compiled";
  bool headline = false;
  for (const auto& lines : infoLines())
    for (const std::string& l : lines) headline = headline || l == "!!!Unlinked program failed to link";
  EXPECT_TRUE(headline);
}

TEST_F(GraphLoading, AGraphIsCachedWithItsLayers) {
  reopen(kData + "TwoNodes.pbg");
  pbGraph* g = cached(kData + "TwoNodes.pbg");
  ASSERT_NE(g, nullptr);
  // The graph parsed into a usable whole, with one parameter and two image nodes on layers 0 and
  // 1.
  EXPECT_TRUE(g->isValid());
  ASSERT_EQ(g->parameters.size(), 1u);
  EXPECT_EQ(g->parameters[0]->aeIndex, 44);
  ASSERT_EQ(g->numImageNodes(), 2);
  EXPECT_EQ(g->getImageNodeByIndex(0)->layerIndex, 0);
  EXPECT_EQ(g->getImageNodeByIndex(1)->layerIndex, 1);
}


TEST_F(GraphLoading, AGraphWithoutOutputIsReportedAndNotCached) {
  reopen(kData + "NoOutput.pbg");
  EXPECT_EQ(cached(kData + "NoOutput.pbg"), nullptr);
  // A single draw names the problem and the graph, with an empty third line; no cache entry is
  // made.
  EXPECT_EQ(infoLines(), (std::vector<std::vector<std::string>>{{"No output node.", "NoOutput", ""}}));
}


}  // namespace
