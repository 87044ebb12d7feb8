/*
 * Tests for aeLibInit, the per-command context. Each instance becomes aeLibInit::_current and
 * links to any earlier context as its outer one. It records the command, its name and the plug-in
 * id, and also writes the id to g_PluginID. Given input data with usable handle callbacks, it
 * takes one locked host handle as its block, which AEMalloc and AEFree then use. Destruction
 * unlinks the context and gives the block back. The fixture's teardown checks that no context is
 * left current and that the simulated host's ledger balances.
 */
#include <gtest/gtest.h>

#include "SimHost.h"
#include "aeLibInit.h"

namespace {

class ContextTest : public ::testing::Test {
 protected:
  // Runs after every test, so each test must have destroyed all its contexts and returned every
  // handle before it ends.
  void TearDown() override {
    EXPECT_EQ(aeLibInit::_current, nullptr);
    EXPECT_EQ(host.ledgerReport(), "");
  }
  tsyhost::SimHost host;
  // Members are initialised in declaration order, so host already exists when makeInData is called
  // on it.
  PF_InData in = host.makeInData();
};

TEST_F(ContextTest, BuildsABlockLinksItselfAndGivesTheBlockBack) {
  {
    aeLibInit c(PF_Cmd_RENDER, 99, &in);
    EXPECT_EQ(aeLibInit::_current, &c);
    ASSERT_NE(c.data, nullptr);
    EXPECT_EQ(c.getInData(), &in);
    EXPECT_NE(c.getSuiteHandler(), nullptr);
    EXPECT_EQ(c.getPluginID(), 99);
    EXPECT_EQ(g_PluginID, 99);
    EXPECT_STREQ(c.cmdName, "PF_Cmd_RENDER");
    EXPECT_EQ(c.cmd, PF_Cmd_RENDER);
    EXPECT_EQ(c.outer, nullptr);
    // While the context lives, its block is one live handle locked exactly once. Leaving the scope
    // disposes it, as the zero count after the block shows.
    EXPECT_TRUE(host.handles().isLive(c.data->handle));
    EXPECT_EQ(host.handles().lockCount(c.data->handle), 1);
    EXPECT_EQ(host.handles().liveCount(), 1u);
  }
  EXPECT_EQ(host.handles().liveCount(), 0u);
}

// Command values 0 through 27 each map to a name. Values of 28 or more, and negative ones, leave
// cmdName null.
TEST_F(ContextTest, CommandNamesCoverTheTableAndNothingBeyond) {
  const struct {
    int cmd;
    const char* name;
  } rows[] = {{0, "PF_Cmd_ABOUT"},          {2, "PF_Cmd_UNUSED_0"},     {14, "PF_Cmd_UPDATE_PARAMS_UI"},
              {16, "PF_Cmd_GET_EXTERNAL_DEPENDENCIES"}, {24, "PF_Cmd_SMART_RENDER"},
              {27, "PF_Cmd_NUM_CMDS"},      {28, nullptr},              {-1, nullptr},
              {1000, nullptr}};
  for (auto& r : rows) {
    aeLibInit c(r.cmd, 0, &in);
    if (r.name)
      EXPECT_STREQ(c.cmdName, r.name) << r.cmd;
    else
      EXPECT_EQ(c.cmdName, nullptr) << r.cmd;
    // A null cmdName does not stop the context from taking a block, so allocation still succeeds.
    void* p = AEMalloc(1);
    EXPECT_NE(p, nullptr) << "an unnamed command still works";
    AEFree(p);
  }
}

TEST_F(ContextTest, NestedContextsUseTheInnermostAndUnlinkInAnyOrder) {
  auto* outer = new aeLibInit(PF_Cmd_SEQUENCE_SETUP, 1, &in);
  PF_InData in2 = host.makeInData();
  auto* inner = new aeLibInit(PF_Cmd_DO_DIALOG, 2, &in2);
  EXPECT_EQ(outer->inner, inner);
  EXPECT_EQ(inner->outer, outer);
  EXPECT_EQ(aeLibInit::_current, inner);
  EXPECT_EQ(g_PluginID, 2);

  // Deleting the outer context while the inner one is current only repairs the chain; _current is
  // not touched.
  delete outer;  // the outer first: the inner stays current with the chain repaired
  EXPECT_EQ(aeLibInit::_current, inner);
  EXPECT_EQ(inner->outer, nullptr);
  EXPECT_EQ(g_PluginID, 2) << "the id is not restored when a context ends";
  delete inner;
  EXPECT_EQ(aeLibInit::_current, nullptr);
}

TEST_F(ContextTest, InnerContextWithoutInputDataAllocatesNothing) {
  aeLibInit outer(PF_Cmd_SEQUENCE_SETUP, 1, &in);
  void* p = AEMalloc(8);
  EXPECT_NE(p, nullptr);
  {
    // Null input data gives the inner context no block. AEMalloc uses only the innermost context,
    // so it returns null even though the outer context has a block. AEFree of the outer block's
    // pointer leaves that handle live.
    aeLibInit inner(PF_Cmd_RENDER, 0, nullptr);
    EXPECT_EQ(inner.data, nullptr);
    EXPECT_EQ(AEMalloc(8), nullptr);
    AEFree(p);  // no block: nothing happens
    EXPECT_EQ(inner.getInData(), nullptr);
    EXPECT_EQ(inner.getSuiteHandler(), nullptr);
    EXPECT_EQ(inner.getPluginID(), 0);
    // With no block, catchErr does not accumulate and returns 0.
    EXPECT_EQ(inner.catchErr(4), 0);
    EXPECT_EQ(inner.popErr(), 0);
  }
  EXPECT_TRUE(host.handles().isLive(getHandle(p)));
  AEFree(p);
}

TEST_F(ContextTest, SerialCounterAdvancesOnlyForCallsWithABlock) {
  uint32_t before = aeLibData::_sid;
  { aeLibInit c(PF_Cmd_ABOUT, 0, &in); EXPECT_EQ(c.data->sid, before); }
  { aeLibInit c(PF_Cmd_ABOUT, 0, nullptr); }
  // Trace: the first call records sid == before and advances _sid to before + 1. The call with
  // null input and the call whose handle request is refused take no block and leave _sid alone.
  // The last call therefore sees before + 1.
  host.handles().failNthNew(1);
  { aeLibInit c(PF_Cmd_ABOUT, 0, &in); EXPECT_EQ(c.data, nullptr); }
  EXPECT_EQ(aeLibData::_sid, before + 1);
  { aeLibInit c(PF_Cmd_ABOUT, 0, &in); EXPECT_EQ(c.data->sid, before + 1); }
}

TEST_F(ContextTest, RefusedLockDisposesTheHandleAndLeavesNoBlock) {
  // The handle is created but its lock is refused, so it is disposed again and no handle stays
  // live.
  host.handles().failNthLock(1);
  aeLibInit c(PF_Cmd_ABOUT, 0, &in);
  EXPECT_EQ(c.data, nullptr);
  EXPECT_EQ(host.handles().liveCount(), 0u);
  EXPECT_EQ(AEMalloc(4), nullptr);
}

// A null pica_basicP makes the constructor throw the int PF_Err_BAD_CALLBACK_PARAM before any
// handle request. Because construction never finished, no destructor runs, so _current must still
// be untouched.
TEST_F(ContextTest, MissingBasicSuiteThrows516BeforeTakingMemoryOrLinking) {
  in.pica_basicP = nullptr;
  try {
    aeLibInit c(PF_Cmd_GLOBAL_SETUP, 0, &in);
    FAIL() << "no throw";
  } catch (int e) {
    EXPECT_EQ(e, PF_Err_BAD_CALLBACK_PARAM);
  }
  EXPECT_EQ(host.handles().newCount(), 0u);
  EXPECT_EQ(aeLibInit::_current, nullptr);
}

TEST_F(ContextTest, MissingHandleCallbacksMeanNoMemoryNotACrash) {
  PF_UtilCallbacks partial = *host.utils();
  partial.host_lock_handle = nullptr;
  // A null utils table and one lacking host_lock_handle both leave the context without a block
  // rather than calling through null.
  for (PF_UtilCallbacks* utils : {static_cast<PF_UtilCallbacks*>(nullptr), &partial}) {
    in.utils = utils;
    aeLibInit c(PF_Cmd_ABOUT, 0, &in);
    EXPECT_EQ(c.data, nullptr);
    EXPECT_EQ(AEMalloc(4), nullptr);
    EXPECT_EQ(getAEAllocatedSize(nullptr), 0);
  }
}

// catchErr ORs each code into the stored error and returns the total: 4 then 512 give 4 | 512 =
// 516. popErr returns that total and resets it to 0.
TEST_F(ContextTest, ErrorAccumulatorOrsAndPops) {
  aeLibInit c(PF_Cmd_ABOUT, 0, &in);
  EXPECT_EQ(c.catchErr(4), 4);
  EXPECT_EQ(c.catchErr(512), 516);
  EXPECT_EQ(c.popErr(), 516);
  EXPECT_EQ(c.popErr(), 0);
}

}  // namespace
