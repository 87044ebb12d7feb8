/*
 * Owns a stream reference and, while one is open, a batch for adding keyframes. The destructor
 * ends any open batch without adding its keys, then disposes of the stream. Calls go through the
 * stream, dynamic stream and keyframe suites, each wrapped in withFallback. Stream values start
 * zeroed before the host fills them. Batch adding needs this order, all sharing batch_:
 * StartAddKeyframes, then AddKeyframes and SetAddKeyframe for each key, then EndAddKeyframes.
 */
#include "AEO_Stream.h"

#include <cstring>

#include "AEO_Memory.h"
#include "AEO_StreamValue.h"

namespace AEO {

namespace {
// Every field, streamH and the val union included, starts at zero.
AEGP_StreamValue2 zeroValue() {
  AEGP_StreamValue2 v;
  std::memset(&v, 0, sizeof v);
  return v;
}
}  // namespace

Stream::Stream(SPBasicSuite& basic, AEGP_StreamRefH stream)
    : stream_(stream),
      batch_(nullptr),
      basic_(basic),
      streamSuite_(basic),
      keyframeSuite_(basic),
      dynamicSuite_(basic) {}

Stream::~Stream() {
  // A batch left open would stay with the host for good; what was not ended is not added.
  if (batch_)
    disposeCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_EndAddKeyframes, A_Boolean(false), batch_);
  // The batch is ended first because it was opened on this stream.
  disposeCall(withFallback(streamSuite_), &AEGP_StreamSuite4::AEGP_DisposeStream, stream_);
}

void Stream::disposeValue(AEGP_StreamValue2& value) const noexcept {
  disposeCall(withFallback(streamSuite_), &AEGP_StreamSuite4::AEGP_DisposeStreamValue, &value);
}

// ---- stream suite

AEGP_StreamType Stream::GetStreamType() const {
  AEGP_StreamType type = AEGP_StreamType_NO_DATA;
  hostCall(withFallback(streamSuite_), &AEGP_StreamSuite4::AEGP_GetStreamType, stream_, &type);
  return type;
}

AEGP_MemHandle Stream::GetName(unsigned char forceEnglish) const {
  AEGP_MemHandle name = nullptr;
  hostCall(withFallback(streamSuite_), &AEGP_StreamSuite4::AEGP_GetStreamName, g_PluginID, stream_, forceEnglish,
           &name);
  return name;
}

AEGP_StreamValue2 Stream::GetNewValue(short timeMode, A_Time const* time, unsigned char preExpression) const {
  AEGP_StreamValue2 v = zeroValue();
  hostCall(withFallback(streamSuite_), &AEGP_StreamSuite4::AEGP_GetNewStreamValue, g_PluginID, stream_, timeMode,
           time, preExpression, &v);
  return v;
}

void Stream::SetValue(AEGP_StreamValue2* value) {
  hostCall(withFallback(streamSuite_), &AEGP_StreamSuite4::AEGP_SetStreamValue, g_PluginID, stream_, value);
}

void Stream::SetValue(StreamValue& value) { SetValue(&value.value()); }

void Stream::SetValue(AEGP_StreamVal2 const& val) {
  AEGP_StreamValue2 v = zeroValue();
  // The value has to name the stream it belongs to; everything outside val stays zero.
  v.streamH = stream_;
  v.val = val;
  SetValue(&v);
}

void Stream::SetValue(double value) {
  // Checking the type first means a number is never written into a stream of another shape.
  const AEGP_StreamType type = GetStreamType();
  if (err) return;
  if (type != AEGP_StreamType_OneD) {
    // A stream that is not one-dimensional gets PF_Err_BAD_CALLBACK_PARAM in err, and nothing is
    // written.
    err = PF_Err_BAD_CALLBACK_PARAM;
    return;
  }
  AEGP_StreamVal2 v;
  std::memset(&v, 0, sizeof v);
  v.one_d = value;
  SetValue(v);
}

void Stream::SetValue(double x, double y, double z) {
  const AEGP_StreamType type = GetStreamType();
  if (err) return;
  // Both plain and spatial three-dimensional streams take x, y and z.
  if (type != AEGP_StreamType_ThreeD && type != AEGP_StreamType_ThreeD_SPATIAL) {
    err = PF_Err_BAD_CALLBACK_PARAM;
    return;
  }
  AEGP_StreamVal2 v;
  std::memset(&v, 0, sizeof v);
  v.three_d = AEGP_ThreeDVal{x, y, z};
  SetValue(v);
}

