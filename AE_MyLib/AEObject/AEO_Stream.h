// AEO::Stream: one property stream, owned: disposed of when the wrapper ends. Its value, keyframes (one at a time
// or as a batch), expression, name, place in the stream tree, dynamic flags and dimension separation.
#pragma once
#include "AEO_Base.h"
#include "AEO_ProjectSuites.h"
#include "aeString.h"

namespace AEO {

class StreamValue;

class Stream : public ObjectBase {
 public:
  Stream(SPBasicSuite& basic, AEGP_StreamRefH stream);
  // Disposes of the stream whatever err holds; a keyframe batch still open is ended without adding its keyframes.
  ~Stream() override;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  AEGP_StreamRefH GetHandle() const { return stream_; }
  SPBasicSuite& basic() const { return basic_; }

  // ---- stream suite
  AEGP_StreamType GetStreamType() const;
  // The name as UTF-16 in a new memory handle that the caller frees.
  AEGP_MemHandle GetName(unsigned char forceEnglish) const;
  // A new value that the caller disposes of (an AEO::StreamValue does).
  AEGP_StreamValue2 GetNewValue(short timeMode, A_Time const* time, unsigned char preExpression) const;
  void SetValue(AEGP_StreamValue2* value);
  void SetValue(StreamValue& value);
  void SetValue(AEGP_StreamVal2 const& value);
  // Number forms: only for a one-dimensional, resp. three-dimensional stream; on another type err becomes 516
  // and nothing is written, since the host would read the numbers as a handle.
  void SetValue(double value);
  void SetValue(double x, double y, double z);
  double GetOneDVal(A_Time const& time, short timeMode, unsigned char preExpression) const;
  A_Boolean GetExpressionState() const;
  void SetExpression(char const* expression);
  aeString GetExpression() const;

  // ---- dynamic stream suite; every reference returned is the caller's to dispose of
  AEGP_StreamRefH getNewParentStream() const;
  AEGP_StreamRefH GetNewStreamRefByIndex(int index) const;
  AEGP_StreamRefH GetNewStreamRefByMatchname(char const* matchName) const;
  AEGP_StreamRefH AddStream(char const* matchName);
  A_Boolean CanAddStream(char const* matchName) const;
  void SetName(unsigned short const* utf16Name);
  A_long GetNumStreamsInGroup() const;
  AEGP_StreamGroupingType GetGroupingType() const;
  void SetDynamicsStreamFlag(unsigned int flag, unsigned char undoable, unsigned char set);
  A_Boolean IsSeparationLeader() const;
  A_Boolean AreDimensionsSeparated() const;
  void SetDimensionsSeparated(unsigned char separated);
  AEGP_StreamRefH GetSeparationFollower(short dimension) const;
  A_Boolean IsSeparationFollower() const;
  AEGP_StreamRefH GetSeparationLeader() const;
  A_short GetSeparationDimension() const;

  // ---- keyframe suite
  A_long GetNumKFs() const;
  A_Time GetKeyframeTime(int keyIndex, short timeMode) const;
  A_long InsertKeyframe(short timeMode, A_Time const* time);
  void DeleteKeyframe(int keyIndex);
  AEGP_StreamValue2 GetNewKeyframeValue(int keyIndex) const;
  void _SetKeyframeValue(int keyIndex, AEGP_StreamValue2 const* value);
  void SetKeyframeValue(int keyIndex, StreamValue& value);
  AEGP_KeyframeFlags GetKeyframeFlags(int keyIndex) const;
  void SetKeyframeFlag(int keyIndex, int flag, unsigned char on);
  AEGP_KeyframeInterpolationType GetKeyframeInterpolationIn(int keyIndex) const;
  AEGP_KeyframeInterpolationType GetKeyframeInterpolationOut(int keyIndex) const;
  void SetKeyframeInterpolation(int keyIndex, int inType, int outType);
  // One batch at a time: start, add keyframes and give them values, end (adding them or not).
  void StartAddKeyframes();
  A_long AddKeyframes(short timeMode, A_Time const* time);
  void _SetAddKeyframe(int index, AEGP_StreamValue2 const* value);
  void SetAddKeyframe(int index, StreamValue const& value);
  void EndAddKeyframes(unsigned char add);

  // Gives a value taken from this stream back to the host; never throws.
  void disposeValue(AEGP_StreamValue2& value) const noexcept;

 private:
  AEGP_StreamRefH stream_;
  AEGP_AddKeyframesInfoH batch_;
  SPBasicSuite& basic_;
  Suite<AEGP_StreamSuite4> streamSuite_;
  Suite<AEGP_KeyframeSuite4> keyframeSuite_;
  Suite<AEGP_DynamicStreamSuite4> dynamicSuite_;
};

}  // namespace AEO
