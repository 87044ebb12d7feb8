/*
 * Models a project in memory: items, compositions, layers, effects, masks and stream nodes, each
 * owned through unique_ptr so its address never changes. The suites hand those addresses out as
 * opaque handles, along with the addresses of reference and value records. Every lookup checks
 * that an address is one the project holds and records a misuse when it is not. enter counts calls
 * by function name and can fail the nth one. ledgerReport lists whatever references, values and
 * checkouts are still outstanding. Creating a project makes it active and destroying it restores
 * the one before, so projects must be destroyed in reverse order of creation.
 */
#include "Project.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

namespace tsyhost {

Project* Project::active_ = nullptr;

namespace {

// The number of bytes comes from the lead byte (below 0x80: 1, below 0xE0: 2, below 0xF0: 3, else
// 4), and 0x7F >> n keeps the lead byte's payload bits. For "é" (C3 A9): 0x03, then (0x03 << 6) |
// 0x29 = 0xE9. Above 0xFFFF a surrogate pair is produced: U+1F600 gives D83D DE00.
std::u16string utf16(const std::string& s) {
  std::u16string r;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t v = n == 1 ? b : (b & (0x7F >> n));
    for (int k = 1; k < n && i + k < s.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    if (v >= 0x10000) {
      r.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
      r.push_back(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
    } else {
      r.push_back(static_cast<char16_t>(v));
    }
  }
  return r;
}

// A linear search for an owned pointer by address.
template <class Deque, class T>
bool holds(const Deque& d, const T* p) {
  for (auto& u : d)
    if (u.get() == p) return true;
  return false;
}

// For records stored by value, where the handle is the record's address; this needs the records to
// stay put while the container grows.
template <class Deque, class T>
T* refIn(Deque& d, T* p) {
  for (auto& r : d)
    if (&r == p) return &r;
  return nullptr;
}

}  // namespace

// Projects form a stack through previous_.
Project::Project() : previous_(active_) { active_ = this; }

Project::~Project() { active_ = previous_; }

// ---- building

StreamNode& Project::newNode(const std::string& matchName, const std::u16string& name, AEGP_StreamType type,
                             StreamNode* parent) {
  // A child takes its parent's layer and effect and is appended to the parent's children, so order
  // among siblings is order of creation.
  nodes_.push_back(std::make_unique<StreamNode>());
  StreamNode& n = *nodes_.back();
  n.matchName = matchName;
  n.name = name;
  n.type = type;
  n.parent = parent;
  if (parent) {
    parent->children.push_back(&n);
    n.layer = parent->layer;
    n.effect = parent->effect;
  }
  return n;
}

void Project::addFollowers(StreamNode& n, int dims) {
  static const char* const axis[] = {"X", "Y", "Z"};
  for (int d = 0; d < dims; ++d) {
    // Position gives "ADBE Position_X" and "Position X", and so on. Followers have no parent; they
    // point back through leader and copy that axis's value at creation only.
    StreamNode& f = newNode(n.matchName + "_" + axis[d], n.name + utf16(std::string(" ") + axis[d]),
                            AEGP_StreamType_OneD, nullptr);
    f.layer = n.layer;
    f.leader = &n;
    f.dimension = static_cast<A_short>(d);
    f.value.num[0] = n.value.num[d];
    n.followers.push_back(&f);
  }
}

Item& Project::addFootage(const std::string& utf8Name, A_long width, A_long height, A_Ratio pixelAspect) {
  items_.push_back(std::make_unique<Item>());
  Item& it = *items_.back();
  // One counter serves items, layers and masks, so no two of them share an id.
  it.id = nextId_++;
  it.name = utf16(utf8Name);
  it.width = width;
  it.height = height;
  it.pixelAspect = pixelAspect;
  return it;
}

Comp& Project::addComp(const std::string& utf8Name, A_long width, A_long height, A_Ratio pixelAspect) {
  Item& it = addFootage(utf8Name, width, height, pixelAspect);
  it.type = AEGP_ItemType_COMP;
  comps_.push_back(std::make_unique<Comp>());
  Comp& c = *comps_.back();
  c.item = &it;
  it.comp = &c;
  // The distance at which the default 50 mm camera shows the composition's width whole.
  c.cameraDistance = width / (2.0 * std::tan(39.5978 * 3.141592653589793 / 360.0));
  return c;
}

Layer& Project::addLayer(Comp& comp, Item* source, const std::string& utf8Name, AEGP_ObjectType type) {
  layers_.push_back(std::make_unique<Layer>());
  Layer& l = *layers_.back();
  l.id = nextId_++;
  l.name = utf16(utf8Name);
  l.source = source;
  l.comp = &comp;
  l.objectType = type;
  comp.layers.push_back(&l);
  StreamNode& root = newNode("ADBE Layer", l.name, AEGP_StreamType_NO_DATA, nullptr);
  root.grouping = AEGP_StreamGroupingType_NAMED_GROUP;
  root.layer = &l;
  l.root = &root;
  // Created before the effect parade so that the marker is the root's first child.
  layerStream(l, AEGP_LayerStream_MARKER);
  StreamNode& parade = newNode("ADBE Effect Parade", u"Effects", AEGP_StreamType_NO_DATA, &root);
  parade.grouping = AEGP_StreamGroupingType_INDEXED_GROUP;
  l.effectParade = &parade;
  return l;
}

StreamNode* Project::layerStream(Layer& l, AEGP_LayerStream which) {
  // Streams are made when first asked for and cached; a refused stream is not cached, so it is
  // checked again on the next call.
  auto it = l.streams.find(which);
  if (it != l.streams.end()) return it->second;
  struct Default {
    const char* matchName;
    const char16_t* name;
    AEGP_StreamType type;
    double v0, v1, v2, v3;
  };
  // Indexed by AEGP_LayerStream, so the rows must keep the enum's order; v0 to v3 fill value.num.
  static const Default defaults[AEGP_LayerStream_NUMTYPES] = {
      {"ADBE Anchor Point", u"Anchor Point", AEGP_StreamType_ThreeD_SPATIAL, 0, 0, 0, 0},
      {"ADBE Position", u"Position", AEGP_StreamType_ThreeD_SPATIAL, 0, 0, 0, 0},
      {"ADBE Scale", u"Scale", AEGP_StreamType_ThreeD, 100, 100, 100, 0},
      {"ADBE Rotate Z", u"Rotation", AEGP_StreamType_OneD, 0, 0, 0, 0},
      {"ADBE Opacity", u"Opacity", AEGP_StreamType_OneD, 100, 0, 0, 0},
      {"ADBE Audio Levels", u"Audio Levels", AEGP_StreamType_TwoD, 0, 0, 0, 0},
      {"ADBE Marker", u"Marker", AEGP_StreamType_MARKER, 0, 0, 0, 0},
      {"ADBE Time Remapping", u"Time Remap", AEGP_StreamType_OneD, 0, 0, 0, 0},
      {"ADBE Rotate X", u"X Rotation", AEGP_StreamType_OneD, 0, 0, 0, 0},
      {"ADBE Rotate Y", u"Y Rotation", AEGP_StreamType_OneD, 0, 0, 0, 0},
      {"ADBE Orientation", u"Orientation", AEGP_StreamType_ThreeD, 0, 0, 0, 0},
      {"ADBE Camera Zoom", u"Zoom", AEGP_StreamType_OneD, 2666.67, 0, 0, 0},
      {"ADBE Camera Depth of Field", u"Depth of Field", AEGP_StreamType_OneD, 0, 0, 0, 0},
      {"ADBE Camera Focus Distance", u"Focus Distance", AEGP_StreamType_OneD, 2666.67, 0, 0, 0},
      {"ADBE Camera Aperture", u"Aperture", AEGP_StreamType_OneD, 25.3, 0, 0, 0},
      {"ADBE Camera Blur Level", u"Blur Level", AEGP_StreamType_OneD, 100, 0, 0, 0},
      {"ADBE Light Intensity", u"Intensity", AEGP_StreamType_OneD, 100, 0, 0, 0},
      {"ADBE Light Color", u"Color", AEGP_StreamType_COLOR, 1, 1, 1, 1},
      {"ADBE Light Cone Angle", u"Cone Angle", AEGP_StreamType_OneD, 90, 0, 0, 0},
      {"ADBE Light Cone Feather 2", u"Cone Feather", AEGP_StreamType_OneD, 50, 0, 0, 0},
      {"ADBE Light Shadow Darkness", u"Shadow Darkness", AEGP_StreamType_OneD, 100, 0, 0, 0},
      {"ADBE Light Shadow Diffusion", u"Shadow Diffusion", AEGP_StreamType_OneD, 0, 0, 0, 0},
      {"ADBE Accepts Shadows", u"Accepts Shadows", AEGP_StreamType_OneD, 1, 0, 0, 0},
      {"ADBE Accepts Lights", u"Accepts Lights", AEGP_StreamType_OneD, 1, 0, 0, 0},
      {"ADBE Ambient Coefficient", u"Ambient", AEGP_StreamType_OneD, 100, 0, 0, 0},
      {"ADBE Diffuse Coefficient", u"Diffuse", AEGP_StreamType_OneD, 50, 0, 0, 0},
      {"ADBE Specular Coefficient", u"Specular Intensity", AEGP_StreamType_OneD, 50, 0, 0, 0},
      {"ADBE Shininess Coefficient", u"Specular Shininess", AEGP_StreamType_OneD, 5, 0, 0, 0},
      {"ADBE Casts Shadows", u"Casts Shadows", AEGP_StreamType_OneD, 0, 0, 0, 0},
      {"ADBE Light Transmission", u"Light Transmission", AEGP_StreamType_OneD, 0, 0, 0, 0},
      {"ADBE Metal Coefficient", u"Metal", AEGP_StreamType_OneD, 100, 0, 0, 0},
      {"ADBE Text Document", u"Source Text", AEGP_StreamType_TEXT_DOCUMENT, 0, 0, 0, 0},
  };
  if (which < 0 || which >= AEGP_LayerStream_NUMTYPES) return nullptr;
  const bool camera = which >= AEGP_LayerStream_ZOOM && which <= AEGP_LayerStream_BLUR_LEVEL;
  const bool light = which >= AEGP_LayerStream_INTENSITY && which <= AEGP_LayerStream_SHADOW_DIFFUSION;
  // Camera, light and source-text streams exist only on layers of the matching type; every other
  // stream exists on any layer.
  if (camera && l.objectType != AEGP_ObjectType_CAMERA) return nullptr;
  if (light && l.objectType != AEGP_ObjectType_LIGHT) return nullptr;
  if (which == AEGP_LayerStream_SOURCE_TEXT && l.objectType != AEGP_ObjectType_TEXT) return nullptr;
  const Default& d = defaults[which];
  StreamNode& n = newNode(d.matchName, d.name, d.type, nullptr);
  n.layer = &l;
  n.value.num[0] = d.v0;
  n.value.num[1] = d.v1;
  n.value.num[2] = d.v2;
  n.value.num[3] = d.v3;
  // Only the marker hangs under the layer's root group; the other layer streams have no parent.
  if (which == AEGP_LayerStream_MARKER) {
    n.parent = l.root;
    l.root->children.push_back(&n);
  }
  if (which == AEGP_LayerStream_POSITION) addFollowers(n, 3);
  l.streams[which] = &n;
  return &n;
}

InstalledEffect& Project::installEffect(const std::string& name, const std::string& matchName,
                                        const std::vector<PF_ParamDef>& params) {
  installed_.push_back(std::make_unique<InstalledEffect>());
  InstalledEffect& ie = *installed_.back();
  // The key is the 1-based position in installed_: the first effect installed gets 1.
  ie.key = static_cast<AEGP_InstalledEffectKey>(installed_.size());
  ie.name = name;
  ie.matchName = matchName;
  ie.params = params;
  // An empty list still gets an input-layer slot, so index 0 always exists.
  if (ie.params.empty()) {
    PF_ParamDef input;
    std::memset(&input, 0, sizeof input);
    input.param_type = PF_Param_LAYER;
    ie.params.push_back(input);
  }
  return ie;
}

namespace {

// Checkbox and popup values are stored as single numbers like sliders; types not listed have no
// data.
AEGP_StreamType streamTypeOf(PF_ParamType t) {
  switch (t) {
    case PF_Param_LAYER: return AEGP_StreamType_LAYER_ID;
    case PF_Param_SLIDER:
    case PF_Param_FIX_SLIDER:
    case PF_Param_FLOAT_SLIDER:
    case PF_Param_ANGLE:
    case PF_Param_CHECKBOX:
    case PF_Param_POPUP: return AEGP_StreamType_OneD;
    case PF_Param_COLOR: return AEGP_StreamType_COLOR;
    case PF_Param_POINT: return AEGP_StreamType_TwoD_SPATIAL;
    case PF_Param_POINT_3D: return AEGP_StreamType_ThreeD_SPATIAL;
    case PF_Param_PATH: return AEGP_StreamType_MASK_ID;
    default: return AEGP_StreamType_NO_DATA;
  }
}

// A parameter's default as a stream value.
void defaultValue(const PF_ParamDef& d, Value& v) {
  switch (d.param_type) {
    case PF_Param_LAYER: v.num[0] = 0; break;
    case PF_Param_SLIDER: v.num[0] = d.u.sd.dephault; break;
    // Fixed-point defaults are divided by 65536: 0x18000 becomes 1.5.
    case PF_Param_FIX_SLIDER: v.num[0] = d.u.fd.dephault / 65536.0; break;
    case PF_Param_FLOAT_SLIDER: v.num[0] = d.u.fs_d.dephault; break;
    case PF_Param_ANGLE: v.num[0] = d.u.ad.dephault / 65536.0; break;
    case PF_Param_CHECKBOX: v.num[0] = d.u.bd.dephault ? 1 : 0; break;
    case PF_Param_POPUP: v.num[0] = d.u.pd.dephault; break;
    case PF_Param_COLOR:
      // Colour is stored alpha first, each channel divided by 255, so 255 becomes 1.0. Types not
      // listed leave v as it was.
      v.num[0] = d.u.cd.dephault.alpha / 255.0;
      v.num[1] = d.u.cd.dephault.red / 255.0;
      v.num[2] = d.u.cd.dephault.green / 255.0;
      v.num[3] = d.u.cd.dephault.blue / 255.0;
      break;
    case PF_Param_POINT:
      v.num[0] = d.u.td.x_dephault / 65536.0;
      v.num[1] = d.u.td.y_dephault / 65536.0;
      break;
    default: break;
  }
}

// The nearest whole number within [lo, hi]: a value beyond an end gives that end, NaN gives 0. Values reach the
// host's int fields only through here or idOf, as a double outside an int's range has no conversion.
double nearestWithin(double v, double lo, double hi) {
  if (std::isnan(v)) return 0;
  // std::round rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
  return std::min(hi, std::max(lo, std::round(v)));
}
A_long nearestLong(double v) {
  return static_cast<A_long>(nearestWithin(v, std::numeric_limits<A_long>::min(), std::numeric_limits<A_long>::max()));
}
// 1.5 gives 98304.
A_long fixed(double v) { return nearestLong(v * 65536.0); }
// A layer or mask id is named exactly or not at all: anything but a whole number within an id's range names none
// (0).
A_long idOf(double v) {
  // 3.0 gives 3, while 3.5, NaN and infinity give 0, because NaN fails the equality and infinity
  // fails the range check.
  return v == std::trunc(v) && std::fabs(v) <= std::numeric_limits<A_long>::max() ? static_cast<A_long>(v) : 0;
}
// Clamped to [0, 1], then scaled, so 0.5 gives lround(127.5) = 128.
A_u_char byte(double v) { return static_cast<A_u_char>(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0)); }

}  // namespace

Effect& Project::applyEffect(Layer& l, InstalledEffect& ie) {
  effects_.push_back(std::make_unique<Effect>());
  Effect& e = *effects_.back();
  e.installed = &ie;
  e.layer = &l;
  l.effects.push_back(&e);
  StreamNode& g = newNode(ie.matchName, utf16(ie.name), AEGP_StreamType_NO_DATA, l.effectParade);
  g.grouping = AEGP_StreamGroupingType_NAMED_GROUP;
  g.effect = &e;
  g.renamable = true;
  e.group = &g;
  // Index 0, the effect's input layer, has a stream of its own outside the effect's group, so a test can see
  // that the effect leaves it alone.
  for (size_t i = 0; i < ie.params.size(); ++i) {
    const PF_ParamDef& d = ie.params[i];
    char match[64];
    // Slot 3 of an effect is named "<match name>-0003".
    std::snprintf(match, sizeof match, "%s-%04d", ie.matchName.c_str(), static_cast<int>(i));
    // d.name is a fixed array; strnlen stops at its end, so a full array without a NUL still reads
    // correctly.
    StreamNode& p = newNode(match, utf16(std::string(d.name, strnlen(d.name, sizeof d.name))),
                            streamTypeOf(d.param_type), i ? &g : nullptr);
    p.renamable = true;
    defaultValue(d, p.value);
    e.params.push_back(&p);
  }
  return e;
}

Mask& Project::addMask(Layer& l) {
  masks_.push_back(std::make_unique<Mask>());
  Mask& m = *masks_.back();
  m.id = nextId_++;
  m.layer = &l;
  StreamNode& n = newNode("ADBE Mask Shape", u"Mask Path", AEGP_StreamType_MASK, nullptr);
  n.layer = &l;
  m.outline = &n;
  l.masks.push_back(&m);
  return m;
}

void Project::addMarker(Layer& l, double seconds, const std::u16string& comment) {
  Value v;
  v.marker.strings[AEGP_MarkerString_COMMENT] = comment;
  StreamNode& n = *layerStream(l, AEGP_LayerStream_MARKER);
  // insertKey returns the existing key at the same time, so a second marker at the same time
  // replaces the first marker's value.
  n.keys[insertKey(n, seconds, v)].value = v;
}

// ---- checks

void Project::failCall(const std::string& function, A_Err code, int nth) { failures_[function] = {nth, code}; }

int Project::calls(const std::string& function) const {
  auto it = calls_.find(function);
  return it == calls_.end() ? 0 : it->second;
}

int Project::totalCalls() const {
  int n = 0;
  for (auto& kv : calls_) n += kv.second;
  return n;
}

// The call is counted even when it fails. failCall(f, code, 2) lets the first call through (2 → 1)
// and fails the second (1 → 0); later calls pass because the countdown is spent. An nth of 0 or
// less never fails.
A_Err Project::enter(const char* function) {
  ++calls_[function];
  auto it = failures_.find(function);
  if (it == failures_.end() || it->second.countdown <= 0) return A_Err_NONE;
  if (--it->second.countdown == 0) return it->second.code;
  return A_Err_NONE;
}

void Project::misuse(const std::string& what) { misuse_.push_back(what); }

int Project::liveStreamRefs() const {
  int n = 0;
  for (auto& r : streamRefs_) n += r.live;
  return n;
}

int Project::liveEffectRefs() const {
  int n = 0;
  for (auto& r : effectRefs_) n += r.live;
  return n;
}

int Project::liveValues() const {
  int n = 0;
  for (auto& r : streamRefs_) n += r.values;
  return n;
}

// A ledger is named only when its count is nonzero. Each entry ends in "; ", and the result is
// empty when everything is balanced.
std::string Project::ledgerReport() const {
  std::ostringstream os;
  auto count = [&os](const char* what, long n) {
    if (n) os << n << " " << what << "; ";
  };
  count("effect reference(s) not disposed", liveEffectRefs());
  count("stream reference(s) not disposed", liveStreamRefs());
  count("stream value(s) not disposed", liveValues());
  long masks = 0, outlines = 0, batches = 0;
  for (auto& r : maskRefs_) masks += r.live;
  for (auto& r : outlines_) outlines += r.live;
  for (auto& r : batches_) batches += r.live;
  count("mask reference(s) not disposed", masks);
  count("text outline(s) not disposed", outlines);
  count("keyframe batch(es) not ended", batches);
  count("marker(s) not disposed", static_cast<long>(markers_.size()));
  count("text document(s) not disposed", static_cast<long>(documents_.size()));
  count("mask outline(s) not disposed", static_cast<long>(outlineVals_.size()));
  count("parameter(s) checked out and not checked in", static_cast<long>(checkouts_.size()));
  count("keyframe(s) checked out and not checked in", static_cast<long>(keyCheckouts_.size()));
  long paths = 0, preps = 0;
  for (auto& r : pathsOut_) paths += r.live;
  for (auto& r : segmentPreps_) preps += r.live;
  count("path(s) checked out and not checked in", paths);
  count("segment preparation(s) not cleaned up", preps);
  for (auto& m : misuse_) os << "misuse: " << m << "; ";
  return os.str();
}

// ---- lookups

bool Project::isLive(const Effect* e) const { return holds(effects_, e); }

Item* Project::item(AEGP_ItemH h) {
  Item* p = reinterpret_cast<Item*>(h);
  // A null handle returns null without a misuse; a non-null handle the project does not hold
  // records one.
  if (!p) return nullptr;
  if (holds(items_, p)) return p;
  misuse("unknown item handle");
  return nullptr;
}

Comp* Project::comp(AEGP_CompH h) {
  Comp* p = reinterpret_cast<Comp*>(h);
  if (!p) return nullptr;
  if (holds(comps_, p)) return p;
  misuse("unknown composition handle");
  return nullptr;
}

Layer* Project::layer(AEGP_LayerH h) {
  Layer* p = reinterpret_cast<Layer*>(h);
  if (!p) return nullptr;
  if (holds(layers_, p)) return p;
  misuse("unknown layer handle");
  return nullptr;
}

Effect* Project::effectOf(PF_ProgPtr ref) {
  Effect* p = static_cast<Effect*>(ref);
  if (!p) return nullptr;
  if (holds(effects_, p)) return p;
  misuse("unknown effect reference in the call data");
  return nullptr;
}

Project::EffectRef* Project::effectRef(AEGP_EffectRefH h) {
  EffectRef* r = reinterpret_cast<EffectRef*>(h);
  if (!r) return nullptr;
  if (!refIn(effectRefs_, r)) {
    misuse("unknown effect reference");
    return nullptr;
  }
  if (!r->live) {
    misuse("effect reference used after disposal");
    return nullptr;
  }
  return r;
}

// allowDead lets disposeValue reach a reference that is already disposed, so a value may be
// disposed after its stream reference.
Project::StreamRef* Project::streamRef(AEGP_StreamRefH h, bool allowDead) {
  StreamRef* r = reinterpret_cast<StreamRef*>(h);
  if (!r) return nullptr;
  if (!refIn(streamRefs_, r)) {
    misuse("unknown stream reference");
    return nullptr;
  }
  if (!r->live && !allowDead) {
    misuse("stream reference used after disposal");
    return nullptr;
  }
  return r;
}

Project::MaskRef* Project::maskRef(AEGP_MaskRefH h) {
  MaskRef* r = reinterpret_cast<MaskRef*>(h);
  if (!r) return nullptr;
  if (!refIn(maskRefs_, r) || !r->live) {
    misuse("unknown or disposed mask reference");
    return nullptr;
  }
  return r;
}

Project::Outlines* Project::outlines(AEGP_TextOutlinesH h) {
  Outlines* r = reinterpret_cast<Outlines*>(h);
  if (!r) return nullptr;
  if (!refIn(outlines_, r) || !r->live) {
    misuse("unknown or disposed text outlines");
    return nullptr;
  }
  return r;
}

Project::Batch* Project::batch(AEGP_AddKeyframesInfoH h) {
  Batch* r = reinterpret_cast<Batch*>(h);
  if (!r) return nullptr;
  if (!refIn(batches_, r) || !r->live) {
    misuse("unknown or ended keyframe batch");
    return nullptr;
  }
  return r;
}

MarkerData* Project::marker(AEGP_MarkerValP h) {
  if (!h) return nullptr;
  auto it = markers_.find(h);
  // Markers are keyed by address and erased on disposal, so a disposed marker's handle then counts
  // as a misuse.
  if (it != markers_.end()) return it->second.get();
  misuse("unknown or disposed marker");
  return nullptr;
}

std::u16string* Project::textDocument(AEGP_TextDocumentH h) {
  if (!h) return nullptr;
  auto it = documents_.find(h);
  if (it != documents_.end()) return it->second.get();
  misuse("unknown or disposed text document");
  return nullptr;
}

OutlineData* Project::outline(AEGP_MaskOutlineValH h) {
  if (!h) return nullptr;
  auto it = outlineVals_.find(h);
  if (it != outlineVals_.end()) return it->second.get();
  misuse("unknown or disposed mask outline");
  return nullptr;
}

// ---- references

AEGP_EffectRefH Project::newEffectRef(Effect& e) {
  // Disposed records stay in the container with live false, so a later use is reported as use
  // after disposal, not as an unknown handle.
  effectRefs_.push_back(EffectRef{&e, true});
  return reinterpret_cast<AEGP_EffectRefH>(&effectRefs_.back());
}

AEGP_StreamRefH Project::newStreamRef(StreamNode& n) {
  streamRefs_.push_back(StreamRef{&n, true, 0});
  return reinterpret_cast<AEGP_StreamRefH>(&streamRefs_.back());
}

AEGP_MaskRefH Project::newMaskRef(Mask& m) {
  maskRefs_.push_back(MaskRef{&m, true});
  return reinterpret_cast<AEGP_MaskRefH>(&maskRefs_.back());
}

AEGP_TextOutlinesH Project::newOutlines(A_long count) {
  outlines_.push_back(Outlines{count, true});
  return reinterpret_cast<AEGP_TextOutlinesH>(&outlines_.back());
}

AEGP_AddKeyframesInfoH Project::newBatch(StreamRef& ref) {
  batches_.push_back(Batch{&ref, {}, true});
  return reinterpret_cast<AEGP_AddKeyframesInfoH>(&batches_.back());
}

void Project::endBatch(Batch& b, bool add) {
  // Keys are written only when add is set and the stream reference is still live; the batch ends
  // either way. A key at an existing time overwrites that key's value.
  if (add && b.ref->live)
    for (auto& k : b.keys) {
      StreamNode& n = *b.ref->node;
      n.keys[insertKey(n, k.first, k.second)].value = k.second;
    }
  b.keys.clear();
  b.live = false;
}

AEGP_MarkerValP Project::newMarker(const MarkerData& m) {
  auto p = std::make_unique<MarkerData>(m);
  void* key = p.get();
  markers_[key] = std::move(p);
  return static_cast<AEGP_MarkerValP>(key);
}

void Project::disposeMarker(AEGP_MarkerValP m) {
  if (marker(m)) markers_.erase(m);
}

// ---- values

A_Err Project::newValue(StreamRef& ref, const Value& v, AEGP_StreamValue2* out) {
  // Zeroed first so that the fields a type does not use read as 0.
  std::memset(out, 0, sizeof *out);
  switch (ref.node->type) {
    case AEGP_StreamType_MARKER: out->val.markerP = newMarker(v.marker); break;
    case AEGP_StreamType_TEXT_DOCUMENT: {
      auto p = std::make_unique<std::u16string>(v.text);
      out->val.text_documentH = reinterpret_cast<AEGP_TextDocumentH>(p.get());
      documents_[p.get()] = std::move(p);
      break;
    }
    case AEGP_StreamType_MASK: {
      auto p = std::make_unique<OutlineData>(v.outline);
      out->val.mask = reinterpret_cast<AEGP_MaskOutlineValH>(p.get());
      outlineVals_[p.get()] = std::move(p);
      break;
    }
    case AEGP_StreamType_NO_DATA:
    // These types fail before the count is raised and before streamH is set.
    case AEGP_StreamType_ARB: return A_Err_PARAMETER;
    default: numbersOut(ref.node->type, v, &out->val);
  }
  out->streamH = reinterpret_cast<AEGP_StreamRefH>(&ref);
  // Counts the values handed out per reference; disposeValue takes them back through streamH.
  ++ref.values;
  return A_Err_NONE;
}

void Project::numbersOut(AEGP_StreamType type, const Value& v, AEGP_StreamVal2* out) {
  switch (type) {
    case AEGP_StreamType_OneD: out->one_d = v.num[0]; break;
    case AEGP_StreamType_TwoD:
    case AEGP_StreamType_TwoD_SPATIAL: out->two_d = AEGP_TwoDVal{v.num[0], v.num[1]}; break;
    case AEGP_StreamType_ThreeD:
    case AEGP_StreamType_ThreeD_SPATIAL: out->three_d = AEGP_ThreeDVal{v.num[0], v.num[1], v.num[2]}; break;
    case AEGP_StreamType_COLOR: out->color = AEGP_ColorVal{v.num[0], v.num[1], v.num[2], v.num[3]}; break;
    case AEGP_StreamType_LAYER_ID: out->layer_id = idOf(v.num[0]); break;
    case AEGP_StreamType_MASK_ID: out->mask_id = idOf(v.num[0]); break;
    default: break;
  }
}

A_Err Project::disposeValue(AEGP_StreamValue2* v) {
  if (!v || !v->streamH) return A_Err_PARAMETER;
  StreamRef* r = streamRef(v->streamH, true);
  if (!r) return A_Err_PARAMETER;
  // A dispose that has no matching handed-out value is a misuse and does not go below 0.
  if (r->values <= 0) {
    misuse("dispose of a stream value that was not handed out");
    return A_Err_PARAMETER;
  }
  --r->values;
  switch (r->node->type) {
    case AEGP_StreamType_MARKER: disposeMarker(v->val.markerP); break;
    case AEGP_StreamType_TEXT_DOCUMENT:
      if (textDocument(v->val.text_documentH)) documents_.erase(v->val.text_documentH);
      break;
    case AEGP_StreamType_MASK:
      if (outline(v->val.mask)) outlineVals_.erase(v->val.mask);
      break;
    default: break;
  }
  return A_Err_NONE;
}

// Returns false for a marker, text document or outline handle the project does not hold, and for
// types that have no value.
bool Project::readValue(AEGP_StreamType type, const AEGP_StreamVal2& in, Value* out) {
  switch (type) {
    case AEGP_StreamType_OneD: out->num[0] = in.one_d; return true;
    case AEGP_StreamType_TwoD:
    case AEGP_StreamType_TwoD_SPATIAL:
      out->num[0] = in.two_d.x;
      out->num[1] = in.two_d.y;
      return true;
    case AEGP_StreamType_ThreeD:
    case AEGP_StreamType_ThreeD_SPATIAL:
      out->num[0] = in.three_d.x;
      out->num[1] = in.three_d.y;
      out->num[2] = in.three_d.z;
      return true;
    case AEGP_StreamType_COLOR:
      out->num[0] = in.color.alphaF;
      out->num[1] = in.color.redF;
      out->num[2] = in.color.greenF;
      out->num[3] = in.color.blueF;
      return true;
    case AEGP_StreamType_LAYER_ID: out->num[0] = in.layer_id; return true;
    case AEGP_StreamType_MASK_ID: out->num[0] = in.mask_id; return true;
    case AEGP_StreamType_MARKER:
      if (MarkerData* m = marker(in.markerP)) {
        out->marker = *m;
        return true;
      }
      return false;
    case AEGP_StreamType_TEXT_DOCUMENT:
      if (std::u16string* t = textDocument(in.text_documentH)) {
        out->text = *t;
        return true;
      }
      return false;
    case AEGP_StreamType_MASK:
      if (OutlineData* o = outline(in.mask)) {
        out->outline = *o;
        return true;
      }
      return false;
    default: return false;
  }
}

// The post-expression value wins unless the pre-expression value is asked for. Otherwise a stream
// with no keys gives its static value, and one with keys holds the last key at or before t,
// without interpolation. With keys at 1 and 3, t = 2 gives the key at 1, and t = 0 also gives the
// key at 1.
const Value& Project::valueAt(const StreamNode& n, double t, bool preExpression) {
  if (!preExpression && n.expressionEnabled && n.hasPostExpression) return n.postExpression;
  if (n.keys.empty()) return n.value;
  const Keyframe* k = &n.keys.front();
  for (auto& key : n.keys)
    if (key.time <= t) k = &key;
  return k->value;
}

A_Time Project::toTime(double s, A_u_long scale) {
  // A scale of 0 is treated as 1. 1.5 s at a scale of 30 gives {45, 30}.
  if (!scale) scale = 1;
  return A_Time{nearestLong(s * scale), scale};
}

double Project::layerSeconds(const Layer* l, AEGP_LTimeMode mode, const A_Time& t) {
  const double s = seconds(t);
  // In comp-time mode the layer's start is subtracted: a start of 2 and a comp time of 5 give 3.
  return (mode == AEGP_LTimeMode_CompTime && l) ? s - l->start : s;
}

A_Time Project::fromLayerSeconds(const Layer* l, AEGP_LTimeMode mode, double s, A_u_long scale) {
  return toTime((mode == AEGP_LTimeMode_CompTime && l) ? s + l->start : s, scale);
}

A_long Project::insertKey(StreamNode& n, double t, const Value& v) {
  size_t i = 0;
  while (i < n.keys.size() && n.keys[i].time < t) ++i;
  // Keys stay sorted by time. An existing key at exactly t is returned unchanged, and callers
  // assign the value themselves.
  if (i < n.keys.size() && n.keys[i].time == t) return static_cast<A_long>(i);
  Keyframe k;
  k.time = t;
  k.value = v;
  n.keys.insert(n.keys.begin() + static_cast<long>(i), k);
  return static_cast<A_long>(i);
}

AEGP_MemHandle Project::utf16Handle(const std::u16string& s) {
  std::u16string z = s;
  z.push_back(0);
  // The size includes the terminator, so "ab" gives 6 bytes. The result is null when newMemHandle
  // is not set.
  return newMemHandle ? newMemHandle(z.data(), z.size() * sizeof(char16_t)) : nullptr;
}

AEGP_MemHandle Project::utf8Handle(const std::string& s) {
  return newMemHandle ? newMemHandle(s.c_str(), s.size() + 1) : nullptr;
}

// ---- parameter checkout

PF_Err Project::checkout(PF_ProgPtr ref, PF_ParamIndex index, A_long time, A_long, A_u_long scale, PF_ParamDef* def) {
  // enter runs first, so a planned failure returns before any check and the call is still counted.
  if (A_Err e = enter("checkout_param")) return e;
  Effect* e = effectOf(ref);
  if (!e || !def || index < 0 || index >= static_cast<PF_ParamIndex>(e->installed->params.size()))
    return PF_Err_BAD_CALLBACK_PARAM;
  // Seconds are time / scale; a scale of 0 reads as time 0. The step argument is not used.
  const double t = scale ? static_cast<double>(time) / scale : 0.0;
  // Slot 0 gets no value, so the input layer it reports is the effect's own layer.
  paramDef(*e, index, index > 0 ? &valueAt(*e->params[index], t, false) : nullptr, def);
  checkouts_.insert({e, index});
  return PF_Err_NONE;
}

void Project::paramDef(Effect& e, PF_ParamIndex index, const Value* v, PF_ParamDef* def) {
  *def = e.installed->params[index];
  // The index goes into uu.id so that checkin can find this checkout.
  def->uu.id = index;
  Layer* chosen = e.layer;
  if (v) {
    const double x = v->num[0];
    switch (def->param_type) {
      case PF_Param_SLIDER: def->u.sd.value = nearestLong(x); break;
      case PF_Param_FIX_SLIDER: def->u.fd.value = fixed(x); break;
      case PF_Param_FLOAT_SLIDER: def->u.fs_d.value = x; break;
      case PF_Param_ANGLE: def->u.ad.value = fixed(x); break;
      case PF_Param_CHECKBOX: def->u.bd.value = x != 0; break;
      case PF_Param_POPUP: def->u.pd.value = nearestLong(x); break;
      case PF_Param_COLOR:
        def->u.cd.value = PF_Pixel{byte(x), byte(v->num[1]), byte(v->num[2]), byte(v->num[3])};
        break;
      case PF_Param_POINT:
        def->u.td.x_value = fixed(x);
        def->u.td.y_value = fixed(v->num[1]);
        break;
      case PF_Param_PATH:
        def->u.path_d.path_id = static_cast<A_u_long>(nearestWithin(x, 0, std::numeric_limits<A_u_long>::max()));
        break;
      case PF_Param_LAYER: {
        chosen = nullptr;
        const A_long id = idOf(x);
        // Only layers in the effect's composition are searched; an id of 0, or an id with no
        // matching layer, chooses none.
        for (Layer* l : e.layer->comp->layers)
          if (id != 0 && l->id == id) chosen = l;
        break;
      }
      default: break;
    }
  }
  if (def->param_type == PF_Param_LAYER) {
    // The layer fields are zeroed, with a 1/1 pixel aspect, unless a source fills them in. Pixels
    // from layerPixels, when it is set, override the source's width and height.
    std::memset(&def->u.ld, 0, sizeof def->u.ld);
    def->u.ld.pix_aspect_ratio = PF_RationalScale{1, 1};
    if (chosen) {
      def->u.ld.reserved0 = chosen;
      if (chosen->source) {
        def->u.ld.width = chosen->source->width;
        def->u.ld.height = chosen->source->height;
        def->u.ld.pix_aspect_ratio = PF_RationalScale{chosen->source->pixelAspect.num, chosen->source->pixelAspect.den};
        if (const PF_EffectWorld* w = layerPixels ? layerPixels(chosen->source) : nullptr) {
          def->u.ld.data = w->data;
          def->u.ld.rowbytes = w->rowbytes;
          def->u.ld.width = w->width;
          def->u.ld.height = w->height;
        }
      }
    }
  }
}

PF_Err Project::checkin(PF_ProgPtr ref, PF_ParamDef* def) {
  if (A_Err e = enter("checkin_param")) return e;
  Effect* e = effectOf(ref);
  if (!e || !def) return PF_Err_BAD_CALLBACK_PARAM;
  // Looked up by uu.id, so the plug-in must hand back a definition whose uu.id is unchanged since
  // checkout.
  auto it = checkouts_.find({e, def->uu.id});
  if (it == checkouts_.end()) {
    misuse("check-in of a parameter that is not checked out");
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  checkouts_.erase(it);
  return PF_Err_NONE;
}

namespace {

// Free functions because the call data holds plain function pointers; they reach the project only
// through Project::active().
PF_Err checkoutParam(PF_ProgPtr ref, PF_ParamIndex index, A_long time, A_long step, A_u_long scale,
                     PF_ParamDef* def) {
  Project* p = Project::active();
  return p ? p->checkout(ref, index, time, step, scale, def) : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err checkinParam(PF_ProgPtr ref, PF_ParamDef* def) {
  Project* p = Project::active();
  return p ? p->checkin(ref, def) : PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace

void Project::installCallbacks(PF_InData& in) {
  in.inter.checkout_param = checkoutParam;
  in.inter.checkin_param = checkinParam;
}

}  // namespace tsyhost
