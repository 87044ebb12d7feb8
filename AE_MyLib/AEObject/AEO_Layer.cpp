/*
 * Wraps a borrowed layer handle and reaches the host through the layer, effect, stream and mask
 * suites acquired when the wrapper is built; the derived classes add a camera, light or text
 * suite. Most getters start from a default such as null, 0, -1 or time 0/1, and that default comes
 * back if the host writes nothing, so callers check err to tell a failure from a real answer.
 * Localized names, the active layer and dynamic-stream lookups take a suite for a single call.
 * Every one-dimensional camera and light value passes through oneD, which reads the layer stream
 * at a given time and keeps its one_d member.
 */
#include "AEO_Layer.h"

#include <cstring>

#include "AEO_Memory.h"

namespace AEO {

Layer::Layer(SPBasicSuite& basic, AEGP_LayerH layer)
    : layer_(layer), basic_(basic), layerSuite_(basic), effectSuite_(basic), streamSuite_(basic), maskSuite_(basic) {}

// ---- layer suite

AEGP_ItemH Layer::GetSourceItem() const {
  AEGP_ItemH item = nullptr;
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerSourceItem, layer_, &item);
  return item;
}

AEGP_CompH Layer::GetParentComp() const {
  AEGP_CompH comp = nullptr;
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerParentComp, layer_, &comp);
  return comp;
}

void Layer::GetName(AEGP_MemHandle* layerName, AEGP_MemHandle* sourceName) const {
  // With an error pending, the host is not called and both out-pointers keep their old contents.
  // Otherwise they are cleared first, so a failed call hands back null rather than stale handles.
  if (err) return;
  if (layerName) *layerName = nullptr;
  if (sourceName) *sourceName = nullptr;
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerName, g_PluginID, layer_, layerName, sourceName);
}

AEGP_LayerFlags Layer::GetFlags() const {
  AEGP_LayerFlags flags = 0;
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerFlags, layer_, &flags);
  return flags;
}

void Layer::SetFlag(int flag, unsigned char on) {
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_SetLayerFlag, layer_, flag, on);
}

A_Boolean Layer::IsVideoReallyOn() const {
  A_Boolean on = false;
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_IsLayerVideoReallyOn, layer_, &on);
  return on;
}

A_Time Layer::GetCurrentTime(short timeMode) const {
  A_Time t{0, 1};
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerCurrentTime, layer_, timeMode, &t);
  return t;
}

A_Time Layer::GetInPoint(short timeMode) const {
  A_Time t{0, 1};
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerInPoint, layer_, timeMode, &t);
  return t;
}

A_Time Layer::GetDuration(short timeMode) const {
  A_Time t{0, 1};
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerDuration, layer_, timeMode, &t);
  return t;
}

AEGP_ObjectType Layer::GetObjectType() const {
  // -1 is the value a caller sees when the host never answers.
  AEGP_ObjectType type = -1;
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerObjectType, layer_, &type);
  return type;
}

AEGP_LayerIDVal Layer::GetID() const {
  // A null handle answers 0 without asking the host at all.
  if (!layer_) return 0;
  AEGP_LayerIDVal id = 0;
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerID, layer_, &id);
  return id;
}

AEGP_LayerIDVal Layer::GetLayerID() const {
  AEGP_LayerIDVal id = -1;
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerID, layer_, &id);
  return id;
}

A_Matrix4 Layer::GetToWorldXform(A_Time const* compTime) const {
  A_Matrix4 m{};
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerToWorldXform, layer_, compTime, &m);
  return m;
}

void Layer::SetName(unsigned short const* utf16Name) {
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_SetLayerName, layer_, utf16Name);
}

AEGP_LayerH Layer::GetParent() const {
  AEGP_LayerH parent = nullptr;
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_GetLayerParent, layer_, &parent);
  return parent;
}

void Layer::SetParent(AEGP_LayerH parent) {
  hostCall(layerSuite_, &AEGP_LayerSuite6::AEGP_SetLayerParent, layer_, parent);
}

void Layer::SetParent(Layer const& parent) { SetParent(parent.layer_); }

// Passing a null parent handle is how this detaches the layer from its parent.
void Layer::UnsetParent() { SetParent(static_cast<AEGP_LayerH>(nullptr)); }

// ---- effect suite

A_long Layer::GetNumEffects() const {
  // As with GetID, a null handle short-cuts to 0 with no host call.
  if (!layer_) return 0;
  A_long n = 0;
  hostCall(effectSuite_, &AEGP_EffectSuite3::AEGP_GetLayerNumEffects, layer_, &n);
  return n;
}

AEGP_EffectRefH Layer::GetEffectByIndex(int index) const {
  AEGP_EffectRefH effect = nullptr;
  hostCall(effectSuite_, &AEGP_EffectSuite3::AEGP_GetLayerEffectByIndex, g_PluginID, layer_, index, &effect);
  return effect;
}