double Stream::GetOneDVal(A_Time const& time, short timeMode, unsigned char preExpression) const {
  // The temporary StreamValue fetches the value at the given time and lasts until the end of the
  // statement, after one_d is copied out.
  return StreamValue(*this, timeMode, &time, preExpression).GetStreamVal().one_d;
}

A_Boolean Stream::GetExpressionState() const {
  A_Boolean on = false;
  hostCall(withFallback(streamSuite_), &AEGP_StreamSuite4::AEGP_GetExpressionState, g_PluginID, stream_, &on);
  return on;
}

void Stream::SetExpression(char const* expression) {
  hostCall(withFallback(streamSuite_), &AEGP_StreamSuite4::AEGP_SetExpression, g_PluginID, stream_, expression);
}

aeString Stream::GetExpression() const {
  AEGP_MemHandle h = nullptr;
  hostCall(withFallback(streamSuite_), &AEGP_StreamSuite4::AEGP_GetExpression, g_PluginID, stream_, &h);
  // The text arrives in a new handle that the temporary Memory frees after copying. A null handle
  // gives an empty string.
  return h ? Memory(basic_, h).getText() : aeString();
}

// ---- dynamic stream suite

AEGP_StreamRefH Stream::getNewParentStream() const {
  AEGP_StreamRefH s = nullptr;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_GetNewParentStreamRef, g_PluginID, stream_,
           &s);
  return s;
}

AEGP_StreamRefH Stream::GetNewStreamRefByIndex(int index) const {
  AEGP_StreamRefH s = nullptr;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_GetNewStreamRefByIndex, g_PluginID, stream_,
           index, &s);
  return s;
}

AEGP_StreamRefH Stream::GetNewStreamRefByMatchname(char const* matchName) const {
  AEGP_StreamRefH s = nullptr;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_GetNewStreamRefByMatchname, g_PluginID,
           stream_, matchName, &s);
  return s;
}

AEGP_StreamRefH Stream::AddStream(char const* matchName) {
  AEGP_StreamRefH s = nullptr;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_AddStream, g_PluginID, stream_, matchName,
           &s);
  return s;
}

A_Boolean Stream::CanAddStream(char const* matchName) const {
  A_Boolean can = false;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_CanAddStream, stream_, matchName, &can);
  return can;
}

void Stream::SetName(unsigned short const* utf16Name) {
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_SetStreamName, stream_, utf16Name);
}

A_long Stream::GetNumStreamsInGroup() const {
  // -1 tells a failed call apart from an empty group.
  A_long n = -1;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_GetNumStreamsInGroup, stream_, &n);
  return n;
}

AEGP_StreamGroupingType Stream::GetGroupingType() const {
  AEGP_StreamGroupingType t = -1;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_GetStreamGroupingType, stream_, &t);
  return t;
}

void Stream::SetDynamicsStreamFlag(unsigned int flag, unsigned char undoable, unsigned char set) {
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_SetDynamicStreamFlag, stream_,
           static_cast<AEGP_DynStreamFlags>(flag), undoable, set);
}

A_Boolean Stream::IsSeparationLeader() const {
  A_Boolean b = false;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_IsSeparationLeader, stream_, &b);
  return b;
}

A_Boolean Stream::AreDimensionsSeparated() const {
  A_Boolean b = false;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_AreDimensionsSeparated, stream_, &b);
  return b;
}

void Stream::SetDimensionsSeparated(unsigned char separated) {
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_SetDimensionsSeparated, stream_, separated);
}

AEGP_StreamRefH Stream::GetSeparationFollower(short dimension) const {
  AEGP_StreamRefH s = nullptr;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_GetSeparationFollower, stream_, dimension,
           &s);
  return s;
}

A_Boolean Stream::IsSeparationFollower() const {
  A_Boolean b = false;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_IsSeparationFollower, stream_, &b);
  return b;
}

AEGP_StreamRefH Stream::GetSeparationLeader() const {
  AEGP_StreamRefH s = nullptr;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_GetSeparationLeader, stream_, &s);
  return s;
}

