// The simulated host's project: items, compositions, layers, the effects applied to them with their parameter
// streams, layer streams, markers, keyframes, expressions, text documents and masks.
//
// Every reference the host hands out that the plug-in must give back (effect and stream references, stream
// values and the marker, text-document and mask-outline handles inside them, mask references, text outlines,
// keyframe batches, parameter checkouts) is counted in a ledger; ledgerReport() is empty when all came back and
// the plug-in made no call the host would reject. Any host function can be made to fail (failCall) and every call
// is counted (calls), so tests can see that a wrapper did or did not reach the host.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AEGP_CameraLightSuites.h"
#include "AEGP_EffectSuite.h"
#include "AEGP_ItemSuite.h"
#include "AEGP_KeyframeSuite.h"
#include "AEGP_LayerSuite.h"
#include "AEGP_MarkerSuite.h"
#include "AEGP_MaskSuite.h"
#include "AEGP_StreamSuite.h"
#include "AE_Effect.h"
#include "CubicArcLength.h"
#include "PF_EffectSuites.h"

namespace tsyhost {

class SuiteRegistry;

struct Item;
struct Comp;
struct Layer;
struct Effect;
struct StreamNode;

struct MarkerData {
  std::u16string strings[AEGP_MarkerString_NUMTYPES];
};

// Tangents are offsets from their vertex. A closed outline joins its last vertex to its first.
struct OutlineData {
  bool open = false;
  std::vector<PF_PathVertex> vertices;

  A_long segments() const {
    const A_long n = static_cast<A_long>(vertices.size());
    return open ? (n > 0 ? n - 1 : 0) : n;
  }
};

// A stream value in the host's own form; which part counts follows from the stream's type.
struct Value {
  double num[4] = {0, 0, 0, 0};  // one_d; two_d x, y; three_d x, y, z; colour alpha, red, green, blue
  MarkerData marker;
  std::u16string text;
  OutlineData outline;
};

struct Keyframe {
  double time;  // seconds of layer time
  Value value;
  AEGP_KeyframeFlags flags = 0;
  AEGP_KeyframeInterpolationType in = AEGP_KeyInterp_LINEAR;
  AEGP_KeyframeInterpolationType out = AEGP_KeyInterp_LINEAR;
};

struct StreamNode {
  std::string matchName;
  std::u16string name;
  AEGP_StreamType type = AEGP_StreamType_NO_DATA;
  AEGP_StreamGroupingType grouping = AEGP_StreamGroupingType_LEAF;
  StreamNode* parent = nullptr;
  std::vector<StreamNode*> children;
  Layer* layer = nullptr;
  Effect* effect = nullptr;  // the effect whose group or parameter this is
  bool renamable = false;
  Value value;
  std::vector<Keyframe> keys;  // in time order
  std::string expression;
  bool expressionEnabled = false;
  bool hasPostExpression = false;
  Value postExpression;  // what the enabled expression yields; the value before it is `value` or the keyframes
  AEGP_DynStreamFlags dynFlags = 0;
  // Dimension separation: a spatial stream leads one follower per dimension.
  std::vector<StreamNode*> followers;
  StreamNode* leader = nullptr;
  A_short dimension = -1;
  bool separated = false;
};

struct Item {
  A_long id = 0;
  AEGP_ItemType type = AEGP_ItemType_FOOTAGE;
  std::u16string name;
  A_long width = 0, height = 0;
  A_Ratio pixelAspect{1, 1};
  Comp* comp = nullptr;
};

struct Comp {
  Item* item = nullptr;
  std::vector<Layer*> layers;
  double cameraDistance = 0;
  A_Time duration{300, 30};
  A_Time workAreaStart{0, 30}, workAreaDuration{300, 30};
};

struct Mask {
  A_long id = 0;
  Layer* layer = nullptr;
  StreamNode* outline = nullptr;
};

struct Layer {
  A_long id = 0;
  std::u16string name;
  Item* source = nullptr;
  Comp* comp = nullptr;
  Layer* parent = nullptr;
  AEGP_LayerFlags flags = AEGP_LayerFlag_VIDEO_ACTIVE;
  bool videoReallyOn = true;
  double start = 0;  // composition time of layer time 0, in seconds
  A_Time currentTime{0, 30}, inPoint{0, 30}, duration{300, 30};
  AEGP_ObjectType objectType = AEGP_ObjectType_AV;
  AEGP_CameraType cameraType = AEGP_CameraType_PERSPECTIVE;
  AEGP_LightType lightType = AEGP_LightType_POINT;
  AEGP_FilmSizeUnits filmSizeUnits = AEGP_FilmSizeUnits_HORIZONTAL;
  double filmSize = 36.0;  // millimetres
  // The layer-to-world transform: toWorld, or from each composition time (seconds) in toWorldFrom on, its matrix.
  A_Matrix4 toWorld{};
  std::map<double, A_Matrix4> toWorldFrom;
  std::vector<Effect*> effects;
  std::vector<Mask*> masks;
  StreamNode* root = nullptr;          // the layer's own stream group
  StreamNode* effectParade = nullptr;  // the group of the layer's effects
  std::map<AEGP_LayerStream, StreamNode*> streams;
};

struct InstalledEffect {
  AEGP_InstalledEffectKey key = 0;
  std::string name, matchName;
  std::vector<PF_ParamDef> params;  // index 0 is the input layer
};

struct GenericCall {
  A_Time time;
  PF_Cmd cmd;
  void* extra;
};

struct Effect {
  InstalledEffect* installed = nullptr;
  Layer* layer = nullptr;
  AEGP_EffectFlags flags = AEGP_EffectFlags_ACTIVE;
  StreamNode* group = nullptr;         // the effect's own stream; its name is the effect's visible name
  std::vector<StreamNode*> params;     // stream of each parameter index, the input layer's at 0
  std::vector<GenericCall> genericCalls;
  A_Err genericResult = 0;
};

class Project {
 public:
  Project();
  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  static Project* active() { return active_; }

