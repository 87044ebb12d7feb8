#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AEGP_KeyframeSuite.h"
#include "DriverFixture.h"
#include "Project.h"

namespace {

using Instance = tsyhost::PluginDriver::Instance;
typedef std::vector<std::vector<std::string>> Lines;

const std::string kData = TSY_SOURCE_DIR "/tests/effect/data/";

std::u16string utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The effect applied to a layer of a project; the layer's first marker may name the file.
class MarkerSetup : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    tsyhost::Project& p = host.project();
    comp = &p.addComp("Comp", 640, 360);
    footage = &p.addFootage("Footage", 640, 360);
    installed = &p.installEffect("Tessaly", "NORVANE_Tessaly", std::vector<PF_ParamDef>(1));
  }

  // The effect applied to a new layer whose markers carry these comments, before sequence set-up.
  Instance applied(const std::vector<std::u16string>& markers) {
    tsyhost::Layer& layer = host.project().addLayer(*comp, footage, "Layer");
    for (size_t k = 0; k < markers.size(); ++k) host.project().addMarker(layer, static_cast<double>(k), markers[k]);
    Instance i;
    i.effectRef = tsyhost::Project::effectRef(host.project().applyEffect(layer, *installed));
    return i;
  }

  // Applies the effect to a new layer whose markers carry these comments, runs sequence set-up and returns the
  // path that a flatten then records.
  std::string apply(const std::vector<std::u16string>& markers, bool* askedForDialog = nullptr) {
    Instance i = applied(markers);
    EXPECT_EQ(driver.sequenceSetup(i), PF_Err_NONE);
    if (askedForDialog) *askedForDialog = (driver.lastOut().out_flags & PF_OutFlag_SEND_DO_DIALOG) != 0;
    EXPECT_EQ(driver.sequenceFlatten(i), PF_Err_NONE);
    const std::string record = bytesOf(i.sequence);
    EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
    return record.size() >= 9 ? record.substr(8, record.size() - 9) : record;
  }

  Lines infoLines() {
    Lines out;
    for (const auto& d : host.infoPanel().draws()) {
      std::vector<std::string> lines;
      for (const auto& l : d.lines) lines.push_back(l ? *l : "(null)");
      out.push_back(lines);
    }
    host.infoPanel().clear();
    return out;
  }

  tsyhost::Comp* comp = nullptr;
  tsyhost::Item* footage = nullptr;
  tsyhost::InstalledEffect* installed = nullptr;
};

TEST_F(MarkerSetup, CommentsNamingAKernelOrGraphAreTaken) {
  const struct {
    std::u16string comment;
    bool taken;
  } cases[] = {
      {u"shader.pbk", true}, {u"abpbk", true},    {u"x.PBG", true},   {u"pbk", false},
      {u"a.pb", false},      {u"x.Pbk", false},   {u"x.pbk ", false}, {u"", false},
      {u"x.pbg\u00e9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.comment.begin(), c.comment.end()));
    bool dialog = false;
    const std::string path = apply({c.comment}, &dialog);
    EXPECT_EQ(dialog, !c.taken);
    EXPECT_EQ(path, c.taken ? std::string(c.comment.begin(), c.comment.end()) : "");
  }
}

TEST_F(MarkerSetup, OnlyTheFirstMarkerCounts) {
  bool dialog = false;
  EXPECT_EQ(apply({u"first", u"second.pbk"}, &dialog), "");
  EXPECT_TRUE(dialog);
  EXPECT_EQ(apply({}, &dialog), "");
  EXPECT_TRUE(dialog);
}

// Set-up that cannot read the marker fails as a whole: the instance it began is gone again, nothing it took from
// the host stays locked or live (the fixture's teardown checks every ledger), and a later set-up works.
// (The first set-up that names a file leaves the graph cache's own memory behind, so each test counts the live
// handles after one.)
TEST_F(MarkerSetup, AFailedMarkerReadLeavesNoSequenceData) {
  EXPECT_EQ(apply({u"/nowhere/missing.pbk"}), "/nowhere/missing.pbk");
  const size_t before = host.handles().liveCount();
  host.suites().withhold(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion4);
  Instance i = applied({u"/nowhere/missing.pbk"});
  EXPECT_EQ(driver.sequenceSetup(i), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(i.sequence, nullptr);
  EXPECT_EQ(host.handles().liveCount(), before);
  host.suites().withhold(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion4, false);
  EXPECT_EQ(apply({u"/nowhere/missing.pbk"}), "/nowhere/missing.pbk");
}

TEST_F(MarkerSetup, EveryRefusedHandleDuringSetUpIsRecoveredFrom) {
  EXPECT_EQ(apply({u"/nowhere/missing.pbk"}), "/nowhere/missing.pbk");
  const size_t before = host.handles().liveCount();
  const size_t firstNew = host.handles().newCount();
  Instance clean = applied({u"/nowhere/missing.pbk"});
  ASSERT_EQ(driver.sequenceSetup(clean), PF_Err_NONE);
  const size_t requests = host.handles().newCount() - firstNew;
  ASSERT_EQ(driver.sequenceSetdown(clean), PF_Err_NONE);
  ASSERT_EQ(host.handles().liveCount(), before);
  for (size_t n = 1; n <= requests; ++n) {
    SCOPED_TRACE(n);
    Instance i = applied({u"/nowhere/missing.pbk"});
    host.handles().failNthNew(n);
    const PF_Err err = driver.sequenceSetup(i);
    host.handles().failNthNew(0);
    EXPECT_EQ(err != PF_Err_NONE, i.sequence == nullptr);
    if (i.sequence) {
      EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
    }
    EXPECT_EQ(host.handles().liveCount(), before);
  }
}

TEST_F(MarkerSetup, NonAsciiPathsArriveAsUtf8) {
  const std::u16string comment = u"/tmp/caf\u00e9/k.pbk";
  EXPECT_EQ(apply({comment}), "/tmp/caf\xc3\xa9/k.pbk");
}

TEST_F(MarkerSetup, LoadingShowsWhatHappened) {
  const std::string kernel = kData + "Passthrough.pbk";
  apply({utf16(kernel)});
  EXPECT_EQ(infoLines(), (Lines{{"Kernel has been loaded from file:", "Passthrough"}}));
  apply({utf16(kernel)});
  EXPECT_EQ(infoLines(), (Lines{{"Kernel has been loaded from memory", "Passthrough"}}));

  const std::string graph = kData + "TwoNodes.pbg";
  apply({utf16(graph)});
  EXPECT_EQ(infoLines(), (Lines{{"Graph has been loaded from file:", "TwoNodes"}}));
  apply({utf16(graph)});
  EXPECT_EQ(infoLines(), (Lines{{"Graph has been loaded from memory", "TwoNodes"}}));

  apply({u"/nowhere/missing.pbk"});
  EXPECT_EQ(infoLines(), (Lines{{"Kernel file could not be opened:", "/nowhere/missing.pbk"}}));
  apply({u"/nowhere/missing.pbg"});
  EXPECT_EQ(infoLines(), Lines{});  // a graph that cannot be opened says nothing
  apply({utf16(kData + "NotXml.pbg")});
  EXPECT_EQ(infoLines(), (Lines{{"Graph file could not be read:", kData + "NotXml.pbg"}}));
  apply({utf16(kData + "NoOutput.pbg")});
  EXPECT_EQ(infoLines(), (Lines{{"No output node.", "NoOutput", ""}}));
}

}  // namespace
