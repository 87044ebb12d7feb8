/*
 * Tests AEO::PersistentData against the fixture's settings store. Covered are enumerating sections
 * and keys by index, checking whether a key exists, string and long getters with defaults, and
 * writing a long back. The constructor acquires the persistent data suite once, releases it at
 * destruction, and fetches the settings blob. If the blob is refused, err keeps the host's code,
 * and every later call answers a neutral value or the given default without touching the caller's
 * buffers.
 */
#include <gtest/gtest.h>

#include "AEO_PersistentData.h"
#include "HostFixture.h"

namespace {

const char kSection[] = "Settings_nv_TSY_Portico";

class AEOPersistentData : public HostFixture {
 protected:
  SPBasicSuite& basic() { return *host.suites().basic(); }
};

TEST_F(AEOPersistentData, ReadsSeededValuesAndKeysByIndex) {
  host.settings().setString(kSection, "rootFolder", "/data/kernels");
  host.settings().setLong(kSection, "count", 12);
  host.settings().setLong("Other", "x", 1);
  AEO::PersistentData pd(basic());
  // Two sections exist: kSection and "Other".
  EXPECT_EQ(pd.getNumSections(), 2);
  char name[64] = "";
  pd.getSectionKeyByIndex(1, sizeof name, name);
  EXPECT_STREQ(name, kSection);
  EXPECT_EQ(pd.getNumKeys(kSection), 2);
  pd.getValueKeyByIndex(kSection, 1, sizeof name, name);
  EXPECT_STREQ(name, "rootFolder");
  // Five bytes hold "root" and its terminator.
  char small[5] = "";
  pd.getValueKeyByIndex(kSection, 1, sizeof small, small);
  EXPECT_STREQ(small, "root") << "names are cut to the buffer";
  EXPECT_TRUE(pd.doesKeyExist(kSection, "rootFolder"));
  EXPECT_FALSE(pd.doesKeyExist(kSection, "nope"));
  EXPECT_EQ(pd.getString(kSection, "rootFolder"), "/data/kernels");
  EXPECT_EQ(pd.getLong(kSection, "count", 5), 12);
  // An absent key yields the given default.
  EXPECT_EQ(pd.getLong(kSection, "absent", 5), 5);
  pd.setLong(kSection, "count", 13);
  EXPECT_EQ(host.settings().find(kSection, "count")->l, 13);
  EXPECT_EQ(pd.err, 0);
}

TEST_F(AEOPersistentData, StringSizeProbeHandlesEveryLength) {
  // The lengths are empty, three, four, 5000, and one with an embedded zero. That covers both
  // sides of any size probe as well as a value longer than a small first buffer.
  for (const std::string& text : {std::string(), std::string("abc"), std::string("abcd"), std::string(5000, 'x'), std::string("ab\0cd", 5)}) {
    host.settings().setString(kSection, "k", text);
    AEO::PersistentData pd(basic());
    aeString got = pd.getString(kSection, "k");
    // The expected text is cut at its first zero, or kept whole when it has none.
    EXPECT_EQ(std::string(got.c_str(), got.size()), text.substr(0, text.find('\0'))) << text.size();
    EXPECT_EQ(pd.err, 0);
  }
}

TEST_F(AEOPersistentData, ThreeCharacterValueHasLengthThree) {
  host.settings().setString(kSection, "k", "abc");
  AEO::PersistentData pd(basic());
  // The size excludes any terminator.
  EXPECT_EQ(pd.getString(kSection, "k").size(), 3u);
}

TEST_F(AEOPersistentData, MissingStringIsEmptyWithTheErrorPending) {
  AEO::PersistentData pd(basic());
  EXPECT_EQ(pd.getString(kSection, "rootFolder"), "");
  EXPECT_NE(pd.err, 0);
  // Even with an error pending from the missing string, getLong answers its default.
  EXPECT_EQ(pd.getLong(kSection, "count", 77), 77);
}

TEST_F(AEOPersistentData, RefusedBlobGivesNeutralResultsWithoutHostCalls) {
  host.settings().setString(kSection, "rootFolder", "x");
  host.settings().refuseBlob(A_Err_GENERIC);
  AEO::PersistentData pd(basic());
  EXPECT_EQ(pd.err, A_Err_GENERIC);
  EXPECT_EQ(pd.getNumSections(), -1);
  EXPECT_EQ(pd.getNumKeys(kSection), -1);
  EXPECT_FALSE(pd.doesKeyExist(kSection, "rootFolder"));
  EXPECT_EQ(pd.getLong(kSection, "n", -8), -8);
  EXPECT_EQ(pd.getString(kSection, "rootFolder"), "");
  char buf[8] = "keep";
  unsigned int size = 42;
  // Neither the caller's buffer nor the size pointer is written once the blob was refused.
  pd.getString(kSection, "rootFolder", "fb", sizeof buf, buf, &size);
  pd.getSectionKeyByIndex(0, sizeof buf, buf);
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(size, 42u);
  EXPECT_EQ(pd.err, A_Err_GENERIC);
}

TEST_F(AEOPersistentData, NothingAcquiredBeyondTheBlobAndReleasedAtTheEnd) {
  {
    AEO::PersistentData pd(basic());
    // The constructor's one acquisition is the only one, and destruction releases it.
    EXPECT_EQ(host.suites().acquired(kAEGPPersistentDataSuite, 1), 1);
  }
  EXPECT_EQ(host.suites().released(kAEGPPersistentDataSuite, 1), 1);
}

}  // namespace
