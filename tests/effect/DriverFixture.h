// The real plug-in library, loaded by the simulated host and started with global set-up. Teardown ends it with
// global set-down and asserts that the host saw no fault and every ledger balances.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PluginDriver.h"
#include "SimHost.h"

class DriverFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.loaded()) << driver.loadError();
    ASSERT_EQ(driver.globalSetup(), PF_Err_NONE);
  }
  void TearDown() override {
    if (driver.globalData()) {
      EXPECT_EQ(driver.globalSetdown(), PF_Err_NONE);
    }
    for (const std::string& f : driver.faults()) ADD_FAILURE() << f;
    EXPECT_EQ(host.ledgerReport(), "");
  }

  // A host handle holding exactly these bytes, as a saved project gives it back.
  PF_Handle handleWith(const std::string& bytes) {
    PF_Handle h = host.handles().newHandle(bytes.size());
    std::memcpy(host.handles().lock(h), bytes.data(), bytes.size());
    host.handles().unlock(h);
    return h;
  }
  std::string bytesOf(PF_Handle h) {
    std::string s(static_cast<const char*>(host.handles().lock(h)), host.handles().size(h));
    host.handles().unlock(h);
    return s;
  }

  tsyhost::SimHost host;
  tsyhost::PluginDriver driver{host};
};

// Little-endian 32-bit word as it appears in a flat record.
inline std::string word(uint32_t v) {
  return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                     static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
}