  // The suites of the project, registered under their names and versions.
  void registerSuites(SuiteRegistry& registry);
  // The parameter checkout callbacks of the call data.
  void installCallbacks(PF_InData& in);

  // Memory handles come from the host's memory suite, which owns their ledger.
  std::function<AEGP_MemHandle(const void* bytes, size_t size)> newMemHandle;
  // The pixels of a footage item at the depth being rendered, for layer parameters checked out in a render; a
  // layer without pixels is checked out with its size only.
  std::function<const PF_EffectWorld*(const Item* item)> layerPixels;

  // ---- building a project (tests and the command-line host)
  Item& addFootage(const std::string& utf8Name, A_long width, A_long height, A_Ratio pixelAspect = A_Ratio{1, 1});
  Comp& addComp(const std::string& utf8Name, A_long width, A_long height, A_Ratio pixelAspect = A_Ratio{1, 1});
  Layer& addLayer(Comp& comp, Item* source, const std::string& utf8Name,
                  AEGP_ObjectType type = AEGP_ObjectType_AV);
  InstalledEffect& installEffect(const std::string& name, const std::string& matchName,
                                 const std::vector<PF_ParamDef>& params);
  Effect& applyEffect(Layer& layer, InstalledEffect& installed);
  Mask& addMask(Layer& layer);
  // A marker keyframe on the layer's marker stream at that time, with its comment.
  void addMarker(Layer& layer, double seconds, const std::u16string& comment);
  // The layer's stream of that number, made with its default value on first use; null for a number the layer
  // does not have.
  StreamNode* layerStream(Layer& layer, AEGP_LayerStream which);
  void setActiveLayer(Layer* layer) { activeLayer_ = layer; }
  Layer* activeLayer() const { return activeLayer_; }

  // The calling effect's reference for the call data.
  static PF_ProgPtr effectRef(Effect& e) { return &e; }
  std::string optionsButtonName;

  // ---- checks
  void failCall(const std::string& function, A_Err code, int nth = 1);
  int calls(const std::string& function) const;
  int totalCalls() const;
  // Counts a call and yields the injected failure, if this call is the one.
  A_Err enter(const char* function);
  std::string ledgerReport() const;
  int liveStreamRefs() const;
  int liveEffectRefs() const;
  int liveValues() const;
  int liveCheckouts() const { return static_cast<int>(checkouts_.size()); }

  // ---- what the suites work on
  struct StreamRef {
    StreamNode* node;
    bool live;
    int values;  // stream values handed out on this reference and not yet disposed
  };
  struct EffectRef {
    Effect* effect;
    bool live;
  };
  struct MaskRef {
    Mask* mask;
    bool live;
  };
  struct Outlines {
    A_long count;
    bool live;
  };
  struct Batch {
    StreamRef* ref;
    std::vector<std::pair<double, Value>> keys;
    bool live;
  };

  void misuse(const std::string& what);

  // Handle lookups: null for null or unknown handles; unknown or dead non-null handles are recorded as misuse.
  Item* item(AEGP_ItemH h);
  Comp* comp(AEGP_CompH h);
  Layer* layer(AEGP_LayerH h);
  Effect* effectOf(PF_ProgPtr ref);
  EffectRef* effectRef(AEGP_EffectRefH h);
  StreamRef* streamRef(AEGP_StreamRefH h, bool allowDead = false);
  MaskRef* maskRef(AEGP_MaskRefH h);
  Outlines* outlines(AEGP_TextOutlinesH h);
  Batch* batch(AEGP_AddKeyframesInfoH h);
  MarkerData* marker(AEGP_MarkerValP h);
  std::u16string* textDocument(AEGP_TextDocumentH h);
  OutlineData* outline(AEGP_MaskOutlineValH h);

  AEGP_EffectRefH newEffectRef(Effect& e);
  AEGP_StreamRefH newStreamRef(StreamNode& n);
  AEGP_MaskRefH newMaskRef(Mask& m);
  AEGP_TextOutlinesH newOutlines(A_long count);
  AEGP_AddKeyframesInfoH newBatch(StreamRef& ref);
  void endBatch(Batch& b, bool add);
  AEGP_MarkerValP newMarker(const MarkerData& m);
  void disposeMarker(AEGP_MarkerValP m);

