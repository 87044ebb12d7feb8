/*
 * Tests AEO::Stream and the value wrappers read through it (StreamValue, Marker, TextDocument and
 * MaskOutline) against the fixture project. Helpers make fresh stream refs in three ways: from the
 * layer, from the effect's parameters via Interface and Effect, or from a new mask's outline.
 * node() finds the fixture's stored node behind a ref, so tests can check what the host holds. A
 * value wrapper is built from a stream plus a keyframe index or a time, is checked against the
 * stream's type, and is disposed back to the host. A nonzero err on a stream or wrapper turns
 * later calls into neutral answers with no host call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AEO_Effect.h"
#include "AEO_Interface.h"
#include "AEO_Layer.h"
#include "AEO_Memory.h"
#include "AEO_Stream.h"
#include "AEO_StreamValue.h"
#include "ProjectFixture.h"

namespace {

aeU16string u16(const char16_t* s) { return aeU16string(reinterpret_cast<const unsigned short*>(s)); }

class StreamWrappers : public ProjectFixture {
 protected:
  // The temporary Layer wrapper ends here; the returned ref belongs to the caller.
  AEGP_StreamRefH layerStream(int which) { return AEO::Layer(basic(), layerH()).GetNewLayerStream(which); }
  AEGP_StreamRefH paramStream(int index) {
    AEO::Interface iface(basic(), in_data.effect_ref);
    AEO::Effect e(basic(), iface.GetNewEffectForEffect());
    return e.GetNewStreamByIndex(index);
  }
  AEGP_StreamRefH maskStream() {
    // Creates a mask and takes its outline stream, then disposes the mask ref. The stream ref
    // stays usable for the test.
    AEGP_MaskRefH m = AEO::Layer(basic(), layerH()).CreateNewMask(nullptr);
    AEGP_StreamRefH s = nullptr;
    AEO::callOnce(basic(), &AEGP_StreamSuite4::AEGP_GetNewMaskStream, g_PluginID, m, AEGP_MaskStream_OUTLINE, &s);
    AEO::callOnce(basic(), &AEGP_MaskSuite4::AEGP_DisposeMask, m);
    return s;
  }
  tsyhost::StreamNode& node(AEGP_StreamRefH s) { return *project().streamRef(s)->node; }
};

TEST_F(StreamWrappers, TheFirstMarkersCommentAsTheEffectReadsIt) {
  project().addMarker(*layer, 2.0, u"kernels/blur.pbk");
  // The markers are added out of time order. Index 0 is the one at 1.0 seconds, so keyframes are
  // ordered by time.
  project().addMarker(*layer, 1.0, u"first.pbk");
  AEO::Layer l(basic(), layerH());
  AEO::Stream markers(basic(), l.GetNewLayerStream(AEGP_LayerStream_MARKER));
  ASSERT_EQ(markers.GetNumKFs(), 2);
  AEO::Marker first(markers, 0);
  AEO::Memory comment(basic(), first.GetMarkerString(AEGP_MarkerString_COMMENT));
  // Each UTF-16 unit takes two bytes.
  EXPECT_EQ(comment.GetSize(), 20u) << "nine units and the terminator";
  EXPECT_EQ(comment.getText16(), u16(u"first.pbk"));
  EXPECT_EQ(first.err, 0);
  EXPECT_EQ(markers.err, 0);
}

TEST_F(StreamWrappers, MarkerWithAnErrorPendingMakesNoCall) {
  project().addMarker(*layer, 0.0, u"x.pbk");
  AEO::Stream markers(basic(), layerStream(AEGP_LayerStream_MARKER));
  AEO::Marker m(markers, 0);
  m.err = 3;
  EXPECT_EQ(m.GetMarkerString(AEGP_MarkerString_COMMENT), nullptr);
  EXPECT_EQ(project().calls("AEGP_GetMarkerString"), 0);
}

TEST_F(StreamWrappers, ValuesOfTheWrongStreamTypeAreNeverPassedAsHandles) {
  // Opacity is one-dimensional, so each value wrapper over it refuses with
  // PF_Err_BAD_CALLBACK_PARAM. Its value is never handed to marker, text or outline calls.
  AEO::Stream opacity(basic(), layerStream(AEGP_LayerStream_OPACITY));
  {
    AEO::Marker m(opacity, 0);
    EXPECT_EQ(m.err, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(m.GetMarkerString(AEGP_MarkerString_COMMENT), nullptr);
    opacity.err = 0;  // the keyframe value itself was refused by the host: the stream has no keyframes
    const A_Time t{0, 30};
    AEO::TextDocument d(opacity, 0, &t, false);
    EXPECT_EQ(d.err, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(d.GetNewText(), nullptr);
    d.SetText(reinterpret_cast<const unsigned short*>(u"x"), 1);
    AEO::MaskOutline o(opacity, 0, &t, false);
    EXPECT_EQ(o.err, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(o.GetMaskOutlineNumSegments(), -1);
    // The base StreamValue's text getter also answers empty here.
    EXPECT_TRUE(d.StreamValue::GetNewText().empty());
  }
  for (const char* fn : {"AEGP_GetMarkerString", "AEGP_GetNewText", "AEGP_SetText", "AEGP_GetMaskOutlineNumSegments"})
    EXPECT_EQ(project().calls(fn), 0) << fn;
  opacity.err = 0;
  AEO::Stream markers(basic(), layerStream(AEGP_LayerStream_MARKER));
  // Both the one-value and three-value SetValue refuse a marker stream before any
  // AEGP_SetStreamValue call.
  markers.SetValue(0.5);
  EXPECT_EQ(markers.err, PF_Err_BAD_CALLBACK_PARAM);
  markers.err = 0;
  markers.SetValue(1.0, 2.0, 3.0);
  EXPECT_EQ(markers.err, PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(project().calls("AEGP_SetStreamValue"), 0);
  // The fixture's ledger records no misuse of any handle.
  EXPECT_EQ(project().ledgerReport().find("misuse"), std::string::npos) << project().ledgerReport();
}

TEST_F(StreamWrappers, PendingErrorGivesNeutralResultsWithoutHostCalls) {
  AEO::Stream s(basic(), layerStream(AEGP_LayerStream_POSITION));
  const int before = project().totalCalls();
  // The call count is taken before the error is set, so it measures only what follows.
  s.err = 11;
  const A_Time t{0, 30};
  EXPECT_EQ(s.GetStreamType(), 0);
  EXPECT_EQ(s.GetName(false), nullptr);
  EXPECT_EQ(s.GetNewValue(0, &t, false).streamH, nullptr);
  EXPECT_EQ(s.GetOneDVal(t, 0, false), 0.0);
  EXPECT_FALSE(s.GetExpressionState());
  EXPECT_EQ(s.GetExpression(), "");
  EXPECT_EQ(s.getNewParentStream(), nullptr);
  EXPECT_EQ(s.GetNewStreamRefByIndex(0), nullptr);
  EXPECT_EQ(s.GetNewStreamRefByMatchname("x"), nullptr);
  EXPECT_EQ(s.AddStream("x"), nullptr);
  EXPECT_FALSE(s.CanAddStream("x"));
  EXPECT_EQ(s.GetNumStreamsInGroup(), -1);
  EXPECT_EQ(s.GetGroupingType(), -1);
  EXPECT_FALSE(s.IsSeparationLeader());
  EXPECT_FALSE(s.AreDimensionsSeparated());
  EXPECT_EQ(s.GetSeparationFollower(0), nullptr);
  EXPECT_FALSE(s.IsSeparationFollower());
  EXPECT_EQ(s.GetSeparationLeader(), nullptr);
  EXPECT_EQ(s.GetSeparationDimension(), -1);
  EXPECT_EQ(s.GetNumKFs(), 0);
  const A_Time kt = s.GetKeyframeTime(0, 0);
  EXPECT_EQ(kt.value, 0);
  EXPECT_EQ(kt.scale, 1u);
  EXPECT_EQ(s.InsertKeyframe(0, &t), -1);
  EXPECT_EQ(s.GetNewKeyframeValue(0).streamH, nullptr);
  EXPECT_EQ(s.GetKeyframeFlags(0), -1);
  EXPECT_EQ(s.GetKeyframeInterpolationIn(0), 0);
  EXPECT_EQ(s.GetKeyframeInterpolationOut(0), 0);
  s.StartAddKeyframes();
  EXPECT_EQ(s.AddKeyframes(0, &t), -1);
  s.EndAddKeyframes(true);
  s.SetValue(1.0, 2.0, 3.0);
  s.SetExpression("x");
  s.SetDimensionsSeparated(true);
  EXPECT_EQ(s.err, 11);
  // Only the value's disposal of GetOneDVal reaches the host, as every value goes back.
  EXPECT_EQ(project().totalCalls() - before, project().calls("AEGP_DisposeStreamValue"));
}

TEST_F(StreamWrappers, StreamOverNullStillAsksTheHostToDisposeIt) {
  { AEO::Stream s(basic(), nullptr); }
  EXPECT_EQ(project().calls("AEGP_DisposeStream"), 1);
}

TEST_F(StreamWrappers, StreamIsDisposedWhateverItsError) {
  {
    AEO::Stream s(basic(), layerStream(AEGP_LayerStream_OPACITY));
    // A pending error does not stop the destructor from disposing the ref.
    s.err = 4;
  }
  EXPECT_EQ(project().liveStreamRefs(), 0);
}

TEST_F(StreamWrappers, ValuesReadAndWritten) {
  AEO::Stream amount(basic(), paramStream(1));
  const A_Time t{0, 30};
  EXPECT_EQ(amount.GetStreamType(), AEGP_StreamType_OneD);
  // Parameter 1 starts at 0.5 in the fixture.
  EXPECT_EQ(amount.GetOneDVal(t, 0, false), 0.5);
  amount.SetValue(0.75);
  EXPECT_EQ(amount.GetOneDVal(t, 0, false), 0.75);
  AEGP_StreamVal2 v;
  std::memset(&v, 0, sizeof v);
  v.one_d = 0.25;
  amount.SetValue(v);
  {
    // Takes a copy of the value at time t. Its SetValue below changes only that copy until the
    // copy is written back through the stream.
    AEO::StreamValue sv(amount, 0, &t, false);
    EXPECT_EQ(sv.GetStreamVal().one_d, 0.25);
    EXPECT_EQ(sv.value().streamH, amount.GetHandle());
    v.one_d = 0.125;
    sv.SetValue(v);
    EXPECT_EQ(amount.GetOneDVal(t, 0, false), 0.25) << "the wrapper's copy only";
    // Writing the StreamValue back through the stream stores 0.125 in the fixture parameter.
    amount.SetValue(sv);
  }
  EXPECT_EQ(effect->params[1]->value.num[0], 0.125);
  AEO::Stream position(basic(), layerStream(AEGP_LayerStream_POSITION));
  // The three-value form fills x, y and z, so z lands in num[2].
  position.SetValue(1.0, 2.0, 3.0);
  EXPECT_EQ(node(position.GetHandle()).value.num[2], 3.0);
  AEO::Memory name(basic(), amount.GetName(false));
  EXPECT_EQ(name.getText16(), u16(u"amount"));
  EXPECT_EQ(amount.err, 0);
  EXPECT_EQ(position.err, 0);
}

TEST_F(StreamWrappers, ExpressionsAndTheValueBeforeThem) {
  AEO::Stream opacity(basic(), layerStream(AEGP_LayerStream_OPACITY));
  EXPECT_FALSE(opacity.GetExpressionState());
  opacity.SetExpression("wiggle(2, 10)");
  EXPECT_TRUE(opacity.GetExpressionState());
  EXPECT_EQ(opacity.GetExpression(), "wiggle(2, 10)");
  tsyhost::StreamNode& n = node(opacity.GetHandle());
  n.hasPostExpression = true;
  n.postExpression.num[0] = 42;
  const A_Time t{0, 30};
  // With an expression on, the fourth argument picks the value: false gives the post-expression
  // 42, true gives the 100 from before the expression.
  EXPECT_EQ(opacity.GetOneDVal(t, 0, false), 42.0);
  EXPECT_EQ(opacity.GetOneDVal(t, 0, true), 100.0);
  EXPECT_EQ(opacity.err, 0);
}

TEST_F(StreamWrappers, KeyframesOneAtATime) {
  AEO::Stream amount(basic(), paramStream(1));
  const A_Time t1{30, 30}, t0{0, 30};
  // InsertKeyframe answers the new key's index. t1 goes in at 0, then t0 also gets 0, pushing t1
  // to index 1.
  EXPECT_EQ(amount.InsertKeyframe(AEGP_LTimeMode_LayerTime, &t1), 0);
  EXPECT_EQ(amount.InsertKeyframe(AEGP_LTimeMode_LayerTime, &t0), 0);
  EXPECT_EQ(amount.GetNumKFs(), 2);
  EXPECT_EQ(amount.GetKeyframeTime(1, AEGP_LTimeMode_LayerTime).value, 30);
  {
    // Reads keyframe 1's value. It is changed on the copy and written back with SetKeyframeValue.
    AEO::StreamValue k(amount, 1);
    AEGP_StreamVal2 v = k.GetStreamVal();
    v.one_d = 0.9;
    k.SetValue(v);
    amount.SetKeyframeValue(1, k);
  }
  EXPECT_EQ(amount.GetOneDVal(t1, 0, false), 0.9);
  // Keyframe 0 at t0 keeps the parameter's 0.5.
  EXPECT_EQ(amount.GetOneDVal(t0, 0, false), 0.5);
  amount.SetKeyframeFlag(0, AEGP_KeyframeFlag_ROVING, true);
  EXPECT_EQ(amount.GetKeyframeFlags(0), AEGP_KeyframeFlag_ROVING);
  amount.SetKeyframeInterpolation(0, AEGP_KeyInterp_HOLD, AEGP_KeyInterp_BEZIER);
  EXPECT_EQ(amount.GetKeyframeInterpolationIn(0), AEGP_KeyInterp_HOLD);
  EXPECT_EQ(amount.GetKeyframeInterpolationOut(0), AEGP_KeyInterp_BEZIER);
  amount.DeleteKeyframe(0);
  EXPECT_EQ(amount.GetNumKFs(), 1);
  EXPECT_EQ(amount.err, 0);
}

TEST_F(StreamWrappers, KeyframeBatchesOneAfterAnother) {
  AEO::Stream amount(basic(), paramStream(1));
  const A_Time times[] = {{0, 30}, {15, 30}, {60, 30}};
  // A batch must be started before AddKeyframes. Indices count within the batch: 0, then 1.
  amount.StartAddKeyframes();
  EXPECT_EQ(amount.AddKeyframes(0, &times[0]), 0);
  EXPECT_EQ(amount.AddKeyframes(0, &times[1]), 1);
  AEGP_StreamValue2 v;
  std::memset(&v, 0, sizeof v);
  v.streamH = amount.GetHandle();
  v.val.one_d = 0.2;
  // Sets the value of batch entry 1 before the batch is ended.
  amount._SetAddKeyframe(1, &v);
  amount.EndAddKeyframes(true);
  amount.StartAddKeyframes();
  EXPECT_EQ(amount.AddKeyframes(0, &times[2]), 0) << "a second batch opens after the first is closed";
  // Ending with false discards the second batch, so only the first batch's two keys remain.
  amount.EndAddKeyframes(false);
  EXPECT_EQ(amount.GetNumKFs(), 2);
  EXPECT_EQ(amount.GetOneDVal(times[1], 0, false), 0.2);
  EXPECT_EQ(amount.err, 0);
}

TEST_F(StreamWrappers, BatchLeftOpenIsEndedWithoutAddingWhenTheStreamEnds) {
  {
    AEO::Stream amount(basic(), paramStream(1));
    amount.StartAddKeyframes();
    const A_Time t{0, 30};
    amount.AddKeyframes(0, &t);
  }
  EXPECT_EQ(effect->params[1]->keys.size(), 0u);
  EXPECT_EQ(project().calls("AEGP_EndAddKeyframes"), 1);
}

TEST_F(StreamWrappers, TheStreamTree) {
  AEO::Stream amount(basic(), paramStream(1));
  // The parent of parameter 1 is the effect's named group of eight streams; its own parent can add
  // an effect.
  AEO::Stream group(basic(), amount.getNewParentStream());
  EXPECT_EQ(group.GetGroupingType(), AEGP_StreamGroupingType_NAMED_GROUP);
  EXPECT_EQ(group.GetNumStreamsInGroup(), 8);
  EXPECT_EQ(group.GetStreamType(), AEGP_StreamType_NO_DATA);
  AEO::Stream second(basic(), group.GetNewStreamRefByIndex(1));
  EXPECT_EQ(node(second.GetHandle()).name, u"angle");
  AEO::Stream byName(basic(), group.GetNewStreamRefByMatchname("NORVANE_Tessaly-0003"));
  EXPECT_EQ(node(byName.GetHandle()).name, u"centre");
  AEO::Stream parade(basic(), group.getNewParentStream());
  EXPECT_TRUE(parade.CanAddStream("NORVANE_Tessaly"));
  EXPECT_FALSE(parade.CanAddStream("ADBE Nothing"));
  // AddStream adds a second effect to the layer, and it has the same eight streams.
  AEO::Stream added(basic(), parade.AddStream("NORVANE_Tessaly"));
  EXPECT_EQ(layer->effects.size(), 2u);
  EXPECT_EQ(added.GetNumStreamsInGroup(), 8);
  EXPECT_EQ(amount.err + group.err + second.err + byName.err + parade.err + added.err, 0);
}

TEST_F(StreamWrappers, DimensionSeparation) {
  AEO::Stream position(basic(), layerStream(AEGP_LayerStream_POSITION));
  EXPECT_TRUE(position.IsSeparationLeader());
  EXPECT_FALSE(position.AreDimensionsSeparated());
  // Separating position's dimensions lets its followers be fetched by dimension and lead back to
  // the leader.
  position.SetDimensionsSeparated(true);
  EXPECT_TRUE(position.AreDimensionsSeparated());
  AEO::Stream y(basic(), position.GetSeparationFollower(1));
  EXPECT_TRUE(y.IsSeparationFollower());
  EXPECT_EQ(y.GetSeparationDimension(), 1);
  AEO::Stream leader(basic(), y.GetSeparationLeader());
  EXPECT_TRUE(leader.IsSeparationLeader());
  EXPECT_EQ(position.err + y.err + leader.err, 0);
}

TEST_F(StreamWrappers, TextDocumentReadAndWritten) {
  tsyhost::Layer& text = project().addLayer(*comp, nullptr, "Title", AEGP_ObjectType_TEXT);
  project().layerStream(text, AEGP_LayerStream_SOURCE_TEXT)->value.text = u"Hello";
  AEO::Stream source(basic(), AEO::Layer(basic(), layerH(&text)).GetNewLayerStream(AEGP_LayerStream_SOURCE_TEXT));
  const A_Time t{0, 30};
  {
    AEO::TextDocument doc(source, 0, &t, false);
    EXPECT_EQ(doc.err, 0);
    AEO::Memory h(basic(), doc.GetNewText());
    EXPECT_EQ(h.getText16(), u16(u"Hello"));
    EXPECT_EQ(doc.StreamValue::GetNewText(), u16(u"Hello"));
    // Only the first three units are taken, so "Bye!!" stores "Bye".
    doc.SetText(reinterpret_cast<const unsigned short*>(u"Bye!!"), 3);
    // The edited document goes back to the stream; a fresh TextDocument then reads it.
    source.SetValue(doc);
  }
  AEO::TextDocument after(source, 0, &t, false);
  EXPECT_EQ(after.StreamValue::GetNewText(), u16(u"Bye"));
  EXPECT_EQ(source.err, 0);
}

TEST_F(StreamWrappers, MaskOutlineEditedVertexByVertex) {
  AEO::Stream s(basic(), maskStream());
  const A_Time t{0, 30};
  {
    AEO::MaskOutline o(s, 0, &t, false);
    EXPECT_EQ(o.GetMaskOutlineNumSegments(), 0);
    for (int i = 0; i < 3; ++i) o.CreateVertex(i);
    o.SetMaskOutlineVertexInfo(1, PF_PathVertex{10, 20, 1, 2, 3, 4});
    EXPECT_EQ(o.GetMaskOutlineVertexInfo(1).y, 20.0);
    // A closed outline with three vertices has three segments; once opened it has two.
    EXPECT_EQ(o.GetMaskOutlineNumSegments(), 3);
    o.SetMaskOutlineOpen(true);
    EXPECT_TRUE(o.IsMaskOutlineOpen());
    EXPECT_EQ(o.GetMaskOutlineNumSegments(), 2);
    o.DeleteVertex(0);
    // Deleting vertex 0 shifts the vertex set at index 1, x 10, down to 0.
    EXPECT_EQ(o.GetMaskOutlineVertexInfo(0).x, 10.0);
    EXPECT_EQ(o.err, 0);
    // The two-vertex outline is written to the stream before err is set below. The getter then
    // answers an all-zero vertex.
    s.SetValue(o);
    o.err = 1;
    const PF_PathVertex v = o.GetMaskOutlineVertexInfo(0);
    const PF_PathVertex zero{};
    EXPECT_EQ(std::memcmp(&v, &zero, sizeof v), 0);
  }
  EXPECT_EQ(host.suites().acquired(kAEGPMaskOutlineSuite, 2), 1) << "the vertex setter's version";
  // The stored outline keeps the two vertices written above.
  EXPECT_EQ(node(s.GetHandle()).value.outline.vertices.size(), 2u);
}

TEST_F(StreamWrappers, MemberFallbacksServeAndValuesGoBackTheSameWay) {
  // The stream and keyframe members get nothing; the per-call loader serves both, and the value taken through
  // the loader's stream suite goes back through it.
  project().addMarker(*layer, 0.0, u"a.pbk");
  AEO::Stream markers(basic(), layerStream(AEGP_LayerStream_MARKER));
  host.suites().failNthAcquire(kAEGPStreamSuite, 9, 1);
  host.suites().failNthAcquire(kAEGPKeyframeSuite, 4, 1);
  // The count is still right and err stays 0, although the first acquisitions of both suites
  // failed.
  EXPECT_EQ(markers.GetNumKFs(), 1);
  { AEO::Marker m(markers, 0); }
  EXPECT_EQ(markers.err, 0);
}

TEST_F(StreamWrappers, MissingKeyframeSuiteThrows516) {
  AEO::Stream markers(basic(), layerStream(AEGP_LayerStream_MARKER));
  host.suites().withhold(kAEGPKeyframeSuite, 4);
  int thrown = 0;
  try {
    // Without the keyframe suite, GetNumKFs throws PF_Err_BAD_CALLBACK_PARAM as an int rather than
    // recording it in err.
    markers.GetNumKFs();
  } catch (int e) {
    thrown = e;
  }
  EXPECT_EQ(thrown, PF_Err_BAD_CALLBACK_PARAM);
}

TEST_F(StreamWrappers, ValueFromAStreamWithAnErrorPendingIsZeroAndStillHandedBack) {
  AEO::Stream amount(basic(), paramStream(1));
  amount.err = 2;
  {
    // With the stream's error pending, the value holds a null stream and a zero value. It is still
    // disposed once, leaving no live value.
    AEO::StreamValue v(amount, 0);
    EXPECT_EQ(v.value().streamH, nullptr);
    EXPECT_EQ(v.GetStreamVal().one_d, 0.0);
  }
  EXPECT_EQ(project().calls("AEGP_DisposeStreamValue"), 1);
  EXPECT_EQ(project().liveValues(), 0);
}

}  // namespace
