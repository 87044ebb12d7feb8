#include "SceneReaders.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "AEGP_CameraLightSuites.h"
#include "AEGP_CompSuite.h"
#include "AEGP_ItemSuite.h"
#include "AEGP_LayerSuite.h"
#include "AEGP_PFInterfaceSuite.h"
#include "AEGP_RenderSuites.h"
#include "AEGP_StreamSuite.h"
#include "AEO_Base.h"
#include "HostHandle.h"
#include "PF_IterateSuites.h"
#include "PixelConversion.h"
#include "PortableC.h"

namespace {

// The versions these readers ask for, older than the wrappers' for several suites.
struct SuiteId {
  const char* name;
  int version;
};
const SuiteId kInterface{kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1};
const SuiteId kLayers{kAEGPLayerSuite, kAEGPLayerSuiteVersion11};
const SuiteId kComps{kAEGPCompSuite, kAEGPCompSuiteVersion9};
const SuiteId kItems10{kAEGPItemSuite, kAEGPItemSuiteVersion10};
const SuiteId kItems7{kAEGPItemSuite, kAEGPItemSuiteVersion7};
const SuiteId kCameras{kAEGPCameraSuite, kAEGPCameraSuiteVersion2};
const SuiteId kLights{kAEGPLightSuite, kAEGPLightSuiteVersion2};
const SuiteId kStreams{kAEGPStreamSuite, kAEGPStreamSuiteVersion7};
const SuiteId kRenderOptions{kAEGPRenderOptionsSuite, kAEGPRenderOptionsSuiteVersion3};
const SuiteId kRender{kAEGPRenderSuite, kAEGPRenderSuiteVersion2};
const SuiteId kWorlds{kAEGPWorldSuite, kAEGPWorldSuiteVersion2};
const SuiteId kIterate16{kPFIterate16Suite, kPFIterate16SuiteVersion1};
const SuiteId kIterateFloat{kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1};

// The host calls of one reader: its own suite handler loads each suite on first use and gives them all back when
// the reader returns; a call is made only while every earlier one succeeded, and the first failure stays in err.
class SceneCalls : public AEO::ObjectBase {
 public:
  explicit SceneCalls(PF_InData const* in) : suites_(in->pica_basicP) {}

  template <class T, class R, class... P, class... A>
  bool operator()(SuiteId id, R (*T::*fn)(P...), A&&... args) const {
    return hostCall(AEO::HandlerSuite{suites_, id.name, id.version}, fn, std::forward<A>(args)...);
  }
  // Gives back what the reader took, on every path: whatever err holds, never throwing, its result ignored.
  template <class T, class R, class... P, class... A>
  void giveBack(SuiteId id, R (*T::*fn)(P...), A&&... args) const noexcept {
    disposeCall(AEO::HandlerSuite{suites_, id.name, id.version}, fn, std::forward<A>(args)...);
  }

 private:
  mutable AEGP_SuiteHandler suites_;
};

// Runs on leaving the scope, exceptions included, unless dismissed.
template <class F>
class OnExit {
 public:
  explicit OnExit(F f) : f_(std::move(f)) {}
  ~OnExit() {
    if (armed_) f_();
  }
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;
  void dismiss() { armed_ = false; }

 private:
  F f_;
  bool armed_ = true;
};

A_Time compTimeOf(SceneCalls& host, PF_InData const* in) {
  A_Time t{0, 1};
  host(kInterface, &AEGP_PFInterfaceSuite1::AEGP_ConvertEffectToCompTime, in->effect_ref, in->current_time,
       in->time_scale, &t);
  return t;
}

// One layer stream's value at a composition time; false, with *v untouched, when the host fails.
bool layerStream(SceneCalls& host, AEGP_LayerH layer, AEGP_LayerStream which, const A_Time& t, AEGP_StreamVal2* v) {
  return host(kStreams, &AEGP_StreamSuite4::AEGP_GetLayerStreamValue, layer, which, AEGP_LTimeMode_CompTime, &t,
              A_Boolean(0), v, nullptr);
}

}  // namespace

