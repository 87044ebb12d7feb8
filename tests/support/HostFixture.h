// A simulated host with a per-call context current, the ground of every test that touches host memory.
// Teardown ends the context and asserts that every host ledger balances.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "SimHost.h"
#include "aeLibInit.h"

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    in_data = host.makeInData();
    context = std::make_unique<aeLibInit>(PF_Cmd_SEQUENCE_SETUP, 7, &in_data);
  }
  void TearDown() override {
    context.reset();
    EXPECT_EQ(host.ledgerReport(), "");
  }

  tsyhost::SimHost host;
  PF_InData in_data{};
  std::unique_ptr<aeLibInit> context;
};