  // A value handed out on a reference: handles inside are new and counted.
  A_Err newValue(StreamRef& ref, const Value& v, AEGP_StreamValue2* out);
  A_Err disposeValue(AEGP_StreamValue2* v);
  // The host form of a plug-in's value for a stream of that type; false when a handle in it is not live.
  bool readValue(AEGP_StreamType type, const AEGP_StreamVal2& in, Value* out);
  // Number-only form (no handles) for the layer-value call.
  static void numbersOut(AEGP_StreamType type, const Value& v, AEGP_StreamVal2* out);

  // The value a stream has at a time (seconds of layer time), before or after its expression.
  static const Value& valueAt(const StreamNode& n, double t, bool preExpression);
  static double seconds(const A_Time& t) { return t.scale ? static_cast<double>(t.value) / t.scale : 0.0; }
  static A_Time toTime(double s, A_u_long scale);
  static double layerSeconds(const Layer* l, AEGP_LTimeMode mode, const A_Time& t);
  static A_Time fromLayerSeconds(const Layer* l, AEGP_LTimeMode mode, double s, A_u_long scale);
  // Inserts a keyframe in time order (or finds the one at that time) and gives its index.
  static A_long insertKey(StreamNode& n, double t, const Value& v);

  AEGP_MemHandle utf16Handle(const std::u16string& s);
  AEGP_MemHandle utf8Handle(const std::string& s);

  // Parameter checkout: the definition of a parameter with its value at a time.
  PF_Err checkout(PF_ProgPtr ref, PF_ParamIndex index, A_long time, A_long step, A_u_long scale, PF_ParamDef* def);
  PF_Err checkin(PF_ProgPtr ref, PF_ParamDef* def);
  // The definition of a parameter holding a value (index 0, the input layer, takes none).
  void paramDef(Effect& e, PF_ParamIndex index, const Value* v, PF_ParamDef* def);

  // ---- path parameters' outlines taken out through the path suites (ProjectPathSuites.cpp)
  struct PathOut {
    Effect* effect;
    PF_PathID id;
    OutlineData outline;  // as it was at the time asked for
    bool live;
  };
  struct SegmentPrep {
    PathOut* path;
    A_long segment;
    CubicArcLength arc;
    bool live;
  };
  PF_PathOutlinePtr newPathOut(Effect& e, PF_PathID id, const OutlineData& outline);
  PathOut* pathOut(PF_PathOutlinePtr h);
  PF_PathSegPrepPtr newSegmentPrep(PathOut& path, A_long segment, const CubicArcLength& arc);
  SegmentPrep* segmentPrep(PF_PathSegPrepPtr h);

  // ---- keyframes of effect parameters (ProjectParamKeyframes.cpp)
  PF_Err keyframeCount(PF_ProgPtr ref, PF_ParamIndex index, A_long* count);
  PF_Err checkoutKeyframe(PF_ProgPtr ref, PF_ParamIndex index, A_long key, A_long* time, A_u_long* scale,
                          PF_ParamDef* def);
  PF_Err checkinKeyframe(PF_ProgPtr ref, PF_ParamDef* def);
  PF_Err keyIndexToTime(PF_ProgPtr ref, PF_ParamIndex index, A_long key, A_long* time, A_u_long* scale);

  const std::vector<std::unique_ptr<InstalledEffect>>& installed() const { return installed_; }
  bool isLive(const Effect* e) const;

 private:
  StreamNode& newNode(const std::string& matchName, const std::u16string& name, AEGP_StreamType type,
                      StreamNode* parent);
  void addFollowers(StreamNode& n, int dims);

  std::deque<std::unique_ptr<Item>> items_;
  std::deque<std::unique_ptr<Comp>> comps_;
  std::deque<std::unique_ptr<Layer>> layers_;
  std::deque<std::unique_ptr<Effect>> effects_;
  std::deque<std::unique_ptr<Mask>> masks_;
  std::deque<std::unique_ptr<StreamNode>> nodes_;
  std::vector<std::unique_ptr<InstalledEffect>> installed_;

  // Handed-out references live at stable addresses until the project ends, so a dead one is still recognised.
  std::deque<EffectRef> effectRefs_;
  std::deque<StreamRef> streamRefs_;
  std::deque<MaskRef> maskRefs_;
  std::deque<Outlines> outlines_;
  std::deque<Batch> batches_;
  std::map<void*, std::unique_ptr<MarkerData>> markers_;
  std::map<void*, std::unique_ptr<std::u16string>> documents_;
  std::map<void*, std::unique_ptr<OutlineData>> outlineVals_;
  std::multiset<std::pair<Effect*, A_long>> checkouts_;
  std::deque<PathOut> pathsOut_;
  std::deque<SegmentPrep> segmentPreps_;
  std::multiset<std::pair<Effect*, A_long>> keyCheckouts_;

  struct Injection {
    int countdown;
    A_Err code;
  };
  std::map<std::string, Injection> failures_;
  std::map<std::string, int> calls_;
  std::vector<std::string> misuse_;
  Layer* activeLayer_ = nullptr;
  A_long nextId_ = 1;

  Project* previous_;
  static Project* active_;
};

}  // namespace tsyhost
