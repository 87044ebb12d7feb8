/*
 * Tests the simulated host's suite registry and PF_InData handle callbacks as a plug-in reaches
 * them. A suite is registered under a name and version, and acquiring it hands back the registered
 * table pointer. Acquisitions and releases are counted per name and version. An acquisition left
 * unreleased or a release without an acquisition shows in the host ledger.
 */
#include <gtest/gtest.h>

#include "SimHost.h"

namespace {

const int kTable = 1;

TEST(SuiteRegistry, BasicSuiteCountsAcquireAndRelease) {
  tsyhost::SimHost host;
  host.suites().add("Some Suite", 3, &kTable);
  SPBasicSuite* basic = host.suites().basic();
  const void* s = nullptr;
  EXPECT_EQ(basic->AcquireSuite("Some Suite", 3, &s), kSPNoError);
  EXPECT_EQ(s, &kTable);
  // Only version 3 is registered, so a request for version 2 fails and writes nullptr into s.
  EXPECT_NE(basic->AcquireSuite("Some Suite", 2, &s), kSPNoError) << "versions are distinct suites";
  EXPECT_EQ(s, nullptr);
  EXPECT_NE(host.ledgerReport(), "");
  EXPECT_EQ(basic->ReleaseSuite("Some Suite", 3), kSPNoError);
  // Once the v3 acquisition is released the report is empty, so the refused v2 request leaves no
  // lasting entry.
  EXPECT_EQ(host.ledgerReport(), "");
  EXPECT_NE(basic->ReleaseSuite("Some Suite", 3), kSPNoError);
  EXPECT_NE(host.ledgerReport(), "") << "a release without an acquisition is recorded";
}

// A host that renders for hours must not keep a record of every frame's suite calls.
TEST(SuiteRegistry, ReleaseLogKeepsOnlyTheNewestReleases) {
  // After 3 × limit round trips and then one Last Suite release, only the newest limit entries
  // remain, with the newest at the back. The other limit − 1 entries are Some Suite releases, so
  // the front is one of them. The per-suite release count stays at 3 × limit.
  tsyhost::SimHost host;
  host.suites().add("Some Suite", 3, &kTable);
  host.suites().add("Last Suite", 1, &kTable);
  SPBasicSuite* basic = host.suites().basic();
  const void* s = nullptr;
  const size_t limit = tsyhost::SuiteRegistry::kReleaseLogSize;
  for (size_t i = 0; i < 3 * limit; ++i) {
    basic->AcquireSuite("Some Suite", 3, &s);
    basic->ReleaseSuite("Some Suite", 3);
  }
  basic->AcquireSuite("Last Suite", 1, &s);
  basic->ReleaseSuite("Last Suite", 1);
  const auto& log = host.suites().releaseLog();
  ASSERT_EQ(log.size(), limit);
  EXPECT_EQ(log.back(), "Last Suite v1");
  EXPECT_EQ(log.front(), "Some Suite v3");
  EXPECT_EQ(host.suites().released("Some Suite", 3), static_cast<int>(3 * limit)) << "the counts stay exact";
}

// The callbacks in the PF_InData from makeInData work on this host's handle table. After resizing
// to 24 bytes, locking returns the handle's current block.
TEST(SimHost, InDataReachesTheHandleCallbacksOfTheActiveHost) {
  tsyhost::SimHost host;
  PF_InData in = host.makeInData();
  PF_Handle h = in.utils->host_new_handle(12);
  EXPECT_TRUE(host.handles().isLive(h));
  EXPECT_EQ(in.utils->host_get_handle_size(h), 12u);
  EXPECT_EQ(in.utils->host_resize_handle(24, &h), PF_Err_NONE);
  EXPECT_EQ(in.utils->host_lock_handle(h), *h);
  in.utils->host_unlock_handle(h);
  in.utils->host_dispose_handle(h);
  EXPECT_EQ(host.ledgerReport(), "");
  EXPECT_EQ(in.pica_basicP, host.suites().basic());
}

}  // namespace
