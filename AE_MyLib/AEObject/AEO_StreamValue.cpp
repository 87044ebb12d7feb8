/*
 * Wraps one stream value fetched from a Stream, either at a keyframe index or at a time, and hands
 * it back through that Stream when the wrapper dies. The marker, text-document and mask subclasses
 * check the owner's stream type in their constructors, then pass the matching handle inside value_
 * to the host's marker, text-document or mask-outline calls. Each accessor starts from a neutral
 * result, so a failed call leaves null, false, -1 or a zeroed vertex.
 */
#include "AEO_StreamValue.h"

#include "AEO_Memory.h"

namespace AEO {

// The keyframe's value is fetched in the initializer, so the wrapper owns it from the moment it
// exists.
StreamValue::StreamValue(Stream const& owner, int keyIndex)
    : owner_(owner), value_(owner.GetNewKeyframeValue(keyIndex)) {}

StreamValue::StreamValue(Stream const& owner, short timeMode, A_Time const* time, unsigned char preExpression)
    : owner_(owner), value_(owner.GetNewValue(timeMode, time, preExpression)) {}

// Goes back through the same suite route the owner takes, so a value is never left with the host.
StreamValue::~StreamValue() { owner_.disposeValue(value_); }

// Keeps the first error: err is set only when it held none, so a failure from an earlier call is
// not overwritten.
bool StreamValue::requireType(AEGP_StreamType type) {
  if (owner_.GetStreamType() == type) return true;
  if (!err) err = PF_Err_BAD_CALLBACK_PARAM;
  return false;
}

aeU16string StreamValue::GetNewText() const {
  // Returns empty without a host call when the value has no stream handle or the owner is not a
  // text-document stream.
  if (!value_.streamH || owner_.GetStreamType() != AEGP_StreamType_TEXT_DOCUMENT) return aeU16string();
  const auto& s = *static_cast<const AEGP_TextDocumentSuite1*>(detail::handlerSuite(
      SuiteInfo<AEGP_TextDocumentSuite1>::name, SuiteInfo<AEGP_TextDocumentSuite1>::version));
  AEGP_MemHandle h = nullptr;
  s.AEGP_GetNewText(g_PluginID, value_.val.text_documentH, &h);
  // Memory takes the returned handle, so it is freed after its UTF-16 text is copied out.
  return h ? Memory(owner_.basic(), h).getText16() : aeU16string();
}

// ---- markers

Marker::Marker(Stream const& owner, int keyIndex) : StreamValue(owner, keyIndex), markerSuite_(owner.basic()) {
  // The result is not kept: a mismatch shows only through err.
  requireType(AEGP_StreamType_MARKER);
}

AEGP_MemHandle Marker::GetMarkerString(int kind) const {
  AEGP_MemHandle h = nullptr;
  hostCall(markerSuite_, &AEGP_MarkerSuite2::AEGP_GetMarkerString, g_PluginID, value_.val.markerP, kind, &h);
  return h;
}

// ---- text documents

TextDocument::TextDocument(Stream const& owner, int keyIndex) : StreamValue(owner, keyIndex) {
  requireType(AEGP_StreamType_TEXT_DOCUMENT);
}

TextDocument::TextDocument(Stream const& owner, short timeMode, A_Time const* time, unsigned char preExpression)
    : StreamValue(owner, timeMode, time, preExpression) {
  requireType(AEGP_StreamType_TEXT_DOCUMENT);
}

AEGP_MemHandle TextDocument::GetNewText() const {
  AEGP_MemHandle h = nullptr;
  hostCall(fromHandler<AEGP_TextDocumentSuite1>(), &AEGP_TextDocumentSuite1::AEGP_GetNewText, g_PluginID,
           value_.val.text_documentH, &h);
  return h;
}

void TextDocument::SetText(unsigned short const* text, long length) {
  hostCall(fromHandler<AEGP_TextDocumentSuite1>(), &AEGP_TextDocumentSuite1::AEGP_SetText, value_.val.text_documentH,
           text, static_cast<A_long>(length));
}

// ---- mask outlines

MaskOutline::MaskOutline(Stream const& owner, int keyIndex) : StreamValue(owner, keyIndex) {
  requireType(AEGP_StreamType_MASK);
}

MaskOutline::MaskOutline(Stream const& owner, short timeMode, A_Time const* time, unsigned char preExpression)
    : StreamValue(owner, timeMode, time, preExpression) {
  requireType(AEGP_StreamType_MASK);
}

// Starts at false so a failed query reads as a closed outline.
A_Boolean MaskOutline::IsMaskOutlineOpen() const {
  A_Boolean open = false;
  hostCall(fromHandler<AEGP_MaskOutlineSuite3>(), &AEGP_MaskOutlineSuite3::AEGP_IsMaskOutlineOpen, value_.val.mask,
           &open);
  return open;
}

void MaskOutline::SetMaskOutlineOpen(unsigned char open) {
  hostCall(fromHandler<AEGP_MaskOutlineSuite3>(), &AEGP_MaskOutlineSuite3::AEGP_SetMaskOutlineOpen, value_.val.mask,
           open);
}

A_long MaskOutline::GetMaskOutlineNumSegments() const {
  // -1 stays when the host call fails, telling an unread count apart from an outline with no
  // segments.
  A_long n = -1;
  hostCall(fromHandler<AEGP_MaskOutlineSuite3>(), &AEGP_MaskOutlineSuite3::AEGP_GetMaskOutlineNumSegments,
           value_.val.mask, &n);
  return n;
}

PF_PathVertex MaskOutline::GetMaskOutlineVertexInfo(int index) const {
  PF_PathVertex v{};
  hostCall(fromHandler<AEGP_MaskOutlineSuite3>(), &AEGP_MaskOutlineSuite3::AEGP_GetMaskOutlineVertexInfo,
           value_.val.mask, index, &v);
  return v;
}

void MaskOutline::SetMaskOutlineVertexInfo(int index, PF_PathVertex const& vertex) {
  hostCall(fromHandler<AEGP_MaskOutlineSuite2>(), &AEGP_MaskOutlineSuite2::AEGP_SetMaskOutlineVertexInfo,
           value_.val.mask, index, &vertex);
}

void MaskOutline::CreateVertex(int position) {
  hostCall(fromHandler<AEGP_MaskOutlineSuite3>(), &AEGP_MaskOutlineSuite3::AEGP_CreateVertex, value_.val.mask,
           position);
}

void MaskOutline::DeleteVertex(int index) {
  hostCall(fromHandler<AEGP_MaskOutlineSuite3>(), &AEGP_MaskOutlineSuite3::AEGP_DeleteVertex, value_.val.mask, index);
}

}  // namespace AEO