AEGP_EffectRefH Layer::ApplyEffect(int installedKey) {
  AEGP_EffectRefH effect = nullptr;
  hostCall(effectSuite_, &AEGP_EffectSuite3::AEGP_ApplyEffect, g_PluginID, layer_, installedKey, &effect);
  return effect;
}

// ---- stream suite

AEGP_StreamRefH Layer::GetNewLayerStream(int which) const {
  AEGP_StreamRefH stream = nullptr;
  hostCall(streamSuite_, &AEGP_StreamSuite4::AEGP_GetNewLayerStream, g_PluginID, layer_, which, &stream);
  return stream;
}

AEGP_StreamVal2 Layer::GetStreamValue(int which, short timeMode, A_Time const* time, unsigned char preExpression,
                                      int* streamType) const {
  AEGP_StreamVal2 v;
  // AEGP_StreamVal2 is a union, so it is cleared byte by byte; every member the host leaves unset
  // reads as zero.
  std::memset(&v, 0, sizeof v);
  AEGP_StreamType type = AEGP_StreamType_NO_DATA;
  // The type is requested only when the caller wants it, and copied out only on success, so a
  // failure leaves *streamType unchanged.
  if (hostCall(streamSuite_, &AEGP_StreamSuite4::AEGP_GetLayerStreamValue, layer_, which, timeMode, time,
               preExpression, &v, streamType ? &type : nullptr) &&
      streamType)
    *streamType = type;
  return v;
}

bool Layer::GetCastsShadows(A_Time const& time, short timeMode, unsigned char preExpression) const {
  // Any nonzero one_d counts as casting shadows. On failure the zeroed value gives 0, which reads
  // as false.
  return oneD(AEGP_LayerStream_CASTS_SHADOWS, time, timeMode, preExpression) != 0;
}

// ---- mask suite

A_long Layer::GetNumMasks() const {
  // -1 tells a failed call apart from a layer with no masks.
  A_long n = -1;
  hostCall(maskSuite_, &AEGP_MaskSuite4::AEGP_GetLayerNumMasks, layer_, &n);
  return n;
}

AEGP_MaskRefH Layer::GetMaskByIndex(int index) const {
  AEGP_MaskRefH mask = nullptr;
  hostCall(maskSuite_, &AEGP_MaskSuite4::AEGP_GetLayerMaskByIndex, layer_, index, &mask);
  return mask;
}

AEGP_MaskRefH Layer::CreateNewMask(int* index) {
  AEGP_MaskRefH mask = nullptr;
  A_long i = -1;
  // The index is written only on success, so *index keeps the caller's value when no mask is made.
  if (hostCall(maskSuite_, &AEGP_MaskSuite4::AEGP_CreateNewMask, layer_, &mask, &i) && index) *index = i;
  return mask;
}

// ---- suites acquired for one call

AEGP_StreamRefH Layer::GetNewStreamRefForLayer() const {
  // This suite object is local, so it exists only for the length of this call.
  Suite<AEGP_DynamicStreamSuite4> dynamic(basic_);
  dynamic.suite();
  AEGP_StreamRefH stream = nullptr;
  hostCall(dynamic, &AEGP_DynamicStreamSuite4::AEGP_GetNewStreamRefForLayer, g_PluginID, layer_, &stream);
  return stream;
}

aeString Layer::localizedName(bool source) const {
  // With an error pending, the host is not called and the result is an empty string.
  if (err) return aeString();
  Suite<AEGP_LayerSuite11> names(basic_);
  // The zeroed buffer is sized to the host's name limit. Only the slot asked for gets the buffer;
  // the other pointer is null.
  char buf[AEGP_MAX_LAYER_NAME_SIZE] = {0};
  hostCall(names, &AEGP_LayerSuite11::AEGP_GetLayerName, layer_, source ? nullptr : buf, source ? buf : nullptr);
  // Forcing the last byte to NUL bounds the string constructor even if the host filled the buffer
  // to its end.
  buf[AEGP_MAX_LAYER_NAME_SIZE - 1] = 0;
  // A call that failed gives an empty string, not whatever the buffer holds.
  return err ? aeString() : aeString(buf);
}

aeString Layer::getLayerNameLocalized() const { return localizedName(false); }

aeString Layer::getSourceNameLocalized() const { return localizedName(true); }

AEGP_LayerH Layer::GetActiveLayer(SPBasicSuite& basic) {
  AEGP_LayerH layer = nullptr;
  // Only the basic suite is needed, so this works without any Layer object.
  callOnce(basic, &AEGP_LayerSuite11::AEGP_GetActiveLayer, &layer);
  return layer;
}

AEGP_LayerH Layer::GetActiveLayer() {
  // The basic suite comes from the call in progress, found through aeLibInit::_current. With no
  // current call or no pica_basicP, the result is null and the host is not asked.
  aeLibInit* call = aeLibInit::_current;
  PF_InData* in = call ? call->getInData() : nullptr;
  return (in && in->pica_basicP) ? GetActiveLayer(*in->pica_basicP) : nullptr;
}