A_short Stream::GetSeparationDimension() const {
  // -1 is what comes back when the host gives no dimension.
  A_short d = -1;
  hostCall(withFallback(dynamicSuite_), &AEGP_DynamicStreamSuite4::AEGP_GetSeparationDimension, stream_, &d);
  return d;
}

// ---- keyframe suite

A_long Stream::GetNumKFs() const {
  // Starts at 0, so a failure reads as no keyframes; check err to tell the two apart.
  A_long n = 0;
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_GetStreamNumKFs, stream_, &n);
  return n;
}

A_Time Stream::GetKeyframeTime(int keyIndex, short timeMode) const {
  A_Time t{0, 1};
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_GetKeyframeTime, stream_, keyIndex, timeMode, &t);
  return t;
}

A_long Stream::InsertKeyframe(short timeMode, A_Time const* time) {
  // -1 is left in place if no keyframe was inserted.
  AEGP_KeyframeIndex i = -1;
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_InsertKeyframe, stream_, timeMode, time, &i);
  return i;
}

void Stream::DeleteKeyframe(int keyIndex) {
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_DeleteKeyframe, stream_, keyIndex);
}

AEGP_StreamValue2 Stream::GetNewKeyframeValue(int keyIndex) const {
  AEGP_StreamValue2 v = zeroValue();
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_GetNewKeyframeValue, g_PluginID, stream_,
           keyIndex, &v);
  return v;
}

void Stream::_SetKeyframeValue(int keyIndex, AEGP_StreamValue2 const* value) {
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_SetKeyframeValue, stream_, keyIndex, value);
}

void Stream::SetKeyframeValue(int keyIndex, StreamValue& value) { _SetKeyframeValue(keyIndex, &value.value()); }

AEGP_KeyframeFlags Stream::GetKeyframeFlags(int keyIndex) const {
  AEGP_KeyframeFlags f = -1;
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_GetKeyframeFlags, stream_, keyIndex, &f);
  return f;
}

void Stream::SetKeyframeFlag(int keyIndex, int flag, unsigned char on) {
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_SetKeyframeFlag, stream_, keyIndex, flag, on);
}

AEGP_KeyframeInterpolationType Stream::GetKeyframeInterpolationIn(int keyIndex) const {
  AEGP_KeyframeInterpolationType t = 0;
  // The host fills the in and out types through two pointers. A typed null on the out side asks
  // for the in type alone; GetKeyframeInterpolationOut mirrors this.
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_GetKeyframeInterpolation, stream_, keyIndex, &t,
           static_cast<AEGP_KeyframeInterpolationType*>(nullptr));
  return t;
}

AEGP_KeyframeInterpolationType Stream::GetKeyframeInterpolationOut(int keyIndex) const {
  AEGP_KeyframeInterpolationType t = 0;
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_GetKeyframeInterpolation, stream_, keyIndex,
           static_cast<AEGP_KeyframeInterpolationType*>(nullptr), &t);
  return t;
}

void Stream::SetKeyframeInterpolation(int keyIndex, int inType, int outType) {
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_SetKeyframeInterpolation, stream_, keyIndex,
           inType, outType);
}

void Stream::StartAddKeyframes() {
  // batch_ receives the new batch. AddKeyframes, SetAddKeyframe and EndAddKeyframes all use it,
  // and the destructor ends it if it is still open.
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_StartAddKeyframes, stream_, &batch_);
}

A_long Stream::AddKeyframes(short timeMode, A_Time const* time) {
  A_long i = -1;
  // i receives the new key's index within the batch, which is what SetAddKeyframe takes. -1 is
  // left on failure.
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_AddKeyframes, batch_, timeMode, time, &i);
  return i;
}

void Stream::_SetAddKeyframe(int index, AEGP_StreamValue2 const* value) {
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_SetAddKeyframe, batch_, index, value);
}

void Stream::SetAddKeyframe(int index, StreamValue const& value) { _SetAddKeyframe(index, &value.value()); }

void Stream::EndAddKeyframes(unsigned char add) {
  // With an error pending, the batch stays open and batch_ is kept, so the destructor later ends
  // it without adding any keys.
  if (err) return;
  hostCall(withFallback(keyframeSuite_), &AEGP_KeyframeSuite4::AEGP_EndAddKeyframes, add, batch_);
  // Cleared whatever the host answered, so the destructor never ends this batch a second time.
  batch_ = nullptr;
}

}  // namespace AEO
