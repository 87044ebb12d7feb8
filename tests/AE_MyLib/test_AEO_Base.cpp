// The sticky-error rule, through a wrapper that exists only here: one owned handle, two member suites, one of them
// used with the fallback to the per-call suite handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AEO_Base.h"
#include "HostFixture.h"

namespace {

// Opaque handle type whose struct is never defined, so a DemoH can only be passed through; every
// stub below ignores it.
typedef struct _DemoH* DemoH;

// What the host side saw and what it answers.
struct DemoHost {
  // Each stub appends its name here in call order, and SetValue also appends its argument, so a
  // test can compare the exact sequence of host calls.
  std::vector<std::string> calls;
  // A nonzero answer makes GetValue return before writing and makes SetValue leave value
  // unchanged, but Dispose and Touch still record and return it.
  A_Err answer = 0;  // code of every call
  // Reported by GetValue until a SetValue succeeds; it starts at 7.
  A_long value = 7;
};
// Plain function pointers in a suite table carry no state, so the stubs reach the current
// fixture's DemoHost through this pointer, which is set only between SetUp and TearDown.
DemoHost* g_demo = nullptr;

struct DemoSuite1 {
  A_Err (*GetValue)(DemoH h, A_long* out);
  A_Err (*SetValue)(DemoH h, A_long v);
  A_Err (*Dispose)(DemoH h);
};
// A second, independent table that lets the tests watch a second member suite's acquisition and
// release.
struct OtherSuite2 {
  A_Err (*Touch)(DemoH h, A_long* out);
};

A_Err getValue(DemoH, A_long* out) {
  g_demo->calls.push_back("GetValue");
  if (g_demo->answer) return g_demo->answer;  // fails without writing the out-value
  *out = g_demo->value;
  return 0;
}
// Records the form "SetValue 9", so a test can see which value reached the host.
A_Err setValue(DemoH, A_long v) {
  g_demo->calls.push_back("SetValue " + std::to_string(v));
  if (!g_demo->answer) g_demo->value = v;
  return g_demo->answer;
}
A_Err dispose(DemoH) {
  g_demo->calls.push_back("Dispose");
  return g_demo->answer;
}
// Writes 1 even on failure, so a Touch() result of 0 shows that the host was never called.
A_Err touch(DemoH, A_long* out) {
  g_demo->calls.push_back("Touch");
  *out = 1;
  return g_demo->answer;
}

const DemoSuite1 kDemoSuite{getValue, setValue, dispose};
const OtherSuite2 kOtherSuite{touch};

}  // namespace

// Pairs each table type with the same name and version that SetUp registers with the host.
AEO_SUITE(DemoSuite1, "Demo Suite", 1)
AEO_SUITE(OtherSuite2, "Other Suite", 2)

namespace {

// Every method starts its out-value at a neutral number and goes through the inherited hostCall,
// which leaves that value untouched when err is already set or the call fails.
class DemoWrapper : public AEO::ObjectBase {
 public:
  DemoWrapper(const SPBasicSuite& basic, DemoH h) : h_(h), demo_(basic), other_(basic) {}
  // Disposal takes the member suite if it holds one, or the per-call handler otherwise, so a
  // wrapper that was never used still disposes its handle; when neither is available it skips the
  // call without throwing.
  ~DemoWrapper() override { disposeCall(AEO::withFallback(demo_), &DemoSuite1::Dispose, h_); }
  DemoWrapper(const DemoWrapper&) = delete;
  DemoWrapper& operator=(const DemoWrapper&) = delete;

  A_long GetValue() const {
    A_long v = -1;
    hostCall(demo_, &DemoSuite1::GetValue, h_, &v);
    return v;
  }
  // Takes the member suite first and then the handler; if both lack the suite, it throws the int
  // PF_Err_BAD_CALLBACK_PARAM before any stub runs.
  A_long GetValueWithFallback() const {
    A_long v = -1;
    hostCall(AEO::withFallback(demo_), &DemoSuite1::GetValue, h_, &v);
    return v;
  }
  // The handler acquires the suite once per entry call and shares it across calls, which is why
  // two calls here add only one acquisition.
  A_long GetValueFromHandler() const {
    A_long v = -1;
    hostCall(AEO::fromHandler<DemoSuite1>(), &DemoSuite1::GetValue, h_, &v);
    return v;
  }
  // The temporary Suite is released as soon as the call returns.
  A_long GetValuePerCall(const SPBasicSuite& basic) const {
    A_long v = -1;
    hostCall(AEO::Suite<DemoSuite1>(basic), &DemoSuite1::GetValue, h_, &v);
    return v;
  }
  // No return value: a failure is visible only through err.
  void SetValue(A_long v) { hostCall(demo_, &DemoSuite1::SetValue, h_, v); }
  A_long Touch() const {
    A_long v = 0;
    hostCall(other_, &OtherSuite2::Touch, h_, &v);
    return v;
  }

