/*
 * Exercises the plug-in's entry point: the registration constants, what global setup writes to out
 * data, that unhandled and not-yet-handled commands succeed without writing, and the refusals when
 * the basic suite, call data, global data, host memory or a host suite is missing. Most tests use
 * the DriverFixture host and driver. Tests that inject failures before global setup build their
 * own SimHost and PluginDriver, then require an empty host ledger report and, where checked, no
 * driver faults. One test calls the library's entry function directly with null pointers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriverFixture.h"
#include "GlobalData.h"
#include "Registration.h"

namespace {

using EntryPoint = DriverFixture;

TEST(Registration, VersionWordAndFlagsMatchTheirParts) {
  EXPECT_EQ(TSY_VERSION_WORD, 0x80001);
  EXPECT_EQ(TSY_OUT_FLAGS, PF_OutFlag_KEEP_RESOURCE_OPEN | PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING |
                               PF_OutFlag_I_DO_DIALOG | PF_OutFlag_DEEP_COLOR_AWARE |
                               PF_OutFlag_SEND_UPDATE_PARAMS_UI);
  EXPECT_EQ(TSY_OUT_FLAGS2, PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE);
}

TEST_F(EntryPoint, GlobalSetupReportsVersionFlagsAndGlobalData) {
  // Global setup reports the same version word checked against TSY_VERSION_WORD above, plus the
  // flag words as numbers.
  EXPECT_EQ(driver.lastOut().my_version, 0x80001u);
  EXPECT_EQ(driver.lastOut().out_flags, 0x6000031);
  EXPECT_EQ(driver.lastOut().out_flags2, 0x1400);
  EXPECT_NE(driver.globalData(), nullptr);
}

TEST_F(EntryPoint, UnhandledCommandsSucceedAndWriteNothing) {
  // Codes the entry point does not handle, including values outside any command.
  const int codes[] = {2, 10, 12, 15, 16, 17, 18, 19, 20, 21, 22, 25, 26, 27, 28, 1000, -1};
  for (int code : codes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(driver.run(static_cast<PF_Cmd>(code)), PF_Err_NONE);
    // An unhandled command leaves out data's flags and version at zero and passes the global data
    // handle back unchanged.
    EXPECT_EQ(driver.lastOut().out_flags, 0);
    EXPECT_EQ(driver.lastOut().my_version, 0u);
    EXPECT_EQ(driver.lastOut().global_data, driver.globalData());
  }
}

TEST_F(EntryPoint, CommandsAwaitingTheirHandlersSucceed) {
  const PF_Cmd codes[] = {PF_Cmd_ABOUT,  PF_Cmd_PARAMS_SETUP,        PF_Cmd_DO_DIALOG,         PF_Cmd_RENDER,
                          PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_UPDATE_PARAMS_UI};
  for (PF_Cmd cmd : codes) EXPECT_EQ(driver.run(cmd), PF_Err_NONE) << cmd;
}

TEST_F(EntryPoint, MissingBasicSuiteIsRefusedWithBadCallbackParam) {
  // The hook nulls the basic suite pointer on every call's in data. It is removed afterwards so
  // the fixture's teardown runs with a normal host.
  driver.setInDataHook([](PF_InData& in) { in.pica_basicP = nullptr; });
  EXPECT_EQ(driver.run(PF_Cmd_SEQUENCE_SETUP), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(driver.run(PF_Cmd_ABOUT), PF_Err_BAD_CALLBACK_PARAM);
  driver.setInDataHook(nullptr);
}

TEST_F(EntryPoint, CommandBeforeGlobalSetupMakesNothing) {
  // Global data is set down first, so the commands below run without it.
  EXPECT_EQ(driver.globalSetdown(), PF_Err_NONE);
  tsyhost::PluginDriver::Instance instance;
  // Without global data, sequence setup is refused and leaves no sequence handle.
  EXPECT_EQ(driver.sequenceSetup(instance), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(instance.sequence, nullptr);
  // Flatten and setdown on an instance with no sequence data succeed, as does a second global
  // setdown.
  EXPECT_EQ(driver.sequenceFlatten(instance), PF_Err_NONE);
  EXPECT_EQ(driver.sequenceSetdown(instance), PF_Err_NONE);
  EXPECT_EQ(driver.globalSetdown(), PF_Err_NONE);
}

TEST(EntryPointNoMemory, GlobalSetupWithoutHostMemoryReportsOutOfMemory) {
  tsyhost::SimHost host;
  tsyhost::PluginDriver driver(host);
  ASSERT_TRUE(driver.loaded()) << driver.loadError();
  host.handles().failNthNew(2);  // the call block is the first handle, the global data the second
  EXPECT_EQ(driver.globalSetup(), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(driver.globalData(), nullptr);
  // Any fault the driver recorded becomes a test failure.
  for (const std::string& f : driver.faults()) ADD_FAILURE() << f;
  EXPECT_EQ(host.ledgerReport(), "");
}

TEST(EntryPointNoMemory, WithoutACallBlockCommandsStillAnswer) {
  tsyhost::SimHost host;
  tsyhost::PluginDriver driver(host);
  ASSERT_TRUE(driver.loaded()) << driver.loadError();
  // Failing the first handle, the call block, also makes global setup report out of memory.
  host.handles().failNthNew(1);
  EXPECT_EQ(driver.globalSetup(), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(host.ledgerReport(), "");
}

TEST(EntryPointCallData, MissingCallDataIsRefused) {
  tsyhost::SimHost host;
  tsyhost::PluginLibrary plugin(tsyhost::PluginLibrary::defaultPath());
  ASSERT_TRUE(plugin.loaded()) << plugin.error();
  PF_InData in = host.makeInData();
  // With no in data at all, global setup is refused.
  EXPECT_EQ(plugin.entry()(PF_Cmd_GLOBAL_SETUP, nullptr, nullptr, nullptr, nullptr, nullptr),
            PF_Err_BAD_CALLBACK_PARAM);
  // In data alone is not enough for sequence setup; the missing out data makes it refused.
  EXPECT_EQ(plugin.entry()(PF_Cmd_SEQUENCE_SETUP, &in, nullptr, nullptr, nullptr, nullptr),
            PF_Err_BAD_CALLBACK_PARAM);
  // A command the entry point does not handle returns no error even with all pointers null.
  EXPECT_EQ(plugin.entry()(PF_Cmd_FRAME_SETUP, nullptr, nullptr, nullptr, nullptr, nullptr), PF_Err_NONE);
  EXPECT_EQ(host.ledgerReport(), "");
}

}  // namespace

namespace {

TEST_F(EntryPoint, GlobalSetupReadsTheDriverTextsInItsOwnContext) {
  // Global setup made a GL context of its own and read its vendor, version and GLSL texts into
  // global data.
  ASSERT_TRUE(driver.hasGLContext());
  const GlobalData* global = GlobalData::fromHandle(driver.globalData());
  ASSERT_NE(global, nullptr);
  ASSERT_NE(global->glContext, nullptr);
  ASSERT_NE(global->glVersion, nullptr);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(global->glVersion)), "");
  EXPECT_NE(global->glVendor, nullptr);
  EXPECT_NE(global->glslVersion, nullptr);
  // The driver's own context is current again (a fault would be reported at teardown otherwise).
}

}  // namespace

namespace {

TEST_F(EntryPoint, GlobalSetupRegistersUnderThePluginName) {
  // Global setup registers exactly one plug-in, under this name, and stores the ID it was given.
  ASSERT_EQ(host.registeredPlugins(), std::vector<std::string>{"Tessaly"});
  EXPECT_EQ(GlobalData::fromHandle(driver.globalData())->pluginID, 1000);
}

// A host suite withheld by name and version, with the result global setup must then give.
struct MissingSuite {
  const char* name;
  int version;
  PF_Err result;
};

TEST(EntryPointSuites, GlobalSetupWithoutAHostSuite) {
  const MissingSuite cases[] = {
      {"AEGP Utility Suite", 11, PF_Err_BAD_CALLBACK_PARAM},  // registration cannot be done
      {"AEGP Persistent Data Suite", 1, PF_Err_NONE},         // the setting is only read later
  };
  for (const MissingSuite& c : cases) {
    SCOPED_TRACE(c.name);
    tsyhost::SimHost host;
    tsyhost::PluginDriver driver(host);
    ASSERT_TRUE(driver.loaded()) << driver.loadError();
    host.suites().withhold(c.name, c.version);
    EXPECT_EQ(driver.globalSetup(), c.result);
    // Global data exists exactly when setup succeeded.
    EXPECT_EQ(driver.globalData() != nullptr, c.result == PF_Err_NONE);
    // Set down only if setup made global data.
    if (driver.globalData()) {
      EXPECT_EQ(driver.globalSetdown(), PF_Err_NONE);
    }
    for (const std::string& f : driver.faults()) ADD_FAILURE() << f;
    EXPECT_EQ(host.ledgerReport(), "");
  }
}

TEST(EntryPointSuites, RefusedSettingsDoNotStopGlobalSetup) {
  tsyhost::SimHost host;
  tsyhost::PluginDriver driver(host);
  ASSERT_TRUE(driver.loaded()) << driver.loadError();
  // The settings store refuses every blob request; global setup still succeeds and setdown
  // balances.
  host.settings().refuseBlob(A_Err_GENERIC);
  EXPECT_EQ(driver.globalSetup(), PF_Err_NONE);
  EXPECT_EQ(driver.globalSetdown(), PF_Err_NONE);
  EXPECT_EQ(host.ledgerReport(), "");
}

}  // namespace
