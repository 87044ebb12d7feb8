// The preferences-folder query of the 64-bit build, against the simulated host's persistent-data suite.
#include <gtest/gtest.h>

#include <string>

#include "PrefsFolder.h"
#include "SimHost.h"

#if defined(_WIN64)
namespace {

// Each test ends by requiring the simulated host's ledger report to be empty, so anything the
// query leaves outstanding in the host's ledgers fails the test that left it.
class PrefsFolder : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(host.ledgerReport(), ""); }
  tsyhost::SimHost host;
};

TEST_F(PrefsFolder, HostsPathComesBackUnchanged) {
  // The path holds letters outside ASCII as UTF-16, and it must come back as the same wide string,
  // replacing "stale", from exactly one query to the host.
  host.settings().prefsDirectory = u"C:\\Users\\\u00e9l\u00e8ve\\AppData\\Roaming\\Adobe\\After Effects\\13.0";
  std::wstring path = L"stale";
  EXPECT_EQ(GetPrefsFolderPath(*host.suites().basic(), path), 0);
  EXPECT_EQ(path, L"C:\\Users\\\u00e9l\u00e8ve\\AppData\\Roaming\\Adobe\\After Effects\\13.0");
  EXPECT_EQ(host.settings().prefsDirectoryQueries, 1);
}

TEST_F(PrefsFolder, TextWithoutItsZeroUnitEndsAtTheEndOfItsHandle) {
  host.settings().prefsDirectory = u"D:\\Prefs";
  // The host's text has no terminating zero unit here, so the result must stop at the end of the
  // handle's data and still give the whole "D:\Prefs".
  host.settings().prefsDirectoryTerminated = false;
  std::wstring path;
  EXPECT_EQ(GetPrefsFolderPath(*host.suites().basic(), path), 0);
  EXPECT_EQ(path, L"D:\\Prefs");
}

TEST_F(PrefsFolder, PendingErrorFromTheConstructorMakesNoQuery) {
  // The refused blob leaves an error pending, so the call returns that same code, empties the path
  // and never queries.
  host.settings().refuseBlob(A_Err_GENERIC);
  std::wstring path = L"stale";
  EXPECT_EQ(GetPrefsFolderPath(*host.suites().basic(), path), A_Err_GENERIC);
  EXPECT_EQ(path, L"");
  EXPECT_EQ(host.settings().prefsDirectoryQueries, 0);
}

TEST_F(PrefsFolder, MissingSuiteLeavesThePathEmpty) {
  // With the persistent-data suite withheld, the call fails with some nonzero code, clears the
  // path and never reaches the query.
  host.suites().withhold("AEGP Persistent Data Suite", 3);
  std::wstring path = L"stale";
  EXPECT_NE(GetPrefsFolderPath(*host.suites().basic(), path), 0);
  EXPECT_EQ(path, L"");
  EXPECT_EQ(host.settings().prefsDirectoryQueries, 0);
}

}  // namespace
#endif
