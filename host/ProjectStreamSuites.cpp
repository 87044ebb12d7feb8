// Streams, their values, keyframes and expressions, the stream tree, markers, text documents and mask outlines.
#include <cstring>

#include "AEGP_KeyframeSuite.h"
#include "AEGP_MarkerSuite.h"
#include "AEGP_MaskSuite.h"
#include "AEGP_StreamSuite.h"
#include "AEGP_TextSuites.h"
#include "ProjectSuites.h"
#include "SuiteRegistry.h"

namespace tsyhost {
namespace {

typedef Project::StreamRef StreamRef;

std::u16string fromUnits(const A_u_short* p, A_long n) {
  std::u16string s;
  for (A_long i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(p[i]));
  return s;
}

bool hasData(const StreamNode& n) { return n.type != AEGP_StreamType_NO_DATA; }

// ---- stream suite

A_Err GetNewLayerStream(AEGP_PluginID, AEGP_LayerH h, AEGP_LayerStream which, AEGP_StreamRefH* out) {
  // TSY_HOST_ENTER binds P to the active project and returns early: with A_Err_GENERIC when no
  // project is active, or with whatever non-zero error enter gives for this function name. Every
  // function here checks its handles after that, and writes to its outputs only when they pass.
  TSY_HOST_ENTER("AEGP_GetNewLayerStream");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  // layerStream may give null for a stream this layer does not have. That case is reported as
  // A_Err_PARAMETER, and out is left unwritten rather than set to a null handle.
  StreamNode* n = P->layerStream(*l, which);
  if (!n) return A_Err_PARAMETER;
  *out = P->newStreamRef(*n);
  return A_Err_NONE;
}

// The count is the size of the effect's params list, so valid indices for
// GetNewEffectStreamByIndex run from 0 to the count minus one.
A_Err GetEffectNumParamStreams(AEGP_EffectRefH h, A_long* out) {
  TSY_HOST_ENTER("AEGP_GetEffectNumParamStreams");
  Project::EffectRef* r = P->effectRef(h);
  if (!r || !out) return A_Err_PARAMETER;
  *out = static_cast<A_long>(r->effect->params.size());
  return A_Err_NONE;
}

A_Err GetNewEffectStreamByIndex(AEGP_PluginID, AEGP_EffectRefH h, PF_ParamIndex i, AEGP_StreamRefH* out) {
  TSY_HOST_ENTER("AEGP_GetNewEffectStreamByIndex");
  Project::EffectRef* r = P->effectRef(h);
  // Bounds are checked against the same params list that GetEffectNumParamStreams counts. With
  // three params, i of 3 or -1 is refused.
  if (!r || !out || i < 0 || i >= static_cast<PF_ParamIndex>(r->effect->params.size())) return A_Err_PARAMETER;
  *out = P->newStreamRef(*r->effect->params[i]);
  return A_Err_NONE;
}

A_Err GetNewMaskStream(AEGP_PluginID, AEGP_MaskRefH h, AEGP_MaskStream which, AEGP_StreamRefH* out) {
  TSY_HOST_ENTER("AEGP_GetNewMaskStream");
  Project::MaskRef* r = P->maskRef(h);
  // Only the outline stream of a mask is served. Any other AEGP_MaskStream value is a parameter
  // error, even with a valid mask.
  if (!r || !out || which != AEGP_MaskStream_OUTLINE) return A_Err_PARAMETER;
  *out = P->newStreamRef(*r->mask->outline);
  return A_Err_NONE;
}

A_Err DisposeStream(AEGP_StreamRefH h) {
  TSY_HOST_ENTER("AEGP_DisposeStream");
  StreamRef* r = P->streamRef(h);
  if (!r) return A_Err_PARAMETER;
  // Only the ref's live flag changes, and the node it points at is untouched. A keyframe batch
  // opened on this ref refuses further AddKeyframes calls once the flag is cleared.
  r->live = false;
  return A_Err_NONE;
}

// The A_Boolean argument is ignored. The name is always returned as UTF-16, and a null handle from
// utf16Handle is reported as A_Err_ALLOC.
A_Err GetStreamName(AEGP_PluginID, AEGP_StreamRefH h, A_Boolean, AEGP_MemHandle* out) {
  TSY_HOST_ENTER("AEGP_GetStreamName");
  StreamRef* r = P->streamRef(h);
  if (!r || !out) return A_Err_PARAMETER;
  *out = P->utf16Handle(r->node->name);
  return *out ? A_Err_NONE : A_Err_ALLOC;
}

A_Err GetStreamType(AEGP_StreamRefH h, AEGP_StreamType* out) {
  TSY_HOST_ENTER("AEGP_GetStreamType");
  StreamRef* r = P->streamRef(h);
  if (!r || !out) return A_Err_PARAMETER;
  *out = r->node->type;
  return A_Err_NONE;
}

A_Err GetNewStreamValue(AEGP_PluginID, AEGP_StreamRefH h, AEGP_LTimeMode mode, const A_Time* t, A_Boolean pre,
                        AEGP_StreamValue2* out) {
  TSY_HOST_ENTER("AEGP_GetNewStreamValue");
  StreamRef* r = P->streamRef(h);
  // Group and other no-data nodes have no value to sample, so they are refused before any time
  // conversion.
  if (!r || !t || !out || !hasData(*r->node)) return A_Err_PARAMETER;
  // The A_Time is turned into seconds through the node's layer and the time mode. valueAt then
  // samples the node at that point, and pre is passed on as a bool. newValue wraps the result into
  // out, which the caller gives back through DisposeStreamValue.
  const double s = Project::layerSeconds(r->node->layer, mode, *t);
  return P->newValue(*r, Project::valueAt(*r->node, s, pre != 0), out);
}

A_Err DisposeStreamValue(AEGP_StreamValue2* v) {
  TSY_HOST_ENTER("AEGP_DisposeStreamValue");
  return P->disposeValue(v);
}

A_Err SetStreamValue(AEGP_PluginID, AEGP_StreamRefH h, AEGP_StreamValue2* v) {
  TSY_HOST_ENTER("AEGP_SetStreamValue");
  StreamRef* r = P->streamRef(h);
  if (!r || !v || !hasData(*r->node)) return A_Err_PARAMETER;
  // readValue writes into a copy seeded with the current value. The node is assigned only after
  // readValue succeeds, so rejected input leaves the stream exactly as it was.
  Value nv = r->node->value;
  if (!P->readValue(r->node->type, v->val, &nv)) return A_Err_PARAMETER;
  r->node->value = nv;
  return A_Err_NONE;
}

A_Err GetLayerStreamValue(AEGP_LayerH h, AEGP_LayerStream which, AEGP_LTimeMode mode, const A_Time* t, A_Boolean pre,
                          AEGP_StreamVal2* out, AEGP_StreamType* type0) {
  TSY_HOST_ENTER("AEGP_GetLayerStreamValue");
  Layer* l = P->layer(h);
  if (!l || !t || !out) return A_Err_PARAMETER;
  StreamNode* n = P->layerStream(*l, which);
  // Values that hold handles are only given out as stream values that the plug-in disposes of.
  if (!n || n->type == AEGP_StreamType_MARKER || n->type == AEGP_StreamType_TEXT_DOCUMENT ||
      n->type == AEGP_StreamType_MASK)
    return A_Err_PARAMETER;
  // out is zeroed first, so any field numbersOut does not write comes back as zero. type0 is
  // optional and filled only after the value.
  std::memset(out, 0, sizeof *out);
  Project::numbersOut(n->type, Project::valueAt(*n, Project::layerSeconds(l, mode, *t), pre != 0), out);
  if (type0) *type0 = n->type;
  return A_Err_NONE;
}

A_Err GetExpressionState(AEGP_PluginID, AEGP_StreamRefH h, A_Boolean* out) {
  TSY_HOST_ENTER("AEGP_GetExpressionState");
  StreamRef* r = P->streamRef(h);
  if (!r || !out || !hasData(*r->node)) return A_Err_PARAMETER;
  *out = r->node->expressionEnabled;
  return A_Err_NONE;
}

A_Err SetExpressionState(AEGP_PluginID, AEGP_StreamRefH h, A_Boolean on) {
  TSY_HOST_ENTER("AEGP_SetExpressionState");
  StreamRef* r = P->streamRef(h);
  if (!r || !hasData(*r->node)) return A_Err_PARAMETER;
  // Any non-zero A_Boolean counts as on.
  r->node->expressionEnabled = on != 0;
  return A_Err_NONE;
}

A_Err GetExpression(AEGP_PluginID, AEGP_StreamRefH h, AEGP_MemHandle* out) {
  TSY_HOST_ENTER("AEGP_GetExpression");
  StreamRef* r = P->streamRef(h);
  if (!r || !out || !hasData(*r->node)) return A_Err_PARAMETER;
  *out = P->utf8Handle(r->node->expression);
  return *out ? A_Err_NONE : A_Err_ALLOC;
}

A_Err SetExpression(AEGP_PluginID, AEGP_StreamRefH h, const A_char* text) {
  TSY_HOST_ENTER("AEGP_SetExpression");
  StreamRef* r = P->streamRef(h);
  if (!r || !text || !hasData(*r->node)) return A_Err_PARAMETER;
  r->node->expression = text;
  // Storing text also sets the enabled state: empty text turns the expression off, and any
  // non-empty text turns it on. This overrides an earlier SetExpressionState call.
  r->node->expressionEnabled = !r->node->expression.empty();
  return A_Err_NONE;
}

// The initializer is positional, so the order of these functions must match the member order of
// AEGP_StreamSuite4. The same table is registered under three stream suite versions in
// registerStreamSuites.
const AEGP_StreamSuite4 streamSuite = {GetNewLayerStream, GetEffectNumParamStreams, GetNewEffectStreamByIndex,
                                       GetNewMaskStream,  DisposeStream,            GetStreamName,
                                       GetStreamType,     GetNewStreamValue,        DisposeStreamValue,
                                       SetStreamValue,    GetLayerStreamValue,      GetExpressionState,
                                       SetExpressionState, GetExpression,           SetExpression};

// ---- dynamic stream suite

A_Err GetNewStreamRefForLayer(AEGP_PluginID, AEGP_LayerH h, AEGP_StreamRefH* out) {
  TSY_HOST_ENTER("AEGP_GetNewStreamRefForLayer");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  *out = P->newStreamRef(*l->root);
  return A_Err_NONE;
}

A_Err GetStreamGroupingType(AEGP_StreamRefH h, AEGP_StreamGroupingType* out) {
  TSY_HOST_ENTER("AEGP_GetStreamGroupingType");
  StreamRef* r = P->streamRef(h);
  if (!r || !out) return A_Err_PARAMETER;
  *out = r->node->grouping;
  return A_Err_NONE;
}

A_Err GetNumStreamsInGroup(AEGP_StreamRefH h, A_long* out) {
  TSY_HOST_ENTER("AEGP_GetNumStreamsInGroup");
  StreamRef* r = P->streamRef(h);
  // A leaf has no group count to report, so asking for one is an error rather than a result of
  // zero.
  if (!r || !out || r->node->grouping == AEGP_StreamGroupingType_LEAF) return A_Err_PARAMETER;
  *out = static_cast<A_long>(r->node->children.size());
  return A_Err_NONE;
}

A_Err GetDynamicStreamFlags(AEGP_StreamRefH h, AEGP_DynStreamFlags* out) {
  TSY_HOST_ENTER("AEGP_GetDynamicStreamFlags");
  StreamRef* r = P->streamRef(h);
  if (!r || !out) return A_Err_PARAMETER;
  *out = r->node->dynFlags;
  return A_Err_NONE;
}

A_Err SetDynamicStreamFlag(AEGP_StreamRefH h, AEGP_DynStreamFlags flag, A_Boolean, A_Boolean on) {
  TSY_HOST_ENTER("AEGP_SetDynamicStreamFlag");
  StreamRef* r = P->streamRef(h);
  const AEGP_DynStreamFlags settable =
      AEGP_DynStreamFlag_ACTIVE_EYEBALL | AEGP_DynStreamFlag_HIDDEN | AEGP_DynStreamFlag_DISABLED;
  // flag must be exactly one bit, and that bit must be among the three settable ones. flag & (flag
  // - 1) clears the lowest set bit, so it is non-zero only when two or more bits are set. For
  // example, HIDDEN | DISABLED is refused, and a single bit outside settable fails the first test.
  // The first A_Boolean argument is ignored.
  if (!r || (flag & settable) == 0 || (flag & (flag - 1)) != 0) return A_Err_PARAMETER;
  // Only the named bit is set or cleared; the node's other dynamic flags keep their values.
  r->node->dynFlags = on ? (r->node->dynFlags | flag) : (r->node->dynFlags & ~flag);
  return A_Err_NONE;
}

A_Err GetNewStreamRefByIndex(AEGP_PluginID, AEGP_StreamRefH h, A_long i, AEGP_StreamRefH* out) {
  TSY_HOST_ENTER("AEGP_GetNewStreamRefByIndex");
  StreamRef* r = P->streamRef(h);
  // Children are addressed by their position in the node's children list. On a leaf that list is
  // empty, so every index fails.
  if (!r || !out || i < 0 || i >= static_cast<A_long>(r->node->children.size())) return A_Err_PARAMETER;
  *out = P->newStreamRef(*r->node->children[i]);
  return A_Err_NONE;
}

A_Err GetNewStreamRefByMatchname(AEGP_PluginID, AEGP_StreamRefH h, const A_char* match, AEGP_StreamRefH* out) {
  TSY_HOST_ENTER("AEGP_GetNewStreamRefByMatchname");
  StreamRef* r = P->streamRef(h);
  if (!r || !match || !out) return A_Err_PARAMETER;
  // This is a linear search in child order: the first child whose match name equals match wins.
  // When nothing matches, the result is A_Err_PARAMETER and out is not written.
  for (StreamNode* c : r->node->children)
    if (c->matchName == match) {
      *out = P->newStreamRef(*c);
      return A_Err_NONE;
    }
  return A_Err_PARAMETER;
}

// Only the layer's effect group takes new streams: an installed effect's match name applies that effect.
InstalledEffect* addable(Project& p, StreamRef& r, const A_char* match) {
  // A stream can be added only to the node that is its own layer's effect parade. A node without a
  // layer, or any other node of the layer, gives null.
  if (!r.node->layer || r.node != r.node->layer->effectParade) return nullptr;
  // The first installed effect whose match name equals match is chosen.
  for (auto& ie : p.installed())
    if (ie->matchName == match) return ie.get();
  return nullptr;
}

A_Err CanAddStream(AEGP_StreamRefH h, const A_char* match, A_Boolean* out) {
  TSY_HOST_ENTER("AEGP_CanAddStream");
  StreamRef* r = P->streamRef(h);
  if (!r || !match || !out) return A_Err_PARAMETER;
  *out = addable(*P, *r, match) != nullptr;
  return A_Err_NONE;
}

A_Err AddStream(AEGP_PluginID, AEGP_StreamRefH h, const A_char* match, AEGP_StreamRefH* out0) {
  TSY_HOST_ENTER("AEGP_AddStream");
  StreamRef* r = P->streamRef(h);
  if (!r || !match) return A_Err_PARAMETER;
  // AddStream uses the same test as CanAddStream, so the two always agree on which names are
  // accepted.
  InstalledEffect* ie = addable(*P, *r, match);
  if (!ie) return A_Err_PARAMETER;
  // The new ref points at the applied effect's group node. out0 is optional; when it is null, the
  // effect is still applied.
  Effect& e = P->applyEffect(*r->node->layer, *ie);
  if (out0) *out0 = P->newStreamRef(*e.group);
  return A_Err_NONE;
}

A_Err GetNewParentStreamRef(AEGP_PluginID, AEGP_StreamRefH h, AEGP_StreamRefH* out) {
  TSY_HOST_ENTER("AEGP_GetNewParentStreamRef");
  StreamRef* r = P->streamRef(h);
  // The root node has no parent, so asking for its parent is a parameter error.
  if (!r || !out || !r->node->parent) return A_Err_PARAMETER;
  *out = P->newStreamRef(*r->node->parent);
  return A_Err_NONE;
}

A_Err SetStreamName(AEGP_StreamRefH h, const A_UTF16Char* name) {
  TSY_HOST_ENTER("AEGP_SetStreamName");
  StreamRef* r = P->streamRef(h);
  // Only nodes marked renamable accept a name.
  if (!r || !name || !r->node->renamable) return A_Err_PARAMETER;
  // name is read up to its zero terminator and replaces the old name unit by unit. An empty string
  // leaves the node with an empty name.
  r->node->name.clear();
  for (const A_UTF16Char* c = name; *c; ++c) r->node->name.push_back(static_cast<char16_t>(*c));
  return A_Err_NONE;
}

A_Err IsSeparationLeader(AEGP_StreamRefH h, A_Boolean* out) {
  TSY_HOST_ENTER("AEGP_IsSeparationLeader");
  StreamRef* r = P->streamRef(h);
  if (!r || !out) return A_Err_PARAMETER;
  *out = !r->node->followers.empty();
  return A_Err_NONE;
}

A_Err AreDimensionsSeparated(AEGP_StreamRefH h, A_Boolean* out) {
  TSY_HOST_ENTER("AEGP_AreDimensionsSeparated");
  StreamRef* r = P->streamRef(h);
  // The separated state is kept only on leaders. Asking a node without followers is an error
  // rather than a false result.
  if (!r || !out || r->node->followers.empty()) return A_Err_PARAMETER;
  *out = r->node->separated;
  return A_Err_NONE;
}

A_Err SetDimensionsSeparated(AEGP_StreamRefH h, A_Boolean on) {
  TSY_HOST_ENTER("AEGP_SetDimensionsSeparated");
  StreamRef* r = P->streamRef(h);
  if (!r || r->node->followers.empty()) return A_Err_PARAMETER;
  r->node->separated = on != 0;
  return A_Err_NONE;
}

A_Err GetSeparationFollower(AEGP_StreamRefH h, A_short dim, AEGP_StreamRefH* out) {
  TSY_HOST_ENTER("AEGP_GetSeparationFollower");
  StreamRef* r = P->streamRef(h);
  // dim indexes the leader's followers list. With two followers, dims 0 and 1 are valid and 2 is
  // refused.
  if (!r || !out || dim < 0 || dim >= static_cast<A_short>(r->node->followers.size())) return A_Err_PARAMETER;
  *out = P->newStreamRef(*r->node->followers[dim]);
  return A_Err_NONE;
}

A_Err IsSeparationFollower(AEGP_StreamRefH h, A_Boolean* out) {
  TSY_HOST_ENTER("AEGP_IsSeparationFollower");
  StreamRef* r = P->streamRef(h);
  if (!r || !out) return A_Err_PARAMETER;
  *out = r->node->leader != nullptr;
  return A_Err_NONE;
}

A_Err GetSeparationLeader(AEGP_StreamRefH h, AEGP_StreamRefH* out) {
  TSY_HOST_ENTER("AEGP_GetSeparationLeader");
  StreamRef* r = P->streamRef(h);
  if (!r || !out || !r->node->leader) return A_Err_PARAMETER;
  *out = P->newStreamRef(*r->node->leader);
  return A_Err_NONE;
}

A_Err GetSeparationDimension(AEGP_StreamRefH h, A_short* out) {
  TSY_HOST_ENTER("AEGP_GetSeparationDimension");
  StreamRef* r = P->streamRef(h);
  // The dimension is reported only for followers, which are the nodes with a leader.
  if (!r || !out || !r->node->leader) return A_Err_PARAMETER;
  *out = r->node->dimension;
  return A_Err_NONE;
}

const AEGP_DynamicStreamSuite4 dynamicStreamSuite = {
    GetNewStreamRefForLayer,  GetStreamGroupingType, GetNumStreamsInGroup,   GetDynamicStreamFlags,
    SetDynamicStreamFlag,     GetNewStreamRefByIndex, GetNewStreamRefByMatchname, CanAddStream,
    AddStream,                GetNewParentStreamRef, SetStreamName,          IsSeparationLeader,
    AreDimensionsSeparated,   SetDimensionsSeparated, GetSeparationFollower, IsSeparationFollower,
    GetSeparationLeader,      GetSeparationDimension};

// ---- keyframe suite

StreamRef* keyedStream(Project& p, AEGP_StreamRefH h) {
  // keyedStream returns null for unknown handles and for no-data nodes. keyAt also takes null, so
  // a single null check on its result covers a bad handle, a no-data stream and a bad index
  // together.
  StreamRef* r = p.streamRef(h);
  return (r && hasData(*r->node)) ? r : nullptr;
}

Keyframe* keyAt(StreamRef* r, AEGP_KeyframeIndex i) {
  // Keyframe indices are positions in the node's keys vector. The returned pointer is valid only
  // until keys is changed.
  if (!r || i < 0 || i >= static_cast<A_long>(r->node->keys.size())) return nullptr;
  return &r->node->keys[i];
}

A_Err GetStreamNumKFs(AEGP_StreamRefH h, A_long* out) {
  TSY_HOST_ENTER("AEGP_GetStreamNumKFs");
  StreamRef* r = keyedStream(*P, h);
  if (!r || !out) return A_Err_PARAMETER;
  *out = static_cast<A_long>(r->node->keys.size());
  return A_Err_NONE;
}

A_Err GetKeyframeTime(AEGP_StreamRefH h, AEGP_KeyframeIndex i, AEGP_LTimeMode mode, A_Time* out) {
  TSY_HOST_ENTER("AEGP_GetKeyframeTime");
  StreamRef* r = keyedStream(*P, h);
  Keyframe* k = keyAt(r, i);
  if (!k || !out) return A_Err_PARAMETER;
  // l can be null for a node without a layer. The time is then built with a scale of 30 instead of
  // the layer's current time scale.
  const Layer* l = r->node->layer;
  *out = Project::fromLayerSeconds(l, mode, k->time, l ? l->currentTime.scale : 30);
  return A_Err_NONE;
}

A_Err InsertKeyframe(AEGP_StreamRefH h, AEGP_LTimeMode mode, const A_Time* t, AEGP_KeyframeIndex* out) {
  TSY_HOST_ENTER("AEGP_InsertKeyframe");
  StreamRef* r = keyedStream(*P, h);
  // A time with a zero scale is refused before conversion, as it is in AddKeyframes.
  if (!r || !t || !out || t->scale == 0) return A_Err_PARAMETER;
  const double s = Project::layerSeconds(r->node->layer, mode, *t);
  *out = Project::insertKey(*r->node, s, Project::valueAt(*r->node, s, true));
  return A_Err_NONE;
}

A_Err DeleteKeyframe(AEGP_StreamRefH h, AEGP_KeyframeIndex i) {
  TSY_HOST_ENTER("AEGP_DeleteKeyframe");
  StreamRef* r = keyedStream(*P, h);
  if (!keyAt(r, i)) return A_Err_PARAMETER;
  // The last keyframe's value stays the stream's value.
  if (r->node->keys.size() == 1) r->node->value = r->node->keys[0].value;
  // Erasing shifts every later key down by one. After deleting index 1 of three keys, the old
  // index 2 becomes index 1.
  r->node->keys.erase(r->node->keys.begin() + i);
  return A_Err_NONE;
}

A_Err GetNewKeyframeValue(AEGP_PluginID, AEGP_StreamRefH h, AEGP_KeyframeIndex i, AEGP_StreamValue2* out) {
  TSY_HOST_ENTER("AEGP_GetNewKeyframeValue");
  StreamRef* r = keyedStream(*P, h);
  Keyframe* k = keyAt(r, i);
  if (!k || !out) return A_Err_PARAMETER;
  return P->newValue(*r, k->value, out);
}

A_Err SetKeyframeValue(AEGP_StreamRefH h, AEGP_KeyframeIndex i, const AEGP_StreamValue2* v) {
  TSY_HOST_ENTER("AEGP_SetKeyframeValue");
  StreamRef* r = keyedStream(*P, h);
  Keyframe* k = keyAt(r, i);
  if (!k || !v) return A_Err_PARAMETER;
  // As in SetStreamValue, the keyframe changes only after readValue accepts the input.
  Value nv = k->value;
  if (!P->readValue(r->node->type, v->val, &nv)) return A_Err_PARAMETER;
  k->value = nv;
  return A_Err_NONE;
}

A_Err GetStreamValueDimensionality(AEGP_StreamRefH h, A_short* out) {
  TSY_HOST_ENTER("AEGP_GetStreamValueDimensionality");
  // No hasData check is made here, so no-data nodes also answer, falling through to the default of
  // 0.
  StreamRef* r = P->streamRef(h);
  if (!r || !out) return A_Err_PARAMETER;
  switch (r->node->type) {
    case AEGP_StreamType_ThreeD_SPATIAL:
    case AEGP_StreamType_ThreeD: *out = 3; break;
    case AEGP_StreamType_TwoD_SPATIAL:
    case AEGP_StreamType_TwoD: *out = 2; break;
    // Colour counts as four components.
    case AEGP_StreamType_COLOR: *out = 4; break;
    case AEGP_StreamType_OneD:
    case AEGP_StreamType_LAYER_ID:
    case AEGP_StreamType_MASK_ID: *out = 1; break;
    // Every type not listed here, such as marker or text document streams, reports 0 dimensions.
    default: *out = 0;
  }
  return A_Err_NONE;
}

A_Err GetKeyframeFlags(AEGP_StreamRefH h, AEGP_KeyframeIndex i, AEGP_KeyframeFlags* out) {
  TSY_HOST_ENTER("AEGP_GetKeyframeFlags");
  Keyframe* k = keyAt(keyedStream(*P, h), i);
  if (!k || !out) return A_Err_PARAMETER;
  *out = k->flags;
  return A_Err_NONE;
}

A_Err SetKeyframeFlag(AEGP_StreamRefH h, AEGP_KeyframeIndex i, AEGP_KeyframeFlags flag, A_Boolean on) {
  TSY_HOST_ENTER("AEGP_SetKeyframeFlag");
  Keyframe* k = keyAt(keyedStream(*P, h), i);
  // flag must be one single bit no higher than ROVING. Zero is refused, and so is any two-bit
  // combination such as ROVING together with a lower flag.
  if (!k || flag == 0 || (flag & (flag - 1)) != 0 || flag > AEGP_KeyframeFlag_ROVING) return A_Err_PARAMETER;
  k->flags = on ? (k->flags | flag) : (k->flags & ~flag);
  return A_Err_NONE;
}

A_Err GetKeyframeInterpolation(AEGP_StreamRefH h, AEGP_KeyframeIndex i, AEGP_KeyframeInterpolationType* in0,
                               AEGP_KeyframeInterpolationType* out0) {
  TSY_HOST_ENTER("AEGP_GetKeyframeInterpolation");
  Keyframe* k = keyAt(keyedStream(*P, h), i);
  // Either output pointer may be null; that side is then skipped, not treated as an error.
  if (!k) return A_Err_PARAMETER;
  if (in0) *in0 = k->in;
  if (out0) *out0 = k->out;
  return A_Err_NONE;
}

A_Err SetKeyframeInterpolation(AEGP_StreamRefH h, AEGP_KeyframeIndex i, AEGP_KeyframeInterpolationType in,
                               AEGP_KeyframeInterpolationType out) {
  TSY_HOST_ENTER("AEGP_SetKeyframeInterpolation");
  Keyframe* k = keyAt(keyedStream(*P, h), i);
  // The range check is inclusive, so both LINEAR and HOLD are allowed, along with every type whose
  // value lies between them.
  auto valid = [](AEGP_KeyframeInterpolationType t) { return t >= AEGP_KeyInterp_LINEAR && t <= AEGP_KeyInterp_HOLD; };
  if (!k || !valid(in) || !valid(out)) return A_Err_PARAMETER;
  k->in = in;
  k->out = out;
  return A_Err_NONE;
}

A_Err StartAddKeyframes(AEGP_StreamRefH h, AEGP_AddKeyframesInfoH* out) {
  TSY_HOST_ENTER("AEGP_StartAddKeyframes");
  StreamRef* r = keyedStream(*P, h);
  if (!r || !out) return A_Err_PARAMETER;
  *out = P->newBatch(*r);
  return A_Err_NONE;
}

A_Err AddKeyframes(AEGP_AddKeyframesInfoH h, AEGP_LTimeMode mode, const A_Time* t, A_long* out) {
  TSY_HOST_ENTER("AEGP_AddKeyframes");
  Project::Batch* b = P->batch(h);
  // A batch whose stream ref was disposed since StartAddKeyframes takes no further keys.
  if (!b || !t || !out || t->scale == 0 || !b->ref->live) return A_Err_PARAMETER;
  const StreamNode& n = *b->ref->node;
  const double s = Project::layerSeconds(n.layer, mode, *t);
  // Each pending key holds its time in seconds and the stream's value at that moment, sampled with
  // pre set to true. The index returned is the key's position in the batch, not in the stream. The
  // third call returns 2.
  b->keys.push_back({s, Project::valueAt(n, s, true)});
  *out = static_cast<A_long>(b->keys.size()) - 1;
  return A_Err_NONE;
}

A_Err SetAddKeyframe(AEGP_AddKeyframesInfoH h, A_long i, const AEGP_StreamValue2* v) {
  TSY_HOST_ENTER("AEGP_SetAddKeyframe");
  Project::Batch* b = P->batch(h);
  // i is a batch index as returned by AddKeyframes, not a stream keyframe index.
  if (!b || !v || i < 0 || i >= static_cast<A_long>(b->keys.size())) return A_Err_PARAMETER;
  Value nv = b->keys[i].second;
  if (!P->readValue(b->ref->node->type, v->val, &nv)) return A_Err_PARAMETER;
  b->keys[i].second = nv;
  return A_Err_NONE;
}

A_Err EndAddKeyframes(A_Boolean add, AEGP_AddKeyframesInfoH h) {
  TSY_HOST_ENTER("AEGP_EndAddKeyframes");
  Project::Batch* b = P->batch(h);
  if (!b) return A_Err_PARAMETER;
  // add is passed to endBatch as a bool, together with the keys this batch gathered.
  P->endBatch(*b, add != 0);
  return A_Err_NONE;
}

const AEGP_KeyframeSuite4 keyframeSuite = {
    GetStreamNumKFs,          GetKeyframeTime,          InsertKeyframe,    DeleteKeyframe,
    GetNewKeyframeValue,      SetKeyframeValue,         GetStreamValueDimensionality,
    GetKeyframeFlags,         SetKeyframeFlag,          GetKeyframeInterpolation,
    SetKeyframeInterpolation, StartAddKeyframes,        AddKeyframes,      SetAddKeyframe,
    EndAddKeyframes};

// ---- markers

A_Err NewMarker(AEGP_MarkerValP* out) {
  TSY_HOST_ENTER("AEGP_NewMarker");
  if (!out) return A_Err_PARAMETER;
  *out = P->newMarker(MarkerData());
  return A_Err_NONE;
}

A_Err DisposeMarker(AEGP_MarkerValP m) {
  TSY_HOST_ENTER("AEGP_DisposeMarker");
  if (!P->marker(m)) return A_Err_PARAMETER;
  P->disposeMarker(m);
  return A_Err_NONE;
}

A_Err DuplicateMarker(AEGP_MarkerValP m, AEGP_MarkerValP* out) {
  TSY_HOST_ENTER("AEGP_DuplicateMarker");
  MarkerData* d = P->marker(m);
  if (!d || !out) return A_Err_PARAMETER;
  *out = P->newMarker(*d);
  return A_Err_NONE;
}

A_Err GetMarkerString(AEGP_PluginID, AEGP_MarkerValP m, AEGP_MarkerStringType kind, AEGP_MemHandle* out) {
  TSY_HOST_ENTER("AEGP_GetMarkerString");
  MarkerData* d = P->marker(m);
  // kind must lie strictly between NONE and NUMTYPES, because it directly indexes the marker's
  // strings.
  if (!d || !out || kind <= AEGP_MarkerString_NONE || kind >= AEGP_MarkerString_NUMTYPES) return A_Err_PARAMETER;
  *out = P->utf16Handle(d->strings[kind]);
  return *out ? A_Err_NONE : A_Err_ALLOC;
}

A_Err SetMarkerString(AEGP_MarkerValP m, AEGP_MarkerStringType kind, const A_u_short* text, A_long length) {
  TSY_HOST_ENTER("AEGP_SetMarkerString");
  MarkerData* d = P->marker(m);
  // text may be null only when length is 0. That call stores an empty string without reading text.
  if (!d || (!text && length) || length < 0 || kind <= AEGP_MarkerString_NONE || kind >= AEGP_MarkerString_NUMTYPES)
    return A_Err_PARAMETER;
  // Exactly length units are stored, so text needs no terminator, and any zero units inside it are
  // kept.
  d->strings[kind] = fromUnits(text, length);
  return A_Err_NONE;
}

const AEGP_MarkerSuite2 markerSuite = {NewMarker, DisposeMarker, DuplicateMarker, GetMarkerString, SetMarkerString};

// ---- text documents

A_Err GetNewText(AEGP_PluginID, AEGP_TextDocumentH h, AEGP_MemHandle* out) {
  TSY_HOST_ENTER("AEGP_GetNewText");
  std::u16string* t = P->textDocument(h);
  if (!t || !out) return A_Err_PARAMETER;
  *out = P->utf16Handle(*t);
  return *out ? A_Err_NONE : A_Err_ALLOC;
}

A_Err SetText(AEGP_TextDocumentH h, const A_u_short* text, A_long length) {
  TSY_HOST_ENTER("AEGP_SetText");
  std::u16string* t = P->textDocument(h);
  // The same rules as SetMarkerString apply: a null text is allowed only with length 0, and a
  // negative length is refused.
  if (!t || (!text && length) || length < 0) return A_Err_PARAMETER;
  *t = fromUnits(text, length);
  return A_Err_NONE;
}

const AEGP_TextDocumentSuite1 textDocumentSuite = {GetNewText, SetText};

// ---- mask outlines

A_Err IsMaskOutlineOpen(AEGP_MaskOutlineValH h, A_Boolean* out) {
  TSY_HOST_ENTER("AEGP_IsMaskOutlineOpen");
  OutlineData* o = P->outline(h);
  if (!o || !out) return A_Err_PARAMETER;
  *out = o->open;
  return A_Err_NONE;
}

A_Err SetMaskOutlineOpen(AEGP_MaskOutlineValH h, A_Boolean open) {
  TSY_HOST_ENTER("AEGP_SetMaskOutlineOpen");
  OutlineData* o = P->outline(h);
  if (!o) return A_Err_PARAMETER;
  o->open = open != 0;
  return A_Err_NONE;
}

A_Err GetMaskOutlineNumSegments(AEGP_MaskOutlineValH h, A_long* out) {
  TSY_HOST_ENTER("AEGP_GetMaskOutlineNumSegments");
  OutlineData* o = P->outline(h);
  if (!o || !out) return A_Err_PARAMETER;
  *out = o->segments();
  return A_Err_NONE;
}

A_Err GetMaskOutlineVertexInfo(AEGP_MaskOutlineValH h, AEGP_VertexIndex i, PF_PathVertex* out) {
  TSY_HOST_ENTER("AEGP_GetMaskOutlineVertexInfo");
  OutlineData* o = P->outline(h);
  if (!o || !out || i < 0 || i >= static_cast<A_long>(o->vertices.size())) return A_Err_PARAMETER;
  *out = o->vertices[i];
  return A_Err_NONE;
}

A_Err SetMaskOutlineVertexInfo(AEGP_MaskOutlineValH h, AEGP_VertexIndex i, const PF_PathVertex* v) {
  TSY_HOST_ENTER("AEGP_SetMaskOutlineVertexInfo");
  OutlineData* o = P->outline(h);
  if (!o || !v || i < 0 || i >= static_cast<A_long>(o->vertices.size())) return A_Err_PARAMETER;
  o->vertices[i] = *v;
  return A_Err_NONE;
}

A_Err CreateVertex(AEGP_MaskOutlineValH h, AEGP_VertexIndex at) {
  TSY_HOST_ENTER("AEGP_CreateVertex");
  OutlineData* o = P->outline(h);
  // at may equal the vertex count, which appends at the end. With four vertices, at of 4 appends
  // and at of 5 is refused. The new vertex is value-initialised, so all of its fields start at
  // zero.
  if (!o || at < 0 || at > static_cast<A_long>(o->vertices.size())) return A_Err_PARAMETER;
  o->vertices.insert(o->vertices.begin() + at, PF_PathVertex{});
  return A_Err_NONE;
}

A_Err DeleteVertex(AEGP_MaskOutlineValH h, AEGP_VertexIndex i) {
  TSY_HOST_ENTER("AEGP_DeleteVertex");
  OutlineData* o = P->outline(h);
  if (!o || i < 0 || i >= static_cast<A_long>(o->vertices.size())) return A_Err_PARAMETER;
  // Later vertices shift down by one index.
  o->vertices.erase(o->vertices.begin() + i);
  return A_Err_NONE;
}

// Versions 3 and 2 of the outline suite share the same seven functions in the same order. Only the
// table type differs.
const AEGP_MaskOutlineSuite3 maskOutlineSuite3 = {IsMaskOutlineOpen,        SetMaskOutlineOpen,
                                                  GetMaskOutlineNumSegments, GetMaskOutlineVertexInfo,
                                                  SetMaskOutlineVertexInfo, CreateVertex,
                                                  DeleteVertex};
const AEGP_MaskOutlineSuite2 maskOutlineSuite2 = {IsMaskOutlineOpen,        SetMaskOutlineOpen,
                                                  GetMaskOutlineNumSegments, GetMaskOutlineVertexInfo,
                                                  SetMaskOutlineVertexInfo, CreateVertex,
                                                  DeleteVertex};

}  // namespace

// Several versions of the stream suite point at one table, so a plug-in gets the same functions
// whichever of those versions it asks for.
void registerStreamSuites(SuiteRegistry& r) {
  r.add(kAEGPStreamSuite, kAEGPStreamSuiteVersion9, &streamSuite);
  r.add(kAEGPStreamSuite, kAEGPStreamSuiteVersion7, &streamSuite);
  r.add(kAEGPStreamSuite, kAEGPStreamSuiteVersion8, &streamSuite);
  r.add(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion5, &dynamicStreamSuite);
  r.add(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion4, &keyframeSuite);
  r.add(kAEGPMarkerSuite, kAEGPMarkerSuiteVersion2, &markerSuite);
  r.add(kAEGPTextDocumentSuite, kAEGPTextDocumentSuiteVersion1, &textDocumentSuite);
  r.add(kAEGPMaskOutlineSuite, kAEGPMaskOutlineSuiteVersion3, &maskOutlineSuite3);
  r.add(kAEGPMaskOutlineSuite, kAEGPMaskOutlineSuiteVersion2, &maskOutlineSuite2);
}

// registerSuites fills the registry from the four registrars, including registerStreamSuites
// above.
void Project::registerSuites(SuiteRegistry& r) {
  registerLayerSuites(r);
  registerStreamSuites(r);
  registerCompSuites(r);
  registerPathSuites(r);
}

}  // namespace tsyhost
