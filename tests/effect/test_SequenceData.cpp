#include <gtest/gtest.h>

#include "DriverFixture.h"
#include "GlobalData.h"
#include "SequenceData.h"
#include "SerializedSequenceData.h"

namespace {

using Instance = tsyhost::PluginDriver::Instance;
using Sequence = DriverFixture;

std::string v1(uint32_t flags, const std::string& path) { return word(1) + word(flags) + path + '\0'; }

TEST_F(Sequence, SetupWithoutMarkerAsksForTheDialog) {
  Instance i;
  ASSERT_EQ(driver.sequenceSetup(i), PF_Err_NONE);
  EXPECT_NE(i.sequence, nullptr);
  EXPECT_TRUE(driver.lastOut().out_flags & PF_OutFlag_SEND_DO_DIALOG);
  EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
  EXPECT_EQ(i.sequence, nullptr);
}

TEST_F(Sequence, FlattenOfANewInstanceIsTheNineByteRecord) {
  Instance i;
  ASSERT_EQ(driver.sequenceSetup(i), PF_Err_NONE);
  PF_Handle live = i.sequence;
  ASSERT_EQ(driver.sequenceFlatten(i), PF_Err_NONE);
  ASSERT_NE(i.sequence, live);
  EXPECT_EQ(bytesOf(i.sequence), v1(1, ""));
  EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
}

// A saved record is rebuilt at re-set-up and written back at the next flatten; what comes back shows what was read.
struct FlatCase {
  const char* what;
  std::string saved;
  std::string flattened;
};

TEST_F(Sequence, FlatRecordsReadBackAsVersionOne) {
  const FlatCase cases[] = {
      {"version 1 with defaults", v1(1, "/a/b/c.pbk"), v1(1, "/a/b/c.pbk")},
      {"version 1 flags 3", v1(3, "/k.pbk"), v1(1, "/k.pbk")},
      {"version 1 all bits but bit 0", v1(0xfffffffe, "/k.pbk"), v1(0, "/k.pbk")},
      {"version 1 without NUL ends at the record's end", word(1) + word(0) + "abc", v1(0, "abc")},
      {"version 1 header cut short", word(1) + "\x01\x00", v1(1, "")},
      {"version 0 with a path", word(0) + "x.pbk" + '\0', v1(0, "x.pbk")},
      {"version 0 with an empty path", word(0) + '\0', v1(1, "")},
      {"version 0 without NUL", word(0) + "x.pbk", v1(0, "x.pbk")},
      {"version 0 that is only its version", word(0), v1(1, "")},
      {"shorter than a version word", std::string("\x01\x00", 2), v1(1, "")},
      {"empty", std::string(), v1(1, "")},
      {"stops at the first NUL", v1(0, std::string("/a\0/b", 5)), v1(0, "/a")},
  };
  for (const FlatCase& c : cases) {
    SCOPED_TRACE(c.what);
    Instance i;
    i.sequence = handleWith(c.saved);
    ASSERT_EQ(driver.sequenceResetup(i), PF_Err_NONE);
    ASSERT_EQ(driver.sequenceFlatten(i), PF_Err_NONE);
    EXPECT_EQ(bytesOf(i.sequence), c.flattened);
    EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
  }
}

// A record a later version wrote is not read: the instance keeps it whole and hands it back unchanged at every
// flatten, loads nothing from it (whatever it may name), and the user is told once, in the Info panel and the
// error log, however many instances and saves there are.
TEST_F(Sequence, ARecordOfALaterVersionIsKeptAsItCameAndToldOfOnce) {
  const std::string kernel = TSY_SOURCE_DIR "/tests/effect/data/Passthrough.pbk";
  const std::string records[] = {
      word(2) + word(1) + kernel + '\0',
      word(7) + std::string("\0\0\0\0\xff\x01", 6) + "/k.pbk" + '\0' + "more fields",
      word(0xffffffff),
  };
  GlobalData* g = GlobalData::fromHandle(driver.globalData());
  for (const std::string& record : records) {
    SCOPED_TRACE(record.size());
    Instance i;
    i.sequence = handleWith(record);
    // Reopened, then saved twice: each save is a flatten followed by a re-set-up.
    for (int save = 0; save < 3; ++save) {
      ASSERT_EQ(driver.sequenceResetup(i), PF_Err_NONE);
      const SequenceData* seq = SequenceData::live(g, i.sequence);
      ASSERT_NE(seq, nullptr);
      EXPECT_TRUE(seq->keepsLaterRecord());
      EXPECT_EQ(seq->filepath, "");
      ASSERT_EQ(driver.sequenceFlatten(i), PF_Err_NONE);
      EXPECT_EQ(bytesOf(i.sequence), record);
    }
    EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
  }
  EXPECT_EQ(g->cache.getObject(kernel.c_str()), nullptr) << "nothing is loaded from a record that is not read";

  const auto& draws = host.infoPanel().draws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].lines.size(), 2u);
  EXPECT_EQ(*draws[0].lines[0], "This project was saved by a newer version of Tessaly.");
  EXPECT_EQ(*draws[0].lines[1], "Its Tessaly effects are kept as saved and render nothing.");
  EXPECT_EQ(std::string(g->errorLog.c_str()),
            "This project was saved by a newer version of Tessaly (effect data of version 2; this version reads "
            "versions 0 and 1). Its Tessaly effects are kept as saved and render nothing.\n\n");
}

