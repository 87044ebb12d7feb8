// The per-call utility and Info panel functions against the simulated host.
#include <gtest/gtest.h>

#include "AEO_AdvApp.h"
#include "AEO_Memory.h"
#include "AEO_UtilitySuite.h"
#include "HostFixture.h"

namespace {

class AEOUtility : public HostFixture {
 protected:
  SPBasicSuite& basic() { return *host.suites().basic(); }
};

// New handles are prefilled with 0xCD, so getting exactly "ab1" shows the text is cut at the NUL
// the host wrote and not at the first zero byte. A live count of 0 afterwards shows the result
// handle was disposed before returning.
TEST_F(AEOUtility, ScriptResultArrivesInAStringAndItsHandleIsFreed) {
  host.memHandles().fillNew(0xCD);  // the text ends where the host wrote its NUL, not at a byte it left cleared
  aeString result = "unchanged";
  EXPECT_EQ(AEO::UtilitySuite::ExecuteScript(basic(), "'a' + 'b' + 1;", 0, result), 0);
  EXPECT_EQ(result, "ab1");
  EXPECT_EQ(host.memHandles().liveCount(), 0u);
}

// With terminateTexts off the host writes no NUL, so "xyz" can only come from the handle's size.
// The thrown error's text reaches the error string the same way, while the call itself returns
// A_Err_GENERIC.
TEST_F(AEOUtility, ScriptResultWithoutANulIsReadToTheHandleEnd) {
  host.scripts().terminateTexts = false;
  aeString result, error;
  EXPECT_EQ(AEO::UtilitySuite::ExecuteScript(basic(), "'xyz';", 0, result, error), 0);
  EXPECT_EQ(result, "xyz");
  EXPECT_EQ(AEO::UtilitySuite::ExecuteScript(basic(), "throw new Error('boom');", 0, result, error), A_Err_GENERIC);
  EXPECT_EQ(error, "Error: boom");
}

// A failing script leaves the result string as it was and only returns the host's code. A script
// that does not compile still fills the error string with the SyntaxError text, and the run is
// logged as not compiled.
TEST_F(AEOUtility, FailedScriptLeavesTheResultUnchangedAndReportsTheCode) {
  aeString result = "unchanged", error;
  EXPECT_EQ(AEO::UtilitySuite::ExecuteScript(basic(), "null.x;", 0, result), A_Err_GENERIC);
  EXPECT_EQ(result, "unchanged");
  EXPECT_EQ(AEO::UtilitySuite::ExecuteScript(basic(), "alert(\"x\"", 0, result, error), A_Err_GENERIC);
  EXPECT_NE(error.find("SyntaxError"), aeString::npos) << error;
  EXPECT_FALSE(host.scripts().runs().back().compiled);
  EXPECT_NE(host.ledgerReport(), "") << "a script that does not compile shows in the ledger";
  // Marks the failures reported so far as acknowledged, once the ledger has been checked.
  host.scripts().acknowledgeFailures();
}

// In the pointer form the result handle belongs to the caller, here taken over by an AEO::Memory
// that reads its text. No error handle is made on success. The simulated confirm answers "false".
TEST_F(AEOUtility, HandleFormGivesTheCallerOwnedHandles) {
  AEGP_MemHandle r = nullptr, e = nullptr;
  EXPECT_EQ(AEO::UtilitySuite::ExecuteScript(basic(), "confirm('q');", 0, &r, &e), 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(e, nullptr);
  AEO::Memory owner(basic(), r);
  EXPECT_EQ(owner.getText(), "false");
  // The form with no outputs still runs the script, and the host's call log shows the alert's
  // argument.
  EXPECT_EQ(AEO::UtilitySuite::ExecuteScript(basic(), "alert('shown');", 0), 0);
  ASSERT_EQ(host.scripts().calls().size(), 2u);
  EXPECT_EQ(host.scripts().calls()[1].args[0], "shown");
}

// An empty group name is passed on as is and logged as start "". With version 11 of the utility
// suite withheld, ExecuteScript and StartUndoGroup both return kSPSuiteNotFoundError. The result
// string stays "kept" and no group is opened.
TEST_F(AEOUtility, UndoGroupsReportsAndMissingSuite) {
  EXPECT_EQ(AEO::UtilitySuite::StartUndoGroup(basic(), ""), 0);
  EXPECT_EQ(host.undoLog().depth(), 1);
  EXPECT_EQ(AEO::UtilitySuite::EndUndoGroup(basic()), 0);
  EXPECT_EQ(host.undoLog().events(), (std::vector<std::string>{"start \"\"", "end"}));
  EXPECT_EQ(AEO::UtilitySuite::ReportInfo(basic(), "note"), 0);
  EXPECT_EQ(host.infoPanel().reports(), std::vector<std::string>{"note"});
  host.suites().withhold(kAEGPUtilitySuite, 11);
  aeString result = "kept";
  EXPECT_EQ(AEO::UtilitySuite::ExecuteScript(basic(), "1;", 0, result), kSPSuiteNotFoundError);
  EXPECT_EQ(result, "kept");
  EXPECT_EQ(AEO::UtilitySuite::StartUndoGroup(basic(), ""), kSPSuiteNotFoundError);
  EXPECT_EQ(host.undoLog().depth(), 0);
}

// The UndoGroup scope ends its group both on a normal exit and on an exception; the thrown 516 is
// only an int to unwind with.
TEST_F(AEOUtility, AnUndoGroupScopeEndsItsGroupOnEveryWayOut) {
  { AEO::UndoGroup group(basic(), "named"); }
  try {
    AEO::UndoGroup group(basic(), "");
    throw 516;
  } catch (int) {
  }
  EXPECT_EQ(host.undoLog().events(), (std::vector<std::string>{"start \"named\"", "end", "start \"\"", "end"}));
  // With the suite withheld the group fails to start, so its destructor adds no "end" and the log
  // stays at four events.
  host.suites().withhold(kAEGPUtilitySuite, 11);
  { AEO::UndoGroup group(basic(), ""); }
  EXPECT_EQ(host.undoLog().events().size(), 4u) << "a group that never started is not ended";
}

// A null argument reaches the host as an absent line (nullopt), while an empty string stays an
// empty line.
TEST_F(AEOUtility, InfoPanelCallsKeepNullApartFromEmpty) {
  EXPECT_EQ(AEO::AdvApp::InfoDrawText(basic(), "one", nullptr), 0);
  EXPECT_EQ(AEO::AdvApp::InfoDrawText3(basic(), "a", "", nullptr), 0);
  EXPECT_EQ(AEO::AdvApp::InfoDrawText3Plus(basic(), "1", "2r", "2l", "3r", "3l"), 0);
  // PF_Pixel is alpha, red, green, blue, so green is 20.
  EXPECT_EQ(AEO::AdvApp::InfoDrawColor(basic(), PF_Pixel{255, 10, 20, 30}), 0);
  const auto& d = host.infoPanel().draws();
  ASSERT_EQ(d.size(), 4u);
  typedef tsyhost::InfoPanel::Line L;
  EXPECT_EQ(d[0].lines, (std::vector<L>{L("one"), std::nullopt}));
  EXPECT_EQ(d[1].lines, (std::vector<L>{L("a"), L(""), std::nullopt}));
  EXPECT_EQ(d[2].lines, (std::vector<L>{L("1"), L("2r"), L("2l"), L("3r"), L("3l")}));
  EXPECT_EQ(d[3].call, "PF_InfoDrawColor");
  EXPECT_EQ(d[3].color.green, 20);
  // Whatever the host's Info panel call returns, here 7, is passed back to the caller unchanged.
  host.infoPanel().answer = 7;
  EXPECT_EQ(AEO::AdvApp::InfoDrawText(basic(), "x", "y"), 7);
  // Every acquire of version 1 of the AdvApp suite is matched by a release.
  EXPECT_EQ(host.suites().acquired(kPFAdvAppSuite, 1), host.suites().released(kPFAdvAppSuite, 1));
}

}  // namespace
