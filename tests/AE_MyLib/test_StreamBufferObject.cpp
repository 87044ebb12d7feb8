/*
 * Checks StreamBufferObject, which holds at most one host stream and disposes it when destroyed,
 * and KeyframeEditObject, which edits keyframes on a stream it borrows. Both run against a
 * simulated project that counts host calls, tracks live stream refs and lists an open keyframe
 * batch in its ledger report. The stream suite is fetched only on the first stream request, and a
 * request made while a stream is held is ignored. KeyframeEditObject allows one add-keyframe batch
 * at a time: calls out of order return A_Err_PARAMETER or -1 without reaching the host, and a
 * batch still open at destruction is ended without adding its keyframes. A withheld suite makes
 * either class throw an int.
 */
#include <gtest/gtest.h>

#include "AEO_Base.h"
#include "AEO_Effect.h"
#include "AEO_Interface.h"
#include "AEO_ProjectSuites.h"
#include "KeyframeEditObject.h"
#include "ProjectFixture.h"
#include "StreamBufferObject.h"

namespace {

class StreamBuffers : public ProjectFixture {
 protected:
  // Maps a held stream handle to the project's node so tests can compare it with the layer's or
  // effect's own; a null handle gives null.
  tsyhost::StreamNode* node(AEGP_StreamRefH s) { return s ? project().streamRef(s)->node : nullptr; }
  // True while any stream ref from the project is still undisposed.
  bool streamOut() { return project().liveStreamRefs() > 0; }
};

// Construction makes no host call. The first request fetches stream suite 8 and makes the position
// stream. The opacity request after it makes no call and leaves the position stream and its type
// in place. Leaving the scope disposes the stream exactly once.
TEST_F(StreamBuffers, MakesOneStreamAndKeepsIt) {
  {
    StreamBufferObject s(&basic(), 7);
    EXPECT_EQ(s.stream(), nullptr);
    EXPECT_EQ(s.GetStreamType(), AEGP_StreamType_NO_DATA);
    EXPECT_EQ(project().totalCalls(), 0);
    s.GetNewLayerStream(layerH(), AEGP_LayerStream_POSITION);
    const AEGP_StreamRefH first = s.stream();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(node(first), layer->streams[AEGP_LayerStream_POSITION]);
    s.GetNewLayerStream(layerH(), AEGP_LayerStream_OPACITY);
    EXPECT_EQ(s.stream(), first);
    EXPECT_EQ(project().calls("AEGP_GetNewLayerStream"), 1);
    EXPECT_EQ(s.GetStreamType(), AEGP_StreamType_ThreeD_SPATIAL);
    EXPECT_EQ(host.suites().acquired(kAEGPStreamSuite, 8), 1);
  }
  EXPECT_EQ(project().calls("AEGP_DisposeStream"), 1);
  EXPECT_FALSE(streamOut());
}

TEST_F(StreamBuffers, StreamsOfEffectsAndMasks) {
  tsyhost::Mask& m = project().addMask(*layer);
  AEGP_MaskRefH mask = nullptr;
  // Fetches the mask suite for one call; index 0 is the mask just added. The mask handle belongs
  // to the test, which disposes it after the stream's holder is gone.
  ASSERT_EQ(AEO::callOnce(basic(), &AEGP_MaskSuite4::AEGP_GetLayerMaskByIndex, layerH(), 0, &mask), 0);
  {
    StreamBufferObject s(&basic(), 7);
    s.GetNewMaskStream(mask, AEGP_MaskStream_OUTLINE);
    EXPECT_EQ(node(s.stream()), m.outline);
    EXPECT_EQ(s.GetStreamType(), AEGP_StreamType_MASK);
  }
  AEO::callOnce(basic(), &AEGP_MaskSuite4::AEGP_DisposeMask, mask);
  AEO::Interface iface(basic(), in_data.effect_ref);
  AEO::Effect e(basic(), iface.GetNewEffectForEffect());
  StreamBufferObject s(&basic(), 7);
  s.GetNewEffectStreamByIndex(e.GetHandle(), 4);
  EXPECT_EQ(node(s.stream()), effect->params[4]);
  EXPECT_EQ(s.GetStreamType(), AEGP_StreamType_COLOR);
}

// A refused request leaves no stream held, so the next request goes to the host again and
// succeeds. A failed type query reads as NO_DATA rather than as an error.
TEST_F(StreamBuffers, ARefusedStreamIsNoStreamAndTheNextRequestIsMade) {
  StreamBufferObject s(&basic(), 7);
  project().failCall("AEGP_GetNewLayerStream", A_Err_GENERIC);
  s.GetNewLayerStream(layerH(), AEGP_LayerStream_POSITION);
  EXPECT_EQ(s.stream(), nullptr);
  s.GetNewLayerStream(layerH(), AEGP_LayerStream_OPACITY);
  EXPECT_EQ(node(s.stream()), layer->streams[AEGP_LayerStream_OPACITY]);
  project().failCall("AEGP_GetStreamType", A_Err_GENERIC);
  EXPECT_EQ(s.GetStreamType(), AEGP_StreamType_NO_DATA);
}

// The throw comes at the first request, not at construction, and leaves no stream held.
TEST_F(StreamBuffers, AMissingSuiteThrows516) {
  host.suites().withhold(kAEGPStreamSuite, 8);
  StreamBufferObject s(&basic(), 7);
  EXPECT_THROW(s.GetNewLayerStream(layerH(), AEGP_LayerStream_POSITION), int);
  EXPECT_EQ(s.stream(), nullptr);
}

// ---- keyframe editing on a stream held by a StreamBufferObject

class KeyframeEdits : public StreamBuffers {
 protected:
  // The holder owns the opacity stream for the whole test; each KeyframeEditObject only borrows
  // it.
  void SetUp() override {
    StreamBuffers::SetUp();
    holder = std::make_unique<StreamBufferObject>(&basic(), 7);
    holder->GetNewLayerStream(layerH(), AEGP_LayerStream_OPACITY);
    opacity = layer->streams[AEGP_LayerStream_OPACITY];
  }
  void TearDown() override {
    // The held stream is disposed before the base fixture's teardown runs.
    holder.reset();
    StreamBuffers::TearDown();
  }
  // A one-dimensional value tied to the held stream, as SetAddKeyframe needs.
  AEGP_StreamValue2 value(double v) {
    AEGP_StreamValue2 sv{};
    sv.streamH = holder->stream();
    sv.val.one_d = v;
    return sv;
  }
  // An open batch shows in the ledger report under the text keyframe batch.
  bool batchOpen() { return project().ledgerReport().find("keyframe batch") != std::string::npos; }

