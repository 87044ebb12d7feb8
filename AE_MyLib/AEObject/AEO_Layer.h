// AEO::Layer: one layer of a composition, borrowed. Questions about the layer and the way to its effects, masks
// and streams; AEO::CameraLayer, AEO::LightLayer and AEO::TextLayer add the suite of one kind of layer.
#pragma once
#include "AEO_Base.h"
#include "AEO_ProjectSuites.h"
#include "aeString.h"

namespace AEO {

class Layer : public ObjectBase {
 public:
  Layer(SPBasicSuite& basic, AEGP_LayerH layer);
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  AEGP_LayerH GetHandle() const { return layer_; }
  const AEGP_LayerSuite6* layerS() const { return layerSuite_.suite(); }

  // ---- layer suite
  AEGP_ItemH GetSourceItem() const;
  AEGP_CompH GetParentComp() const;
  // New memory handles with the UTF-16 names, which the caller frees; either out-pointer may be null.
  void GetName(AEGP_MemHandle* layerName, AEGP_MemHandle* sourceName) const;
  AEGP_LayerFlags GetFlags() const;
  void SetFlag(int flag, unsigned char on);
  A_Boolean IsVideoReallyOn() const;
  A_Time GetCurrentTime(short timeMode) const;
  A_Time GetInPoint(short timeMode) const;
  A_Time GetDuration(short timeMode) const;
  AEGP_ObjectType GetObjectType() const;
  // 0 when there is no answer; GetLayerID gives -1 instead.
  AEGP_LayerIDVal GetID() const;
  AEGP_LayerIDVal GetLayerID() const;
  A_Matrix4 GetToWorldXform(A_Time const* compTime) const;
  void SetName(unsigned short const* utf16Name);
  AEGP_LayerH GetParent() const;
  void SetParent(AEGP_LayerH parent);
  void SetParent(Layer const& parent);
  void UnsetParent();

  // ---- effect suite
  A_long GetNumEffects() const;
  // The caller owns the reference (an AEO::Effect disposes of it).
  AEGP_EffectRefH GetEffectByIndex(int index) const;
  AEGP_EffectRefH ApplyEffect(int installedKey);

  // ---- stream suite
  // A new reference the caller disposes of (an AEO::Stream does).
  AEGP_StreamRefH GetNewLayerStream(int which) const;
  AEGP_StreamVal2 GetStreamValue(int which, short timeMode, A_Time const* time, unsigned char preExpression,
                                 int* streamType) const;
  bool GetCastsShadows(A_Time const& time, short timeMode, unsigned char preExpression) const;

  // ---- mask suite; mask references are the caller's to dispose of
  A_long GetNumMasks() const;
  AEGP_MaskRefH GetMaskByIndex(int index) const;
  AEGP_MaskRefH CreateNewMask(int* index);

  // ---- suites acquired for one call
  AEGP_StreamRefH GetNewStreamRefForLayer() const;
  aeString getLayerNameLocalized() const;
  aeString getSourceNameLocalized() const;
  static AEGP_LayerH GetActiveLayer(SPBasicSuite& basic);
  static AEGP_LayerH GetActiveLayer();

  // ---- names as UTF-16
  aeU16string getLayerName() const;
  aeU16string getSourceName() const;

 protected:
  double oneD(int which, A_Time const& time, short timeMode, unsigned char preExpression) const {
    return GetStreamValue(which, timeMode, &time, preExpression, nullptr).one_d;
  }

  AEGP_LayerH layer_;
  SPBasicSuite& basic_;
  Suite<AEGP_LayerSuite6> layerSuite_;
  Suite<AEGP_EffectSuite3> effectSuite_;
  Suite<AEGP_StreamSuite4> streamSuite_;
  Suite<AEGP_MaskSuite4> maskSuite_;

 private:
  aeString localizedName(bool source) const;
  aeU16string nameOf(bool source) const;
};

class CameraLayer : public Layer {
 public:
  CameraLayer(SPBasicSuite& basic, AEGP_LayerH layer);

  AEGP_CameraType GetCameraType() const;
  double GetZoom(A_Time const& time, short timeMode, unsigned char preExpression) const;
  A_Boolean GetDepthOfField(A_Time const& time, short timeMode, unsigned char preExpression) const;
  double GetFocusDistance(A_Time const& time, short timeMode, unsigned char preExpression) const;
  double GetAperture(A_Time const& time, short timeMode, unsigned char preExpression) const;
  double GetBlurLevel(A_Time const& time, short timeMode, unsigned char preExpression) const;

 private:
  Suite<AEGP_CameraSuite2> cameraSuite_;
};

// Meant for light layers: the constructor asks the layer's type, which may leave an error pending.
class LightLayer : public Layer {
 public:
  LightLayer(SPBasicSuite& basic, AEGP_LayerH layer);

  AEGP_LightType GetLightType() const;
  double GetIntensity(A_Time const& time, short timeMode, unsigned char preExpression) const;
  AEGP_ColorVal GetColor(A_Time const& time, short timeMode, unsigned char preExpression) const;
  double GetConeAngle(A_Time const& time, short timeMode, unsigned char preExpression) const;
  double GetConeFeather(A_Time const& time, short timeMode, unsigned char preExpression) const;
  double GetShadowDarkenss(A_Time const& time, short timeMode, unsigned char preExpression) const;
  double GetShadowDiffusion(A_Time const& time, short timeMode, unsigned char preExpression) const;

 private:
  Suite<AEGP_LightSuite2> lightSuite_;
};

// Meant for text layers: the constructor asks the layer's type, which may leave an error pending.
class TextLayer : public Layer {
 public:
  TextLayer(SPBasicSuite& basic, AEGP_LayerH layer);

  // New outlines that the caller disposes of.
  AEGP_TextOutlinesH GetNewTextOutlines(A_Time const& time) const;

 private:
  Suite<AEGP_TextLayerSuite1> textLayerSuite_;
};

}  // namespace AEO