A_Err GetComp(PF_InData const* in, Composition* comp) {
  SceneCalls host(in);
  AEGP_LayerH layer = nullptr;
  AEGP_CompH compH = nullptr;
  AEGP_ItemH item = nullptr;
  host(kInterface, &AEGP_PFInterfaceSuite1::AEGP_GetEffectLayer, in->effect_ref, &layer);
  host(kLayers, &AEGP_LayerSuite11::AEGP_GetLayerParentComp, layer, &compH);
  host(kComps, &AEGP_CompSuite5::AEGP_GetItemFromComp, compH, &item);
  host(kItems10, &AEGP_ItemSuite8::AEGP_GetItemPixelAspectRatio, item, &comp->pixelAspect);
  host(kItems10, &AEGP_ItemSuite8::AEGP_GetItemDimensions, item, &comp->width, &comp->height);
  host(kCameras, &AEGP_CameraSuite2::AEGP_GetDefaultCameraDistanceToImagePlane, compH, &comp->cameraDistance);
  return host.err;
}

A_Err GetCam(PF_InData const* in, Camera* cam) {
  SceneCalls host(in);
  const A_Time t = compTimeOf(host, in);
  AEGP_LayerH camera = nullptr;
  host(kInterface, &AEGP_PFInterfaceSuite1::AEGP_GetEffectCamera, in->effect_ref, &t, &camera);
  if (host.err || !camera) return -1;
  host(kLayers, &AEGP_LayerSuite11::AEGP_GetLayerToWorldXform, camera, &t, &cam->layer.matrix);
  AEGP_StreamVal2 v;
  std::memset(&v, 0, sizeof v);
  if (layerStream(host, camera, AEGP_LayerStream_ZOOM, t, &v)) cam->zoom = v.one_d;
  if (layerStream(host, camera, AEGP_LayerStream_DEPTH_OF_FIELD, t, &v)) cam->depthOfField = v.one_d != 0;
  if (layerStream(host, camera, AEGP_LayerStream_FOCUS_DISTANCE, t, &v)) cam->focusDistance = v.one_d;
  if (layerStream(host, camera, AEGP_LayerStream_APERTURE, t, &v)) cam->aperture = v.one_d;
  if (layerStream(host, camera, AEGP_LayerStream_BLUR_LEVEL, t, &v)) cam->blurLevel = v.one_d;
  AEGP_FilmSizeUnits units = AEGP_FilmSizeUnits_NONE;
  A_FpLong size = 0;
  if (host(kCameras, &AEGP_CameraSuite2::AEGP_GetCameraFilmSize, camera, &units, &size)) {
    cam->filmSizeUnits = units;
    cam->filmSize = size;
  }
  return host.err;
}

A_Err GetCompCamW(PF_InData* in, Composition* comp, Camera* cam) {
  // Either camera is placed by the composition's record, which a failure leaves as the caller had it, perhaps unset
  // (an unset pixel aspect divides by zero): no camera is made from it.
  if (const A_Err err = GetComp(in, comp)) return err;
  if (GetCam(in, cam) != -1) {
    ModifyAspectedCoordinate(comp->pixelAspect, comp->width, &cam->layer.matrix);
  } else {
    // The host's default camera: square on the composition's centre at the default distance, looking along +z.
    std::memset(&cam->layer.matrix, 0, sizeof cam->layer.matrix);
    for (int i = 0; i < 4; ++i) cam->layer.matrix.mat[i][i] = 1;
    cam->layer.matrix.mat[3][0] = comp->width / 2;
    cam->layer.matrix.mat[3][1] = comp->height / 2;
    cam->layer.matrix.mat[3][2] = -comp->cameraDistance;
    cam->zoom = comp->cameraDistance;
  }
  return A_Err_NONE;
}

