// StreamBufferObject: one host stream made from a layer, an effect or a mask through "AEGP Stream Suite"
// version 8. The stream is made once and kept (a later maker call changes nothing) and disposed of when the
// object dies. Errors of the makers are dropped: no stream is the sign. A suite the host lacks throws 516.
#pragma once
#include <memory>

#include "AEGP_StreamSuite.h"
#include "AEGP_SuiteHandler.h"

class StreamBufferObject {
 public:
  StreamBufferObject(SPBasicSuite* basic, int pluginID);
  ~StreamBufferObject();
  StreamBufferObject(const StreamBufferObject&) = delete;
  StreamBufferObject& operator=(const StreamBufferObject&) = delete;

  void GetNewLayerStream(AEGP_LayerH layer, int which);
  void GetNewEffectStreamByIndex(AEGP_EffectRefH effect, int index);
  void GetNewMaskStream(AEGP_MaskRefH mask, int which);
  // Null until a stream is made.
  AEGP_StreamRefH stream() const { return stream_; }
  // AEGP_StreamType_NO_DATA (0) without a stream or when the host gives no type.
  AEGP_StreamType GetStreamType();

 private:
  const AEGP_StreamSuite4& suite();

  std::unique_ptr<AEGP_SuiteHandler> suites;
  AEGP_StreamRefH stream_;
  A_long pluginID;
};
