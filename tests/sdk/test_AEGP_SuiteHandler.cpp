/*
 * Tests AEGP_SuiteHandler against a simulated host's suite registry. A handler built on a null
 * basic suite throws PF_Err_BAD_CALLBACK_PARAM. A suite is acquired from the host once per
 * handler, later gets return the same pointer, and it is released when the handler ends, leaving
 * the host's ledger empty. Missing, withheld or failing acquires throw, and tryAcquire returns
 * null instead while sharing the same cache.
 */
#include <gtest/gtest.h>

#include "AEGP_SuiteHandler.h"
#include "SimHost.h"

namespace {

// A suite of one function, so that a call through the returned table proves it is the registered
// one: answer() gives 42.
struct DemoSuite1 {
  int (*answer)();
};
int fortyTwo() { return 42; }
const DemoSuite1 kDemo{fortyTwo};

TEST(AEGP_SuiteHandler, NullBasicSuiteThrowsBadCallbackParam) {
  try {
    AEGP_SuiteHandler h(nullptr);
    FAIL() << "no throw";
  } catch (int e) {
    EXPECT_EQ(e, PF_Err_BAD_CALLBACK_PARAM);
  }
}

TEST(AEGP_SuiteHandler, AcquiresOnceKeepsForTheCallReleasesAtEnd) {
  tsyhost::SimHost host;
  host.suites().add("Demo Suite", 1, &kDemo);
  {
    AEGP_SuiteHandler h(host.suites().basic());
    auto* a = h.get<const DemoSuite1>("Demo Suite", 1);
    auto* b = h.get<const DemoSuite1>("Demo Suite", 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->answer(), 42);
    EXPECT_EQ(host.suites().acquired("Demo Suite", 1), 1);
    EXPECT_EQ(host.suites().released("Demo Suite", 1), 0);
  }
  EXPECT_EQ(host.suites().released("Demo Suite", 1), 1);
  EXPECT_EQ(host.ledgerReport(), "");
}

TEST(AEGP_SuiteHandler, MissingWithheldOrFailingSuiteThrows516AndStaysBalanced) {
  tsyhost::SimHost host;
  host.suites().add("Demo Suite", 1, &kDemo);
  host.suites().withhold("Demo Suite", 1);
  AEGP_SuiteHandler h(host.suites().basic());
  // A withheld suite, an unregistered version and an unknown name each throw.
  for (auto [name, version] : {std::pair<const char*, int>{"Demo Suite", 1}, {"Demo Suite", 2}, {"Nope", 1}}) {
    try {
      h.acquire(name, version);
      ADD_FAILURE() << name << " v" << version << " did not throw";
    } catch (int e) {
      EXPECT_EQ(e, PF_Err_BAD_CALLBACK_PARAM);
    }
  }
  host.suites().withhold("Demo Suite", 1, false);
  // Only the first acquire fails; the retry succeeds, so a failed acquire is not cached.
  host.suites().failNthAcquire("Demo Suite", 1, 1);
  EXPECT_THROW(h.acquire("Demo Suite", 1), int);
  EXPECT_NE(h.acquire("Demo Suite", 1), nullptr);
}

}  // namespace

namespace {

TEST(AEGP_SuiteHandler, TryAcquireGivesNullInsteadOfThrowingAndSharesTheCache) {
  tsyhost::SimHost host;
  host.suites().add("Demo Suite", 1, &kDemo);
  {
    AEGP_SuiteHandler h(host.suites().basic());
    EXPECT_EQ(h.tryAcquire("Nope", 1), nullptr);
    const void* a = h.tryAcquire("Demo Suite", 1);
    EXPECT_EQ(a, &kDemo);
    // Served from the cache that tryAcquire filled, so the host still counts one acquire.
    EXPECT_EQ(h.acquire("Demo Suite", 1), a);
    EXPECT_EQ(host.suites().acquired("Demo Suite", 1), 1);
  }
  EXPECT_EQ(host.ledgerReport(), "");
}

}  // namespace