 private:
  DemoH h_;
  // Declared before other_, so C++ destroys it after other_, and its release is logged second.
  AEO::Suite<DemoSuite1> demo_;
  AEO::Suite<OtherSuite2> other_;
};

class AEOBase : public HostFixture {
 protected:
  // The tables must be registered and g_demo set before any wrapper reaches the stubs.
  void SetUp() override {
    HostFixture::SetUp();
    g_demo = &demo;
    host.suites().add("Demo Suite", 1, &kDemoSuite);
    host.suites().add("Other Suite", 2, &kOtherSuite);
  }
  void TearDown() override {
    // Each wrapper lives in a test's scope, so its destructor has already used g_demo by the time
    // the pointer is cleared.
    HostFixture::TearDown();
    g_demo = nullptr;
  }
  int acquired(const char* name, int v) { return host.suites().acquired(name, v); }

  DemoHost demo;
  DemoH h = reinterpret_cast<DemoH>(0x1234);
};

// The trace: GetValue reads 7; with answer 42 it returns -1 and err becomes 42; once answer is
// back to 0, SetValue, GetValue and Touch still stay away from the host, so only two GetValue
// calls are logged.
TEST_F(AEOBase, FirstFailureSticksAndLaterMethodsStayAwayFromTheHost) {
  {
    DemoWrapper w(*host.suites().basic(), h);
    EXPECT_EQ(w.GetValue(), 7);
    demo.answer = 42;
    EXPECT_EQ(w.GetValue(), -1) << "a failing call yields the neutral result, not what the host left";
    EXPECT_EQ(w.err, 42);
    demo.answer = 0;
    w.SetValue(9);
    EXPECT_EQ(w.GetValue(), -1);
    EXPECT_EQ(w.Touch(), 0);
    EXPECT_EQ(w.err, 42);
    EXPECT_EQ(acquired("Other Suite", 2), 0) << "no suite is acquired while an error is pending";
    EXPECT_EQ(demo.calls, (std::vector<std::string>{"GetValue", "GetValue"}));

    // Clearing err is the only way to reach the host again, after which SetValue 9 and GetValue 9
    // both go through.
    w.err = 0;
    w.SetValue(9);
    EXPECT_EQ(w.GetValue(), 9);
    EXPECT_EQ(acquired("Demo Suite", 1), 1) << "a member suite is acquired once";
  }
  // The destructor ran with err clear, so Dispose is the last call.
  EXPECT_EQ(demo.calls.back(), "Dispose");
}

TEST_F(AEOBase, NothingIsAcquiredWithoutUseAndMembersGoBackInReverseOrder) {
  {
    DemoWrapper unused(*host.suites().basic(), h);
  }
  // The destructor's disposal reached the demo suite through the call's handler; the members never acquired.
  EXPECT_EQ(acquired("Other Suite", 2), 0);
  EXPECT_EQ(demo.calls, std::vector<std::string>{"Dispose"});
  // Entries logged from here on belong to the second wrapper, whose members are released in
  // reverse order.
  size_t before = host.suites().releaseLog().size();
  {
    DemoWrapper w(*host.suites().basic(), h);
    w.GetValue();
    w.Touch();
  }
  const auto& log = host.suites().releaseLog();
  ASSERT_EQ(log.size(), before + 2);
  EXPECT_EQ(log[before], "Other Suite v2");
  EXPECT_EQ(log[before + 1], "Demo Suite v1");
}

// A withheld suite sets err to kSPSuiteNotFoundError without calling any stub, and the holder
// retries acquisition once err is cleared.
TEST_F(AEOBase, MissingMemberSuiteRecordsTheAcquisitionCodeAndCallsNothing) {
  host.suites().withhold("Demo Suite", 1);
  {
    DemoWrapper w(*host.suites().basic(), h);
    EXPECT_EQ(w.GetValue(), -1);
    EXPECT_EQ(w.err, kSPSuiteNotFoundError);
    w.err = 0;
    host.suites().withhold("Demo Suite", 1, false);
    EXPECT_EQ(w.GetValue(), 7) << "a holder without a suite asks again";
  }
  EXPECT_EQ(demo.calls, (std::vector<std::string>{"GetValue", "Dispose"}));
}

// A basic suite that answers success but hands out no table.
SPErr emptyAcquire(const char*, int32_t, const void** s) {
  *s = nullptr;
  return kSPNoError;
}
int g_emptyReleases = 0;
// Counts releases, so the test can show that each successful but empty acquisition is still given
// back.
SPErr countRelease(const char*, int32_t) {
  ++g_emptyReleases;
  return kSPNoError;
}

// The host reports success but returns a null table; the wrapper records PF_Err_BAD_CALLBACK_PARAM
// instead of calling through it, and callOnce returns that code.
TEST_F(AEOBase, SuccessWithoutASuiteIs516) {
  SPBasicSuite empty{};
  empty.AcquireSuite = emptyAcquire;
  empty.ReleaseSuite = countRelease;
  g_emptyReleases = 0;
  {
    DemoWrapper w(empty, h);
    EXPECT_EQ(w.GetValue(), -1);
    EXPECT_EQ(w.err, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(AEO::callOnce(empty, &DemoSuite1::SetValue, h, 3), PF_Err_BAD_CALLBACK_PARAM);
  }
  // The member, the one-call holder and the destructor's look-up each asked once and gave the answer back.
  EXPECT_EQ(g_emptyReleases, 3);
  EXPECT_EQ(demo.calls, std::vector<std::string>{"Dispose"}) << "disposal went through the call's handler";
}

// Both ways of reaching the handler throw the int code when the host lacks the suite, and neither
// calls a stub.
TEST_F(AEOBase, FallbackAndHandlerThrow516WhenTheHostLacksTheSuite) {
  host.suites().withhold("Demo Suite", 1);
  DemoWrapper w(*host.suites().basic(), h);
  for (int useHandler : {0, 1}) {
    try {
      useHandler ? w.GetValueFromHandler() : w.GetValueWithFallback();
      ADD_FAILURE() << "no throw";
    } catch (int e) {
      EXPECT_EQ(e, PF_Err_BAD_CALLBACK_PARAM);
    }
  }
  EXPECT_TRUE(demo.calls.empty());
  // The destructor (at scope end) finds no suite either and skips its disposal without throwing.
}

// Two fallback calls are served by one member acquisition, and the handler then adds a single
// acquisition for its two calls.
TEST_F(AEOBase, FallbackUsesTheHandlerOnlyWhenTheMemberHasNoSuite) {
  DemoWrapper w(*host.suites().basic(), h);
  EXPECT_EQ(w.GetValueWithFallback(), 7);
  EXPECT_EQ(w.GetValueWithFallback(), 7);
  EXPECT_EQ(acquired("Demo Suite", 1), 1) << "the member served both calls";
  EXPECT_EQ(w.GetValueFromHandler(), 7);
  EXPECT_EQ(w.GetValueFromHandler(), 7);
  EXPECT_EQ(acquired("Demo Suite", 1), 2) << "the handler acquires once per entry call";
}

TEST_F(AEOBase, PerCallSuitesAreReleasedRightAfterTheCall) {
  DemoWrapper w(*host.suites().basic(), h);
  EXPECT_EQ(w.GetValuePerCall(*host.suites().basic()), 7);
  EXPECT_EQ(host.suites().released("Demo Suite", 1), 1);
  EXPECT_EQ(AEO::callOnce(*host.suites().basic(), &DemoSuite1::SetValue, h, 5), 0);
  EXPECT_EQ(demo.value, 5);
  demo.answer = 3;
  EXPECT_EQ(AEO::callOnce(*host.suites().basic(), &DemoSuite1::SetValue, h, 6), 3);
  // Acquisitions and releases stay equal even when the call returns the host's code 3.
  EXPECT_EQ(host.suites().acquired("Demo Suite", 1), host.suites().released("Demo Suite", 1));
  demo.answer = 0;
}

// With the fixture's context reset, the handler cannot serve, so the fallback throws while the
// destructor skips disposal quietly.
TEST_F(AEOBase, NoContextMeansTheFallbackThrowsAndTheDestructorStaysQuiet) {
  host.suites().withhold("Demo Suite", 1);
  context.reset();
  {
    DemoWrapper w(*host.suites().basic(), h);
    EXPECT_THROW(w.GetValueWithFallback(), int);
  }
  EXPECT_TRUE(demo.calls.empty());
}

}  // namespace
