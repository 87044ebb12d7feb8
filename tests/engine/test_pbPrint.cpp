/*
 * Checks pbPrint's three channels: a callback installed with set_pbPrinter for PrintDebug,
 * PrintNotice or PrintErrorLog receives the text sent to that channel unchanged. The fixture
 * clears the received lists and installs keep0 to keep2 before each test, then sets every slot
 * back to null after it, so no test sees another's callbacks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pbPrint.h"

namespace {

// received[i] collects what keepi was called with. The lists are at file scope because each
// callback receives only the text.
std::vector<std::string> received[3];
void keep0(char const* t) { received[0].push_back(t); }
void keep1(char const* t) { received[1].push_back(t); }
void keep2(char const* t) { received[2].push_back(t); }

class PrintChannels : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& r : received) r.clear();
    set_pbPrinter(keep0, PrintDebug);
    set_pbPrinter(keep1, PrintNotice);
    set_pbPrinter(keep2, PrintErrorLog);
  }
  void TearDown() override {
    // Relies on the three channels having the values 0 to 2.
    for (int c = 0; c < 3; ++c) set_pbPrinter(nullptr, static_cast<PrinterType>(c));
  }
};

TEST_F(PrintChannels, EachChannelReachesItsOwnCallbackByteForByte) {
  pbPrint("debug\n", PrintDebug);
  pbPrint("line one\nline two\n", PrintNotice);
  pbPrint("shader: log\r\n\tdetail", PrintErrorLog);
  EXPECT_EQ(received[0], std::vector<std::string>{"debug\n"});
  EXPECT_EQ(received[1], std::vector<std::string>{"line one\nline two\n"});
  EXPECT_EQ(received[2], std::vector<std::string>{"shader: log\r\n\tdetail"});
}

// Channels out of range, null text and a null callback all drop the text. Installing on channel 5
// leaves keep0 unreached.
TEST_F(PrintChannels, UnknownChannelsNullCallbacksAndNullTextDoNothing) {
  pbPrint("x", static_cast<PrinterType>(3));
  pbPrint("x", static_cast<PrinterType>(-1));
  pbPrint(nullptr, PrintNotice);
  set_pbPrinter(keep0, static_cast<PrinterType>(5));  // changes no slot
  pbPrint("to two", PrintErrorLog);
  set_pbPrinter(nullptr, PrintNotice);
  pbPrint("silenced", PrintNotice);
  EXPECT_TRUE(received[0].empty());
  EXPECT_TRUE(received[1].empty());
  EXPECT_EQ(received[2], std::vector<std::string>{"to two"});
}

// Installing keep2 on the debug channel replaces keep0 there, so keep0 receives nothing.
TEST_F(PrintChannels, ALaterInstallationReplacesTheSlot) {
  set_pbPrinter(keep2, PrintDebug);
  pbPrint("moved", PrintDebug);
  EXPECT_TRUE(received[0].empty());
  EXPECT_EQ(received[2], std::vector<std::string>{"moved"});
}

}  // namespace
