// AEO::StreamValue: one value of a stream, taken from a keyframe or at a time, owned: given back through the
// stream it came from, which must outlive it. AEO::Marker, AEO::TextDocument and AEO::MaskOutline read the
// handle inside the value of a marker, text-document or mask stream.
#pragma once
#include "AEO_Stream.h"

namespace AEO {

class StreamValue : public ObjectBase {
 public:
  StreamValue(Stream const& owner, int keyIndex);
  StreamValue(Stream const& owner, short timeMode, A_Time const* time, unsigned char preExpression);
  ~StreamValue() override;
  StreamValue(const StreamValue&) = delete;
  StreamValue& operator=(const StreamValue&) = delete;

  AEGP_StreamVal2 GetStreamVal() const { return value_.val; }
  // Changes the wrapper's copy only; the owner's SetValue or SetKeyframeValue writes it.
  void SetValue(AEGP_StreamVal2 const& val) { value_.val = val; }
  SPBasicSuite& _pica_basic() const { return owner_.basic(); }
  // The text of a text-document value; empty for any other value or on any failure. Records nothing.
  aeU16string GetNewText() const;

  AEGP_StreamValue2& value() { return value_; }
  AEGP_StreamValue2 const& value() const { return value_; }

 protected:
  // False, with err set to 516, when the owner's stream is not of that type: the value then holds no such
  // handle and must not be passed as one.
  bool requireType(AEGP_StreamType type);

  Stream const& owner_;
  AEGP_StreamValue2 value_;
};

class Marker : public StreamValue {
 public:
  Marker(Stream const& owner, int keyIndex);

  // One of the marker's texts (AEGP_MarkerString_COMMENT for its comment) as UTF-16 in a new memory handle that
  // the caller frees.
  AEGP_MemHandle GetMarkerString(int kind) const;

 private:
  Suite<AEGP_MarkerSuite2> markerSuite_;
};

class TextDocument : public StreamValue {
 public:
  TextDocument(Stream const& owner, int keyIndex);
  TextDocument(Stream const& owner, short timeMode, A_Time const* time, unsigned char preExpression);

  // The text as UTF-16 in a new memory handle that the caller frees.
  AEGP_MemHandle GetNewText() const;
  void SetText(unsigned short const* text, long length);
};

class MaskOutline : public StreamValue {
 public:
  MaskOutline(Stream const& owner, int keyIndex);
  MaskOutline(Stream const& owner, short timeMode, A_Time const* time, unsigned char preExpression);

  A_Boolean IsMaskOutlineOpen() const;
  void SetMaskOutlineOpen(unsigned char open);
  A_long GetMaskOutlineNumSegments() const;
  PF_PathVertex GetMaskOutlineVertexInfo(int index) const;
  void SetMaskOutlineVertexInfo(int index, PF_PathVertex const& vertex);
  void CreateVertex(int position);
  void DeleteVertex(int index);
};

}  // namespace AEO
