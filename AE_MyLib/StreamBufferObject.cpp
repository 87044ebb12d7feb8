/*
 * Holds at most one host stream, made by the first successful GetNew* call and disposed in the
 * destructor through the same stream suite, which its own suite handler loads.
 */
#include "StreamBufferObject.h"

StreamBufferObject::StreamBufferObject(SPBasicSuite* basic, int id)
    : suites(new AEGP_SuiteHandler(basic)), stream_(nullptr), pluginID(id) {}

StreamBufferObject::~StreamBufferObject() {
  if (!stream_) return;
  // The stream came from this suite, so the handler holds it; nothing here can throw.
  if (auto* s = static_cast<const AEGP_StreamSuite4*>(suites->tryAcquire(kAEGPStreamSuite, kAEGPStreamSuiteVersion8)))
    s->AEGP_DisposeStream(stream_);
}

const AEGP_StreamSuite4& StreamBufferObject::suite() {
  return *suites->get<AEGP_StreamSuite4>(kAEGPStreamSuite, kAEGPStreamSuiteVersion8);
}

void StreamBufferObject::GetNewLayerStream(AEGP_LayerH layer, int which) {
  // A stream already held is kept, so later calls do nothing, even for another layer.
  if (!stream_) suite().AEGP_GetNewLayerStream(pluginID, layer, which, &stream_);
}

void StreamBufferObject::GetNewEffectStreamByIndex(AEGP_EffectRefH effect, int index) {
  if (!stream_) suite().AEGP_GetNewEffectStreamByIndex(pluginID, effect, index, &stream_);
}

void StreamBufferObject::GetNewMaskStream(AEGP_MaskRefH mask, int which) {
  if (!stream_) suite().AEGP_GetNewMaskStream(pluginID, mask, which, &stream_);
}

AEGP_StreamType StreamBufferObject::GetStreamType() {
  if (!stream_) return AEGP_StreamType_NO_DATA;
  AEGP_StreamType type = AEGP_StreamType_NO_DATA;
  // Any nonzero error from the suite reads as AEGP_StreamType_NO_DATA.
  return suite().AEGP_GetStreamType(stream_, &type) ? AEGP_StreamType_NO_DATA : type;
}