A_Err ContainLightParamFromLayer(PF_InData* in, AEGP_LayerH layer, A_Time time, Light* light) {
  SceneCalls host(in);
  AEGP_StreamVal2 v;
  std::memset(&v, 0, sizeof v);
  host(kLights, &AEGP_LightSuite2::AEGP_GetLightType, layer, &light->lightType);
  host(kLayers, &AEGP_LayerSuite11::AEGP_GetLayerToWorldXform, layer, &time, &light->layer.matrix);
  if (layerStream(host, layer, AEGP_LayerStream_INTENSITY, time, &v)) light->intensity = v.one_d;
  if (layerStream(host, layer, AEGP_LayerStream_COLOR, time, &v)) {
    light->color[0] = static_cast<float>(v.color.alphaF);
    light->color[1] = static_cast<float>(v.color.redF);
    light->color[2] = static_cast<float>(v.color.greenF);
    light->color[3] = static_cast<float>(v.color.blueF);
  }
  if (layerStream(host, layer, AEGP_LayerStream_CONE_ANGLE, time, &v)) light->coneAngle = v.one_d;
  if (layerStream(host, layer, AEGP_LayerStream_CONE_FEATHER, time, &v)) light->coneFeather = v.one_d;
  if (layerStream(host, layer, AEGP_LayerStream_SHADOW_DARKNESS, time, &v)) light->shadowDarkness = v.one_d;
  if (layerStream(host, layer, AEGP_LayerStream_SHADOW_DIFFUSION, time, &v)) light->shadowDiffusion = v.one_d;
  return host.err;
}

namespace {

// The records of the lights of the effect's composition, in layer order: a first pass counts the layers that
// take(host, layer) accepts, reserve(n, &records) gives room for that many records (its error ends the
// collection), and a second pass with the same selection reads each into the next record at the effect's
// composition time, corrected for the composition's pixel aspect. The first host error ends the collection and
// is returned; one in the first pass reserves nothing, one in the second leaves the records read before it.
template <class Take, class Reserve>
A_Err collectLights(PF_InData* in, Take take, Reserve reserve) {
  SceneCalls host(in);
  const A_Time t = compTimeOf(host, in);
  AEGP_LayerH effectLayer = nullptr;
  AEGP_CompH comp = nullptr;
  AEGP_ItemH item = nullptr;
  A_Ratio pixelAspect{1, 1};
  A_long width = 1, height = 0, layers = 0;
  host(kInterface, &AEGP_PFInterfaceSuite1::AEGP_GetEffectLayer, in->effect_ref, &effectLayer);
  host(kLayers, &AEGP_LayerSuite11::AEGP_GetLayerParentComp, effectLayer, &comp);
  host(kComps, &AEGP_CompSuite5::AEGP_GetItemFromComp, comp, &item);
  host(kItems7, &AEGP_ItemSuite8::AEGP_GetItemPixelAspectRatio, item, &pixelAspect);
  host(kItems7, &AEGP_ItemSuite8::AEGP_GetItemDimensions, item, &width, &height);
  host(kLayers, &AEGP_LayerSuite11::AEGP_GetCompNumLayers, comp, &layers);

  // Layer i when it is selected; a null layer never is.
  auto selected = [&](A_long i) -> AEGP_LayerH {
    AEGP_LayerH layer = nullptr;
    if (!host(kLayers, &AEGP_LayerSuite11::AEGP_GetCompLayerByIndex, comp, i, &layer) || !layer) return nullptr;
    return take(host, layer) && !host.err ? layer : nullptr;
  };
  int n = 0;
  for (A_long i = 0; i < layers && !host.err; ++i) n += selected(i) != nullptr;
  // A count the host broke off in the middle of gets no records: they could not all be read.
  if (host.err || n == 0) return host.err;

  Light* lights = nullptr;
  if (A_Err err = reserve(n, &lights)) return err;
  int filled = 0;
  for (A_long i = 0; i < layers && !host.err && filled < n; ++i)
    if (AEGP_LayerH layer = selected(i)) {
      host.err = ContainLightParamFromLayer(in, layer, t, &lights[filled]);
      ModifyAspectedCoordinate(pixelAspect, width, &lights[filled].layer.matrix);
      ++filled;
    }
  return host.err;
}

}  // namespace

