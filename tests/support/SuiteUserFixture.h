// A simulated host whose suites a test reaches the way the plug-in does, through the basic suite. Every suite a
// test acquires with suite() is given back at teardown.
#pragma once
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "SimHost.h"

class SuiteUserFixture : public ::testing::Test {
 protected:
  template <class S>
  const S* suite(const char* name, int version) {
    const void* s = nullptr;
    host.suites().basic()->AcquireSuite(name, version, &s);
    held.push_back({name, version});
    return static_cast<const S*>(s);
  }
  void TearDown() override {
    for (auto& h : held) host.suites().basic()->ReleaseSuite(h.first, h.second);
  }

  tsyhost::SimHost host;
  tsyhost::Project& project = host.project();
  std::vector<std::pair<const char*, int>> held;
};