  std::unique_ptr<StreamBufferObject> holder;
  tsyhost::StreamNode* opacity = nullptr;
};

// AddKeyframes returns positions within the batch (0, then 1), not final indices. Once the batch
// is ended with true, the keys are ordered by time, so key 0 is the 15/30 key holding 20. A
// missing index comes back as the host's error for delete and as time 0/1 for GetKeyframeTime.
TEST_F(KeyframeEdits, AddsABatchReadsAndDeletes) {
  KeyframeEditObject k(&basic(), holder->stream());
  EXPECT_EQ(project().calls("AEGP_GetStreamValueDimensionality"), 1);
  EXPECT_EQ(k.GetStreamNumKFs(), 0);
  ASSERT_EQ(k.StartAddKeyframes(), 0);
  const A_Time t1{30, 30}, t2{15, 30};
  const A_long i1 = k.AddKeyframes(&t1, AEGP_LTimeMode_LayerTime), i2 = k.AddKeyframes(&t2, AEGP_LTimeMode_LayerTime);
  EXPECT_EQ(i1, 0);
  EXPECT_EQ(i2, 1);
  const AEGP_StreamValue2 v1 = value(40), v2 = value(20);
  EXPECT_EQ(k.SetAddKeyframe(i1, &v1), 0);
  EXPECT_EQ(k.SetAddKeyframe(i2, &v2), 0);
  EXPECT_EQ(k.EndAddKeyframes(true), 0);
  EXPECT_FALSE(batchOpen());
  ASSERT_EQ(k.GetStreamNumKFs(), 2);
  const A_Time first = k.GetKeyframeTime(0, AEGP_LTimeMode_LayerTime);
  EXPECT_EQ(first.value, 15);
  EXPECT_EQ(first.scale, 30u);
  EXPECT_EQ(opacity->keys[0].value.num[0], 20);
  EXPECT_EQ(opacity->keys[1].value.num[0], 40);
  EXPECT_EQ(k.DeleteKeyframe(0), 0);
  EXPECT_EQ(k.GetStreamNumKFs(), 1);
  EXPECT_NE(k.DeleteKeyframe(3), 0) << "the host's refusal, as it is";
  const A_Time none = k.GetKeyframeTime(3, AEGP_LTimeMode_LayerTime);
  EXPECT_EQ(none.value, 0);
  EXPECT_EQ(none.scale, 1u);
}

// Destroying k ends the open batch without adding; the stream stays live because it belongs to the
// holder.
TEST_F(KeyframeEdits, ABatchOpenAtDestructionIsEndedWithoutAddingItsKeyframes) {
  {
    KeyframeEditObject k(&basic(), holder->stream());
    ASSERT_EQ(k.StartAddKeyframes(), 0);
    const A_Time t{30, 30};
    EXPECT_EQ(k.AddKeyframes(&t, AEGP_LTimeMode_LayerTime), 0);
    EXPECT_TRUE(batchOpen());
  }
  EXPECT_FALSE(batchOpen());
  EXPECT_TRUE(opacity->keys.empty());
  EXPECT_TRUE(streamOut()) << "the stream is borrowed, not disposed";
}

// Without a batch, nothing reaches the host. A second Start is refused before any host call and
// leaves the first batch usable; after End, the batch is gone again.
TEST_F(KeyframeEdits, OneBatchAtATime) {
  KeyframeEditObject k(&basic(), holder->stream());
  const A_Time t{30, 30};
  const AEGP_StreamValue2 v = value(5);
  EXPECT_EQ(k.AddKeyframes(&t, AEGP_LTimeMode_LayerTime), -1) << "no batch";
  EXPECT_EQ(k.SetAddKeyframe(0, &v), A_Err_PARAMETER);
  EXPECT_EQ(k.EndAddKeyframes(true), A_Err_PARAMETER);
  EXPECT_EQ(project().calls("AEGP_AddKeyframes") + project().calls("AEGP_SetAddKeyframe") +
                project().calls("AEGP_EndAddKeyframes"),
            0);
  ASSERT_EQ(k.StartAddKeyframes(), 0);
  EXPECT_EQ(k.StartAddKeyframes(), A_Err_PARAMETER) << "the open batch is kept, not lost";
  EXPECT_EQ(project().calls("AEGP_StartAddKeyframes"), 1);
  EXPECT_EQ(k.AddKeyframes(&t, AEGP_LTimeMode_LayerTime), 0);
  EXPECT_EQ(k.EndAddKeyframes(true), 0);
  EXPECT_EQ(opacity->keys.size(), 1u);
  EXPECT_EQ(k.EndAddKeyframes(true), A_Err_PARAMETER) << "ended";
}

// A host that ends the batch, and so frees it, yet answers an error.
A_Err (*realEndAddKeyframes)(A_Boolean, AEGP_AddKeyframesInfoH);
// Forwards to the real end, which frees the batch, then reports failure. realEndAddKeyframes must
// be set before the suite is swapped in.
A_Err endingThenFailing(A_Boolean add, AEGP_AddKeyframesInfoH batch) {
  realEndAddKeyframes(add, batch);
  return A_Err_GENERIC;
}

// After a failing End, the object must treat the batch as gone: a second End is refused locally,
// destruction calls nothing, and the ledger records no use of the freed batch.
TEST_F(KeyframeEdits, ARefusedEndGivesTheBatchUpWithoutEndingItAgain) {
  AEGP_KeyframeSuite4 failing =
      host.suites().copyOf<AEGP_KeyframeSuite4>(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion4);
  realEndAddKeyframes = failing.AEGP_EndAddKeyframes;
  failing.AEGP_EndAddKeyframes = endingThenFailing;
  host.suites().add(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion4, &failing);
  {
    KeyframeEditObject k(&basic(), holder->stream());
    ASSERT_EQ(k.StartAddKeyframes(), 0);
    EXPECT_EQ(k.EndAddKeyframes(true), A_Err_GENERIC);
    EXPECT_FALSE(batchOpen());
    EXPECT_EQ(k.EndAddKeyframes(true), A_Err_PARAMETER) << "no batch left to end";
    EXPECT_EQ(project().calls("AEGP_EndAddKeyframes"), 1);
  }
  EXPECT_EQ(project().calls("AEGP_EndAddKeyframes"), 1) << "destruction makes no further host call";
  EXPECT_FALSE(batchOpen());
  EXPECT_EQ(project().ledgerReport().find("misuse"), std::string::npos) << "a freed batch handed back to the host";
}

// Host error codes are returned unchanged. A failed Start leaves no batch, so the retry succeeds,
// and a failed AddKeyframes returns -1 while the batch stays open for End.
TEST_F(KeyframeEdits, HostFailuresComeBackAsTheyAre) {
  KeyframeEditObject k(&basic(), holder->stream());
  project().failCall("AEGP_GetStreamNumKFs", A_Err_GENERIC);
  EXPECT_EQ(k.GetStreamNumKFs(), -1);
  project().failCall("AEGP_StartAddKeyframes", A_Err_ALLOC);
  EXPECT_EQ(k.StartAddKeyframes(), A_Err_ALLOC);
  EXPECT_FALSE(batchOpen());
  ASSERT_EQ(k.StartAddKeyframes(), 0);
  project().failCall("AEGP_AddKeyframes", A_Err_GENERIC);
  const A_Time t{30, 30};
  EXPECT_EQ(k.AddKeyframes(&t, AEGP_LTimeMode_LayerTime), -1);
  EXPECT_EQ(k.EndAddKeyframes(false), 0);
}

// The suite handler made before the throw goes with it (the sanitizer build sees a leak otherwise).
TEST_F(KeyframeEdits, AMissingSuiteThrows516FromTheConstructor) {
  // With keyframe suite 4 withheld, the constructor throws PF_Err_BAD_CALLBACK_PARAM as an int, so
  // FAIL runs only if construction succeeds.
  host.suites().withhold(kAEGPKeyframeSuite, 4);
  try {
    KeyframeEditObject k(&basic(), holder->stream());
    FAIL() << "no throw";
  } catch (int e) {
    EXPECT_EQ(e, PF_Err_BAD_CALLBACK_PARAM);
  }
}

}  // namespace