A_Err GetLightsH(PF_InData* in, char*** lightsH, int* count) {
  *count = 0;
  *lightsH = nullptr;
  // Lights whose video is on.
  auto visibleLight = [](SceneCalls& host, AEGP_LayerH layer) {
    AEGP_ObjectType type = AEGP_ObjectType_NONE;
    AEGP_LayerFlags flags = 0;
    return host(kLayers, &AEGP_LayerSuite11::AEGP_GetLayerObjectType, layer, &type) &&
           type == AEGP_ObjectType_LIGHT && host(kLayers, &AEGP_LayerSuite11::AEGP_GetLayerFlags, layer, &flags) &&
           (flags & AEGP_LayerFlag_VIDEO_ACTIVE);
  };
  PF_Handle h = nullptr;
  int n = 0;
  // The handle goes back to the host when a missing suite throws before it is handed out.
  OnExit dispose([&] { hostDisposeHandle(in, h); });
  const A_Err err = collectLights(in, visibleLight, [&](int records, Light** lights) -> A_Err {
    A_u_long bytes = 0;
    if (!handleBytes(static_cast<uint64_t>(records), sizeof(Light), &bytes)) return PF_Err_OUT_OF_MEMORY;
    h = hostNewHandle(in, bytes);
    if (!h) return PF_Err_OUT_OF_MEMORY;
    // Records the second pass does not reach read as zero rather than as whatever the handle held.
    std::memset(*h, 0, bytes);
    *lights = reinterpret_cast<Light*>(*h);
    n = records;
    return A_Err_NONE;
  });
  dispose.dismiss();
  *lightsH = h;
  *count = n;
  return err;
}

A_Err CollectLights(PF_InData* in, LightFilter filter, ArrayBufferObject<Light>* lights) {
  if (!filter || !lights) return PF_Err_BAD_CALLBACK_PARAM;
  return collectLights(
      in, [&](SceneCalls&, AEGP_LayerH layer) { return filter(in, layer); },
      [&](int records, Light** out) -> A_Err {
        if (A_Err err = lights->alloc(records)) return err;
        *out = lights->GetP(0);
        return A_Err_NONE;
      });
}

bool IsLayerLightAndActive(PF_InData* in, AEGP_LayerH layer) {
  SceneCalls host(in);
  AEGP_ObjectType type = AEGP_ObjectType_NONE;
  AEGP_LayerFlags flags = 0;
  A_Time inPoint{0, 1}, duration{0, 1};
  host(kLayers, &AEGP_LayerSuite11::AEGP_GetLayerObjectType, layer, &type);
  host(kLayers, &AEGP_LayerSuite11::AEGP_GetLayerFlags, layer, &flags);
  host(kLayers, &AEGP_LayerSuite11::AEGP_GetLayerInPoint, layer, AEGP_LTimeMode_CompTime, &inPoint);
  host(kLayers, &AEGP_LayerSuite11::AEGP_GetLayerDuration, layer, AEGP_LTimeMode_CompTime, &duration);
  // The light's span is in composition time, the call's time in the effect layer's own: compare like with like.
  const A_Time now = compTimeOf(host, in);
  if (host.err) return false;
  const double t = static_cast<double>(now.value) / static_cast<double>(now.scale);
  const double start = static_cast<double>(inPoint.value) / static_cast<double>(inPoint.scale);
  const double length = static_cast<double>(duration.value) / static_cast<double>(duration.scale);
  return type == AEGP_ObjectType_LIGHT && (flags & AEGP_LayerFlag_VIDEO_ACTIVE) && start <= t && t <= start + length;
}

bool LayerMatchNameBegin(PF_InData* in, AEGP_LayerH layer, char const* prefix) {
  SceneCalls host(in);
  char name[AEGP_MAX_LAYER_NAME_SIZE + 1] = "";
  char sourceName[AEGP_MAX_LAYER_NAME_SIZE + 1] = "";
  host(kLayers, &AEGP_LayerSuite11::AEGP_GetLayerName, layer, name, sourceName);
  // The name's first strlen(prefix) bytes as a text of their own: a shorter name gives itself and cannot match.
  char const* head = substring(name, 0, static_cast<int>(std::strlen(prefix)));
  const bool match = head && std::strcmp(head, prefix) == 0;
  std::free(const_cast<char*>(head));
  return match;
}