// ---- names as UTF-16

aeU16string Layer::nameOf(bool source) const {
  AEGP_MemHandle h = nullptr;
  // Only one name is requested; the other out-pointer is null, which GetName allows.
  GetName(source ? nullptr : &h, source ? &h : nullptr);
  // A null handle, from a failure or a pending error, gives an empty string.
  if (!h) return aeU16string();
  // The temporary Memory takes over h and frees it once the UTF-16 text is copied out.
  return Memory(basic_, h).getText16();
}

aeU16string Layer::getLayerName() const { return nameOf(false); }

aeU16string Layer::getSourceName() const { return nameOf(true); }

// ---- cameras

CameraLayer::CameraLayer(SPBasicSuite& basic, AEGP_LayerH layer) : Layer(basic, layer), cameraSuite_(basic) {}

AEGP_CameraType CameraLayer::GetCameraType() const {
  AEGP_CameraType type = -1;
  // -1 is what comes back when the host gives no camera type.
  hostCall(cameraSuite_, &AEGP_CameraSuite2::AEGP_GetCameraType, layer_, &type);
  return type;
}

double CameraLayer::GetZoom(A_Time const& t, short mode, unsigned char pre) const {
  return oneD(AEGP_LayerStream_ZOOM, t, mode, pre);
}

// Stored as a number; anything but a whole 0 counts as on, cut to a byte as the host's flags are.
A_Boolean CameraLayer::GetDepthOfField(A_Time const& t, short mode, unsigned char pre) const {
  // For example, 0.7 truncates to 0 and reads as off, while 2.0 becomes 2 and reads as on.
  return static_cast<A_Boolean>(static_cast<int>(oneD(AEGP_LayerStream_DEPTH_OF_FIELD, t, mode, pre)));
}

double CameraLayer::GetFocusDistance(A_Time const& t, short mode, unsigned char pre) const {
  return oneD(AEGP_LayerStream_FOCUS_DISTANCE, t, mode, pre);
}

double CameraLayer::GetAperture(A_Time const& t, short mode, unsigned char pre) const {
  return oneD(AEGP_LayerStream_APERTURE, t, mode, pre);
}

double CameraLayer::GetBlurLevel(A_Time const& t, short mode, unsigned char pre) const {
  return oneD(AEGP_LayerStream_BLUR_LEVEL, t, mode, pre);
}

// ---- lights

LightLayer::LightLayer(SPBasicSuite& basic, AEGP_LayerH layer) : Layer(basic, layer), lightSuite_(basic) {
  GetObjectType();
}

AEGP_LightType LightLayer::GetLightType() const {
  // -1 is what comes back when the host gives no light type.
  AEGP_LightType type = -1;
  hostCall(lightSuite_, &AEGP_LightSuite2::AEGP_GetLightType, layer_, &type);
  return type;
}

double LightLayer::GetIntensity(A_Time const& t, short mode, unsigned char pre) const {
  return oneD(AEGP_LayerStream_INTENSITY, t, mode, pre);
}

AEGP_ColorVal LightLayer::GetColor(A_Time const& t, short mode, unsigned char pre) const {
  int type = 0;
  // A color has four channels, so it is read from the color member of the full value rather than
  // through oneD.
  return GetStreamValue(AEGP_LayerStream_COLOR, mode, &t, pre, &type).color;
}

double LightLayer::GetConeAngle(A_Time const& t, short mode, unsigned char pre) const {
  return oneD(AEGP_LayerStream_CONE_ANGLE, t, mode, pre);
}

double LightLayer::GetConeFeather(A_Time const& t, short mode, unsigned char pre) const {
  return oneD(AEGP_LayerStream_CONE_FEATHER, t, mode, pre);
}

double LightLayer::GetShadowDarkenss(A_Time const& t, short mode, unsigned char pre) const {
  return oneD(AEGP_LayerStream_SHADOW_DARKNESS, t, mode, pre);
}

double LightLayer::GetShadowDiffusion(A_Time const& t, short mode, unsigned char pre) const {
  return oneD(AEGP_LayerStream_SHADOW_DIFFUSION, t, mode, pre);
}

// ---- text

TextLayer::TextLayer(SPBasicSuite& basic, AEGP_LayerH layer) : Layer(basic, layer), textLayerSuite_(basic) {
  GetObjectType();
}

AEGP_TextOutlinesH TextLayer::GetNewTextOutlines(A_Time const& time) const {
  AEGP_TextOutlinesH outlines = nullptr;
  // The time is passed by address; the outlines come back in outlines, which stays null on
  // failure.
  hostCall(textLayerSuite_, &AEGP_TextLayerSuite1::AEGP_GetNewTextOutlines, layer_, &time, &outlines);
  return outlines;
}

}  // namespace AEO