// A file the user picks for such an instance makes it this version's own: the next flatten writes a version-1
// record of that file.
TEST_F(Sequence, AFileChosenForAKeptRecordReplacesIt) {
  const std::string kernel = TSY_SOURCE_DIR "/tests/effect/data/Passthrough.pbk";
  Instance i;
  i.sequence = handleWith(word(3) + word(0) + "/k.pbk" + '\0');
  ASSERT_EQ(driver.sequenceResetup(i), PF_Err_NONE);
  EXPECT_FALSE(driver.lastOut().out_flags & PF_OutFlag_SEND_DO_DIALOG) << "the options dialog is not requested";
  host.scripts().openDialogAnswers.push_back(kernel);
  ASSERT_EQ(driver.doDialog(i), PF_Err_NONE);
  ASSERT_EQ(driver.sequenceFlatten(i), PF_Err_NONE);
  EXPECT_EQ(bytesOf(i.sequence), v1(1, kernel));
  EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
}

// Host memory refused while a kept record is flattened: the instance stays live with the record, and a later
// flatten hands it back whole.
TEST_F(Sequence, FlattenOfAKeptRecordWithoutHostMemoryKeepsTheInstance) {
  const std::string record = word(5) + "opaque";
  Instance i;
  i.sequence = handleWith(record);
  ASSERT_EQ(driver.sequenceResetup(i), PF_Err_NONE);
  PF_Handle live = i.sequence;
  host.handles().failNthNew(2);  // after the call block
  EXPECT_EQ(driver.sequenceFlatten(i), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(i.sequence, live);
  ASSERT_EQ(driver.sequenceFlatten(i), PF_Err_NONE);
  EXPECT_EQ(bytesOf(i.sequence), record);
  EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
}

TEST_F(Sequence, ResetupOfALiveInstanceChangesNothing) {
  Instance i;
  ASSERT_EQ(driver.sequenceSetup(i), PF_Err_NONE);
  PF_Handle live = i.sequence;
  EXPECT_EQ(driver.sequenceResetup(i), PF_Err_NONE);
  EXPECT_EQ(i.sequence, live);
  EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
}

TEST_F(Sequence, ResetupWithoutDataSetsUpANewInstance) {
  Instance i;
  EXPECT_EQ(driver.sequenceResetup(i), PF_Err_NONE);
  EXPECT_NE(i.sequence, nullptr);
  EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
}

TEST_F(Sequence, FlattenOfAFlatRecordHandsItBackUnchanged) {
  Instance i;
  i.sequence = handleWith(v1(0, "/x.pbg"));
  PF_Handle flat = i.sequence;
  EXPECT_EQ(driver.sequenceFlatten(i), PF_Err_NONE);
  EXPECT_EQ(i.sequence, flat);
  EXPECT_EQ(bytesOf(flat), v1(0, "/x.pbg"));
  EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
}

TEST_F(Sequence, FlattenWithoutHostMemoryKeepsTheLiveInstance) {
  Instance i;
  ASSERT_EQ(driver.sequenceSetup(i), PF_Err_NONE);
  PF_Handle live = i.sequence;
  host.handles().failNthNew(2);  // after the call block
  EXPECT_EQ(driver.sequenceFlatten(i), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(i.sequence, live);
  EXPECT_EQ(driver.sequenceResetup(i), PF_Err_NONE);  // still live: nothing to rebuild
  EXPECT_EQ(i.sequence, live);
  ASSERT_EQ(driver.sequenceFlatten(i), PF_Err_NONE);
  EXPECT_EQ(bytesOf(i.sequence), v1(1, ""));
  EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
}

TEST_F(Sequence, SetupWithoutHostMemoryLeavesNoSequenceData) {
  Instance i;
  host.handles().failNthNew(2);
  EXPECT_EQ(driver.sequenceSetup(i), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(i.sequence, nullptr);
}

TEST_F(Sequence, ResetupWithoutHostMemoryKeepsTheFlatRecord) {
  Instance i;
  i.sequence = handleWith(v1(1, "/k.pbk"));
  PF_Handle flat = i.sequence;
  host.handles().failNthNew(2);
  EXPECT_EQ(driver.sequenceResetup(i), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(i.sequence, flat);
  EXPECT_EQ(bytesOf(flat), v1(1, "/k.pbk"));
  EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
}

// Whichever request for host memory re-set-up is refused, the instance ends either with live data or, when the
// command fails, still holding its flat record as it was, unlocked; nothing else stays behind. The path is longer than a string keeps without memory of
// its own, so that copying it asks the host too.
TEST_F(Sequence, EveryRefusedHandleDuringResetupLeavesTheRecordOrTheInstance) {
  const std::string record = v1(1, "/nowhere/a/path/longer/than/a/short/string/holds.pbk");
  Instance warm;
  warm.sequence = handleWith(record);
  ASSERT_EQ(driver.sequenceResetup(warm), PF_Err_NONE);
  ASSERT_EQ(driver.sequenceSetdown(warm), PF_Err_NONE);
  const size_t before = host.handles().liveCount();
  const size_t firstNew = host.handles().newCount();
  Instance clean;
  clean.sequence = handleWith(record);
  ASSERT_EQ(driver.sequenceResetup(clean), PF_Err_NONE);
  const size_t requests = host.handles().newCount() - firstNew - 1;
  ASSERT_EQ(driver.sequenceSetdown(clean), PF_Err_NONE);
  for (size_t n = 1; n <= requests; ++n) {
    SCOPED_TRACE(n);
    Instance i;
    i.sequence = handleWith(record);
    PF_Handle flat = i.sequence;
    host.handles().failNthNew(n);
    const PF_Err err = driver.sequenceResetup(i);
    host.handles().failNthNew(0);
    if (err) {
      EXPECT_EQ(i.sequence, flat);
      ASSERT_TRUE(host.handles().isLive(flat));
      EXPECT_EQ(host.handles().lockCount(flat), 0);
      EXPECT_EQ(bytesOf(flat), record);
    }
    EXPECT_EQ(driver.sequenceSetdown(i), PF_Err_NONE);
    EXPECT_EQ(host.handles().liveCount(), before);
  }
}

TEST_F(Sequence, SetupOverExistingDataReplacesIt) {
  Instance live, flat;
  ASSERT_EQ(driver.sequenceSetup(live), PF_Err_NONE);
  EXPECT_EQ(driver.sequenceSetup(live), PF_Err_NONE);
  flat.sequence = handleWith(v1(1, "/k.pbk"));
  EXPECT_EQ(driver.sequenceSetup(flat), PF_Err_NONE);
  EXPECT_EQ(driver.sequenceSetdown(live), PF_Err_NONE);
  EXPECT_EQ(driver.sequenceSetdown(flat), PF_Err_NONE);
}

TEST_F(Sequence, EndingOneInstanceLeavesTheOthersLive) {
  Instance a, b, c;
  ASSERT_EQ(driver.sequenceSetup(a), PF_Err_NONE);
  ASSERT_EQ(driver.sequenceSetup(b), PF_Err_NONE);
  ASSERT_EQ(driver.sequenceSetup(c), PF_Err_NONE);
  EXPECT_EQ(driver.sequenceSetdown(a), PF_Err_NONE);
  // Live handles stay live (re-set-up keeps them); a flat one would be rebuilt into a new handle.
  for (Instance* i : {&c, &b}) {
    PF_Handle h = i->sequence;
    EXPECT_EQ(driver.sequenceResetup(*i), PF_Err_NONE);
    EXPECT_EQ(i->sequence, h);
  }
  EXPECT_EQ(driver.sequenceFlatten(b), PF_Err_NONE);
  EXPECT_EQ(driver.sequenceFlatten(c), PF_Err_NONE);
  EXPECT_EQ(driver.sequenceSetdown(b), PF_Err_NONE);
  EXPECT_EQ(driver.sequenceSetdown(c), PF_Err_NONE);
}

TEST_F(Sequence, FlattenWithoutInputDataDisposesTheOutputHandle) {
  Instance none;
  EXPECT_EQ(driver.sequenceFlatten(none), PF_Err_NONE);
  EXPECT_EQ(none.sequence, nullptr);
}

TEST(SequenceFilename, IsTheLastSeparatorAndWhatFollows) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/Users/me/blur.pbk", "/blur.pbk"}, {"C:\\k\\blur.pbg", "\\blur.pbg"}, {"a/b\\c", "\\c"},
      {"a\\b/c", "/c"},                    {"blur.pbk", ""},                  {"", ""},
      {"/k/", "/"},                        {"\\", "\\"},
  };
  for (const auto& c : cases) EXPECT_STREQ(SequenceData::getFilename(c.path), c.name) << c.path;
}

TEST(SerializedSequenceDataRead, VersionZeroTellsWhetherAMarkerNamedTheFile) {
  const std::string withPath = word(0) + "x.pbk" + '\0';
  SerializedSequenceData::Contents c = SerializedSequenceData::read(withPath.data(), withPath.size());
  EXPECT_TRUE(c.known);
  EXPECT_EQ(std::string(c.path, c.pathLength), "x.pbk");
  EXPECT_TRUE(c.loadedFromMarker);
  EXPECT_FALSE(c.applyDefaults);

  const std::string empty = word(0) + '\0';
  c = SerializedSequenceData::read(empty.data(), empty.size());
  EXPECT_FALSE(c.loadedFromMarker);
  EXPECT_TRUE(c.applyDefaults);

  const std::string v1rec = v1(1, "/k.pbk");
  c = SerializedSequenceData::read(v1rec.data(), v1rec.size());
  EXPECT_FALSE(c.loadedFromMarker);
}

}  // namespace