namespace {

// The receipt's world converted into a new 8-bit world in *out; on failure *out holds no world.
A_Err copyReceiptWorld(SceneCalls& host, PF_InData* in, AEGP_FrameReceiptH receipt, PF_LayerDef* out) {
  AEGP_WorldH world = nullptr;
  AEGP_WorldType type = AEGP_WorldType_NONE;
  A_long width = 0, height = 0;
  host(kRender, &AEGP_RenderSuite2::AEGP_GetReceiptWorld, receipt, &world);
  host(kWorlds, &AEGP_WorldSuite2::AEGP_GetType, world, &type);
  host(kWorlds, &AEGP_WorldSuite2::AEGP_GetSize, world, &width, &height);
  if (host.err) return host.err;
  PF_UtilCallbacks* utils = in->utils;
  if (!utils || !utils->new_world || !utils->dispose_world || !utils->copy) return PF_Err_BAD_CALLBACK_PARAM;
  if (PF_Err err = utils->new_world(in->effect_ref, width, height, 0, out)) return err;
  OnExit discard([&] {
    utils->dispose_world(in->effect_ref, out);
    std::memset(out, 0, sizeof *out);
  });
  PF_EffectWorld source;
  std::memset(&source, 0, sizeof source);
  if (!host(kWorlds, &AEGP_WorldSuite2::AEGP_FillOutPFEffectWorld, world, &source)) return host.err;
  // The progress arguments only steer the host's progress display.
  const A_long base = static_cast<A_short>(source.extent_hint.left);
  const A_long final = static_cast<A_short>(source.extent_hint.top);
  switch (type) {
    case AEGP_WorldType_32:
      host(kIterateFloat, &PF_IterateFloatSuite1::iterate, in, base, final, &source, nullptr, out, CopyFTo8Kernel,
           &source);
      break;
    case AEGP_WorldType_16:
      host(kIterate16, &PF_Iterate16Suite1::iterate, in, base, final, &source, nullptr, out, Copy16To8Kernel,
           &source);
      break;
    case AEGP_WorldType_8: host.err = utils->copy(in->effect_ref, &source, out, nullptr, nullptr); break;
    default: host.err = PF_Err_BAD_CALLBACK_PARAM;  // no depth the world could have
  }
  if (!host.err) discard.dismiss();
  return host.err;
}

}  // namespace

A_Err NewWorld8FromItem(PF_InData* in, int pluginId, AEGP_ItemH item, A_Time* time, PF_LayerDef* out) {
  SceneCalls host(in);
  AEGP_RenderOptionsH options = nullptr;
  if (!host(kRenderOptions, &AEGP_RenderOptionsSuite3::AEGP_NewFromItem, pluginId, item, &options)) return host.err;
  if (!options) return A_Err_NONE;
  OnExit disposeOptions([&] { host.giveBack(kRenderOptions, &AEGP_RenderOptionsSuite3::AEGP_Dispose, options); });
  host(kRenderOptions, &AEGP_RenderOptionsSuite3::AEGP_SetTime, options, time ? *time : A_Time{0, 1});
  host(kRenderOptions, &AEGP_RenderOptionsSuite3::AEGP_SetDownsampleFactor, options,
       static_cast<A_short>(in->downsample_x.den), static_cast<A_short>(in->downsample_y.den));
  host(kRenderOptions, &AEGP_RenderOptionsSuite3::AEGP_SetWorldType, options, AEGP_WorldType(AEGP_WorldType_8));
  AEGP_FrameReceiptH receipt = nullptr;
  host(kRender, &AEGP_RenderSuite2::AEGP_RenderAndCheckoutFrame, options, nullptr, nullptr, &receipt);
  if (!receipt) return host.err;
  OnExit checkin([&] { host.giveBack(kRender, &AEGP_RenderSuite2::AEGP_CheckinFrame, receipt); });
  return copyReceiptWorld(host, in, receipt, out);
}
