// Items, layers, effects, the effect's interface to the project, masks, cameras, lights and text layers.
#include <cmath>
#include <cstring>

#include "AEGP_CameraLightSuites.h"
#include "AEGP_EffectSuite.h"
#include "AEGP_ItemSuite.h"
#include "AEGP_LayerSuite.h"
#include "AEGP_MaskSuite.h"
#include "AEGP_PFInterfaceSuite.h"
#include "AEGP_TextSuites.h"
#include "PF_EffectSuites.h"
#include "ProjectSuites.h"
#include "SuiteRegistry.h"

namespace tsyhost {
namespace {

// Turns UTF-16 text into UTF-8 one code point at a time. A high surrogate that has a unit after it
// is joined with that unit. Each code point is then written in one to four bytes, depending on its
// range.
std::string utf8(const std::u16string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t v = s[i];
    // The pair is joined as 0x10000 plus the high half's offset shifted by 10, plus the low half's
    // offset. For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high surrogate in
    // the last position has no partner, so it passes on unchanged to the three-byte branch.
    if (v >= 0xD800 && v < 0xDC00 && i + 1 < s.size()) v = 0x10000 + ((v - 0xD800) << 10) + (s[++i] - 0xDC00);
    // Values below 0x80 are ASCII and take a single byte.
    if (v < 0x80) {
      r += static_cast<char>(v);
    } else if (v < 0x800) {
      // Two bytes split the value as 5+6 bits. For example, U+00E9 gives 0xC0|3 = 0xC3, then
      // 0x80|0x29 = 0xA9.
      r += static_cast<char>(0xC0 | (v >> 6));
      r += static_cast<char>(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
      // Three bytes split the value as 4+6+6 bits. This covers the rest of the basic plane,
      // including surrogates that were not joined.
      r += static_cast<char>(0xE0 | (v >> 12));
      r += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (v & 0x3F));
    } else {
      // Four bytes are written only for joined pairs. For example, 0x1F600 gives F0 9F 98 80.
      r += static_cast<char>(0xF0 | (v >> 18));
      r += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
      r += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (v & 0x3F));
    }
  }
  return r;
}

// Copies a UTF-8 text into a fixed buffer: cut on a character boundary, always terminated.
void copyName(const std::string& s, char* buf, size_t size) {
  // n is the most bytes that fit while leaving one byte for the terminator, so size must be at
  // least 1. The loop below then backs n off past continuation bytes (10xxxxxx), so a multi-byte
  // character is never split. For example, "aé" (61 C3 A9) into a 3-byte buffer starts at n = 2;
  // s[2] = A9 is a continuation byte, so n becomes 1 and only "a" is copied. A text that fits
  // whole skips the loop because n equals its size.
  size_t n = s.size() < size - 1 ? s.size() : size - 1;
  while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buf, s.data(), n);
  buf[n] = 0;
}

// ---- item suite

A_Err GetItemType(AEGP_ItemH h, AEGP_ItemType* out) {
  TSY_HOST_ENTER("AEGP_GetItemType");
  // P->item resolves the handle. In every getter here, a handle that does not resolve, or a null
  // output pointer, returns A_Err_PARAMETER and writes nothing.
  Item* it = P->item(h);
  if (!it || !out) return A_Err_PARAMETER;
  *out = it->type;
  return A_Err_NONE;
}

// The plugin ID is not used. The name comes back as a UTF-16 memory handle made by the project.
A_Err GetItemName(AEGP_PluginID, AEGP_ItemH h, AEGP_MemHandle* out) {
  TSY_HOST_ENTER("AEGP_GetItemName");
  Item* it = P->item(h);
  if (!it || !out) return A_Err_PARAMETER;
  *out = P->utf16Handle(it->name);
  // A null handle from utf16Handle is reported as an allocation failure. The caller still gets the
  // null written to *out.
  return *out ? A_Err_NONE : A_Err_ALLOC;
}

A_Err GetItemID(AEGP_ItemH h, A_long* out) {
  TSY_HOST_ENTER("AEGP_GetItemID");
  Item* it = P->item(h);
  if (!it || !out) return A_Err_PARAMETER;
  *out = it->id;
  return A_Err_NONE;
}

A_Err GetItemDimensions(AEGP_ItemH h, A_long* w, A_long* hgt) {
  TSY_HOST_ENTER("AEGP_GetItemDimensions");
  Item* it = P->item(h);
  if (!it || !w || !hgt) return A_Err_PARAMETER;
  *w = it->width;
  *hgt = it->height;
  return A_Err_NONE;
}

A_Err GetItemPixelAspectRatio(AEGP_ItemH h, A_Ratio* out) {
  TSY_HOST_ENTER("AEGP_GetItemPixelAspectRatio");
  Item* it = P->item(h);
  if (!it || !out) return A_Err_PARAMETER;
  *out = it->pixelAspect;
  return A_Err_NONE;
}

// The initializer is positional, so the entries must stay in the order of AEGP_ItemSuite8's
// function pointers. The same table is registered under three item suite versions.
const AEGP_ItemSuite8 itemSuite = {GetItemType, GetItemName, GetItemID, GetItemDimensions, GetItemPixelAspectRatio};

// ---- layer suite

A_Err GetCompNumLayers(AEGP_CompH h, A_long* out) {
  TSY_HOST_ENTER("AEGP_GetCompNumLayers");
  Comp* c = P->comp(h);
  if (!c || !out) return A_Err_PARAMETER;
  *out = static_cast<A_long>(c->layers.size());
  return A_Err_NONE;
}

A_Err GetCompLayerByIndex(AEGP_CompH h, A_long i, AEGP_LayerH* out) {
  TSY_HOST_ENTER("AEGP_GetCompLayerByIndex");
  Comp* c = P->comp(h);
  // Indices are zero-based and must lie in [0, number of layers).
  if (!c || !out || i < 0 || i >= static_cast<A_long>(c->layers.size())) return A_Err_PARAMETER;
  *out = reinterpret_cast<AEGP_LayerH>(c->layers[i]);
  return A_Err_NONE;
}

A_Err GetLayerSourceItem(AEGP_LayerH h, AEGP_ItemH* out) {
  TSY_HOST_ENTER("AEGP_GetLayerSourceItem");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  *out = reinterpret_cast<AEGP_ItemH>(l->source);
  return A_Err_NONE;
}

A_Err GetLayerParentComp(AEGP_LayerH h, AEGP_CompH* out) {
  TSY_HOST_ENTER("AEGP_GetLayerParentComp");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  *out = reinterpret_cast<AEGP_CompH>(l->comp);
  return A_Err_NONE;
}

// Either output may be null and is then skipped. A layer without a source item gets an empty
// source name rather than an error.
A_Err GetLayerName(AEGP_PluginID, AEGP_LayerH h, AEGP_MemHandle* name, AEGP_MemHandle* source) {
  TSY_HOST_ENTER("AEGP_GetLayerName");
  Layer* l = P->layer(h);
  if (!l) return A_Err_PARAMETER;
  if (name) *name = P->utf16Handle(l->name);
  if (source) *source = P->utf16Handle(l->source ? l->source->name : std::u16string());
  return A_Err_NONE;
}

A_Err GetLayerFlags(AEGP_LayerH h, AEGP_LayerFlags* out) {
  TSY_HOST_ENTER("AEGP_GetLayerFlags");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  *out = l->flags;
  return A_Err_NONE;
}

// Exactly one bit must be set, tested with flag & (flag - 1). For example, 0x4 passes because 0x4
// & 0x3 = 0, while 0x6 fails because 0x6 & 0x5 = 0x4. A flag of 0 is rejected separately.
A_Err SetLayerFlag(AEGP_LayerH h, AEGP_LayerFlags flag, A_Boolean on) {
  TSY_HOST_ENTER("AEGP_SetLayerFlag");
  Layer* l = P->layer(h);
  // One flag at a time.
  if (!l || flag == 0 || (flag & (flag - 1)) != 0) return A_Err_PARAMETER;
  l->flags = on ? (l->flags | flag) : (l->flags & ~flag);
  return A_Err_NONE;
}

A_Err IsLayerVideoReallyOn(AEGP_LayerH h, A_Boolean* out) {
  TSY_HOST_ENTER("AEGP_IsLayerVideoReallyOn");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  *out = l->videoReallyOn && (l->flags & AEGP_LayerFlag_VIDEO_ACTIVE);
  return A_Err_NONE;
}

// Shared body of the layer time getters. The pointer-to-member picks which stored A_Time is read.
A_Err layerTime(const char* fn, AEGP_LayerH h, AEGP_LTimeMode mode, A_Time* out, A_Time Layer::*which) {
  TSY_HOST_ENTER(fn);
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  // A duration is returned as stored in every mode. Current time and in point are converted
  // through fromLayerSeconds to the requested time mode, keeping the stored time scale.
  const A_Time t = l->*which;
  *out = which == &Layer::duration ? t : Project::fromLayerSeconds(l, mode, Project::seconds(t), t.scale);
  return A_Err_NONE;
}

A_Err GetLayerCurrentTime(AEGP_LayerH h, AEGP_LTimeMode mode, A_Time* out) {
  return layerTime("AEGP_GetLayerCurrentTime", h, mode, out, &Layer::currentTime);
}
A_Err GetLayerInPoint(AEGP_LayerH h, AEGP_LTimeMode mode, A_Time* out) {
  return layerTime("AEGP_GetLayerInPoint", h, mode, out, &Layer::inPoint);
}
A_Err GetLayerDuration(AEGP_LayerH h, AEGP_LTimeMode mode, A_Time* out) {
  return layerTime("AEGP_GetLayerDuration", h, mode, out, &Layer::duration);
}

A_Err GetLayerObjectType(AEGP_LayerH h, AEGP_ObjectType* out) {
  TSY_HOST_ENTER("AEGP_GetLayerObjectType");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  *out = l->objectType;
  return A_Err_NONE;
}

A_Err GetLayerID(AEGP_LayerH h, AEGP_LayerIDVal* out) {
  TSY_HOST_ENTER("AEGP_GetLayerID");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  *out = l->id;
  return A_Err_NONE;
}

// The result starts from toWorld. It is then overwritten by each toWorldFrom entry whose time is
// at or before t, so the last such entry in list order wins. For example, entries at 0 s and 2 s
// with t = 1.5 s give the 0 s matrix. With no entries at or before t, toWorld is kept.
A_Err GetLayerToWorldXform(AEGP_LayerH h, const A_Time* t, A_Matrix4* out) {
  TSY_HOST_ENTER("AEGP_GetLayerToWorldXform");
  Layer* l = P->layer(h);
  // A zero scale would make the time conversion divide by zero.
  if (!l || !t || !out || t->scale == 0) return A_Err_PARAMETER;
  *out = l->toWorld;
  for (auto& key : l->toWorldFrom)
    if (key.first <= Project::seconds(*t)) *out = key.second;
  return A_Err_NONE;
}

A_Err SetLayerName(AEGP_LayerH h, const A_UTF16Char* name) {
  TSY_HOST_ENTER("AEGP_SetLayerName");
  Layer* l = P->layer(h);
  if (!l || !name) return A_Err_PARAMETER;
  l->name.clear();
  // The old name is replaced entirely. Units are copied up to, but not including, the terminating
  // zero.
  for (const A_UTF16Char* c = name; *c; ++c) l->name.push_back(static_cast<char16_t>(*c));
  return A_Err_NONE;
}

A_Err GetLayerParent(AEGP_LayerH h, AEGP_LayerH* out) {
  TSY_HOST_ENTER("AEGP_GetLayerParent");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  *out = reinterpret_cast<AEGP_LayerH>(l->parent);
  return A_Err_NONE;
}

A_Err SetLayerParent(AEGP_LayerH h, const AEGP_LayerH parentH) {
  TSY_HOST_ENTER("AEGP_SetLayerParent");
  Layer* l = P->layer(h);
  if (!l) return A_Err_PARAMETER;
  // A null parentH clears the parent. Only a non-null handle that does not resolve is an error.
  Layer* parent = P->layer(parentH);
  // The walk climbs from the proposed parent up its own parents. Reaching l means l would become
  // its own ancestor. For example, if A is B's parent, setting B as A's parent walks B then A, and
  // is refused.
  if (parentH && !parent) return A_Err_PARAMETER;
  // A parent lives in the same composition and is never the layer itself or one of its children.
  for (Layer* p = parent; p; p = p->parent)
    if (p == l) return A_Err_PARAMETER;
  // The composition check runs after the cycle check. Either failure leaves the current parent
  // unchanged.
  if (parent && parent->comp != l->comp) return A_Err_PARAMETER;
  l->parent = parent;
  return A_Err_NONE;
}

A_Err GetLayerFromLayerID(AEGP_CompH h, AEGP_LayerIDVal id, AEGP_LayerH* out) {
  TSY_HOST_ENTER("AEGP_GetLayerFromLayerID");
  Comp* c = P->comp(h);
  if (!c || !out) return A_Err_PARAMETER;
  *out = nullptr;
  for (Layer* l : c->layers)
    if (l->id == id) *out = reinterpret_cast<AEGP_LayerH>(l);
  return A_Err_NONE;
}

// Another positional table, whose order must follow AEGP_LayerSuite6. It is registered under layer
// suite version 12.
const AEGP_LayerSuite6 layerSuite6 = {
    GetCompNumLayers, GetCompLayerByIndex, GetLayerSourceItem, GetLayerParentComp, GetLayerName,
    GetLayerFlags,    SetLayerFlag,        IsLayerVideoReallyOn, GetLayerCurrentTime, GetLayerInPoint,
    GetLayerDuration, GetLayerObjectType,  GetLayerID,         GetLayerToWorldXform, SetLayerName,
    GetLayerParent,   SetLayerParent,      GetLayerFromLayerID};

A_Err GetActiveLayer(AEGP_LayerH* out) {
  TSY_HOST_ENTER("AEGP_GetActiveLayer");
  if (!out) return A_Err_PARAMETER;
  *out = reinterpret_cast<AEGP_LayerH>(P->activeLayer());
  return A_Err_NONE;
}

// Variant for layer suite version 11. Both names are written as UTF-8 into caller buffers of
// AEGP_MAX_LAYER_NAME_SIZE bytes, cut on a character boundary. Either buffer may be null.
A_Err GetLayerNameBytes(AEGP_LayerH h, A_char* name, A_char* source) {
  TSY_HOST_ENTER("AEGP_GetLayerName v11");
  Layer* l = P->layer(h);
  if (!l) return A_Err_PARAMETER;
  if (name) copyName(utf8(l->name), name, AEGP_MAX_LAYER_NAME_SIZE);
  if (source) copyName(l->source ? utf8(l->source->name) : std::string(), source, AEGP_MAX_LAYER_NAME_SIZE);
  return A_Err_NONE;
}

// This table has its own order and subset of functions, matching AEGP_LayerSuite11. Sharing
// functions with layerSuite6 does not let the two tables share an order.
const AEGP_LayerSuite11 layerSuite11 = {GetActiveLayer,        GetLayerNameBytes,     GetCompNumLayers,
                                        GetCompLayerByIndex,   GetLayerParentComp,    GetLayerFlags,
                                        GetLayerInPoint,       GetLayerDuration,      GetLayerObjectType,
                                        GetLayerToWorldXform};

// ---- effect suite

A_Err GetLayerNumEffects(AEGP_LayerH h, A_long* out) {
  TSY_HOST_ENTER("AEGP_GetLayerNumEffects");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  *out = static_cast<A_long>(l->effects.size());
  return A_Err_NONE;
}

// Each call creates a new reference record, even for an effect already referenced. DisposeEffect
// later marks that record as no longer live.
A_Err GetLayerEffectByIndex(AEGP_PluginID, AEGP_LayerH h, AEGP_EffectIndex i, AEGP_EffectRefH* out) {
  TSY_HOST_ENTER("AEGP_GetLayerEffectByIndex");
  Layer* l = P->layer(h);
  if (!l || !out || i < 0 || i >= static_cast<A_long>(l->effects.size())) return A_Err_PARAMETER;
  *out = P->newEffectRef(*l->effects[i]);
  return A_Err_NONE;
}

A_Err GetInstalledKeyFromLayerEffect(AEGP_EffectRefH h, AEGP_InstalledEffectKey* out) {
  TSY_HOST_ENTER("AEGP_GetInstalledKeyFromLayerEffect");
  Project::EffectRef* r = P->effectRef(h);
  if (!r || !out) return A_Err_PARAMETER;
  *out = r->effect->installed->key;
  return A_Err_NONE;
}

A_Err GetEffectFlags(AEGP_EffectRefH h, AEGP_EffectFlags* out) {
  TSY_HOST_ENTER("AEGP_GetEffectFlags");
  Project::EffectRef* r = P->effectRef(h);
  if (!r || !out) return A_Err_PARAMETER;
  *out = r->effect->flags;
  return A_Err_NONE;
}

// Only the bits in mask change. For example, stored 1010 with mask 0011 and flags 0001 gives 1000
// | 0001 = 1001.
A_Err SetEffectFlags(AEGP_EffectRefH h, AEGP_EffectFlags mask, AEGP_EffectFlags flags) {
  TSY_HOST_ENTER("AEGP_SetEffectFlags");
  Project::EffectRef* r = P->effectRef(h);
  if (!r) return A_Err_PARAMETER;
  r->effect->flags = (r->effect->flags & ~mask) | (flags & mask);
  return A_Err_NONE;
}

// Nothing is called on the effect. The time, command and extra pointer are appended to the
// effect's genericCalls, and the effect's preset genericResult is returned.
A_Err EffectCallGeneric(AEGP_PluginID, AEGP_EffectRefH h, const A_Time* t, PF_Cmd cmd, void* extra) {
  TSY_HOST_ENTER("AEGP_EffectCallGeneric");
  Project::EffectRef* r = P->effectRef(h);
  if (!r || !t) return A_Err_PARAMETER;
  r->effect->genericCalls.push_back(GenericCall{*t, cmd, extra});
  return r->effect->genericResult;
}

A_Err DisposeEffect(AEGP_EffectRefH h) {
  TSY_HOST_ENTER("AEGP_DisposeEffect");
  Project::EffectRef* r = P->effectRef(h);
  if (!r) return A_Err_PARAMETER;
  // The record is kept and only marked as given back. Its handle still resolves to it for the
  // project's liveness checks.
  r->live = false;
  return A_Err_NONE;
}

A_Err ApplyEffect(AEGP_PluginID, AEGP_LayerH h, AEGP_InstalledEffectKey key, AEGP_EffectRefH* out) {
  TSY_HOST_ENTER("AEGP_ApplyEffect");
  Layer* l = P->layer(h);
  // Installed keys are one-based, so key k applies installed()[k - 1]. Keys 0 and n + 1 are
  // rejected.
  if (!l || !out || key < 1 || key > static_cast<A_long>(P->installed().size())) return A_Err_PARAMETER;
  *out = P->newEffectRef(P->applyEffect(*l, *P->installed()[key - 1]));
  return A_Err_NONE;
}

A_Err GetNumInstalledEffects(A_long* out) {
  TSY_HOST_ENTER("AEGP_GetNumInstalledEffects");
  if (!out) return A_Err_PARAMETER;
  *out = static_cast<A_long>(P->installed().size());
  return A_Err_NONE;
}

// Keys run 1..n; 0 starts the walk and ends it.
A_Err GetNextInstalledEffect(AEGP_InstalledEffectKey key, AEGP_InstalledEffectKey* out) {
  TSY_HOST_ENTER("AEGP_GetNextInstalledEffect");
  // With three installed effects, the walk goes 0 → 1 → 2 → 3 → 0. Any key outside 0..n is
  // rejected.
  const A_long n = static_cast<A_long>(P->installed().size());
  if (!out || key < 0 || key > n) return A_Err_PARAMETER;
  *out = key < n ? key + 1 : 0;
  return A_Err_NONE;
}

A_Err GetEffectName(AEGP_InstalledEffectKey key, A_char* buf) {
  TSY_HOST_ENTER("AEGP_GetEffectName");
  if (!buf || key < 1 || key > static_cast<A_long>(P->installed().size())) return A_Err_PARAMETER;
  // The name is copied into a buffer taken to be AEGP_MAX_EFFECT_NAME_SIZE bytes, truncated on a
  // UTF-8 character boundary.
  copyName(P->installed()[key - 1]->name, buf, AEGP_MAX_EFFECT_NAME_SIZE);
  return A_Err_NONE;
}

A_Err GetEffectMatchName(AEGP_InstalledEffectKey key, A_char* buf) {
  TSY_HOST_ENTER("AEGP_GetEffectMatchName");
  if (!buf || key < 1 || key > static_cast<A_long>(P->installed().size())) return A_Err_PARAMETER;
  // The same one-based key lookup as GetEffectName, but with the match-name size limit.
  copyName(P->installed()[key - 1]->matchName, buf, AEGP_MAX_EFFECT_MATCH_NAME_SIZE);
  return A_Err_NONE;
}

const AEGP_EffectSuite3 effectSuite = {GetLayerNumEffects,    GetLayerEffectByIndex, GetInstalledKeyFromLayerEffect,
                                       GetEffectFlags,        SetEffectFlags,        EffectCallGeneric,
                                       DisposeEffect,         ApplyEffect,           GetNumInstalledEffects,
                                       GetNextInstalledEffect, GetEffectName,        GetEffectMatchName};

// ---- the effect's interface

A_Err GetEffectLayer(PF_ProgPtr ref, AEGP_LayerH* out) {
  TSY_HOST_ENTER("AEGP_GetEffectLayer");
  // effectOf maps the effect's own PF_ProgPtr to its Effect. A pointer it does not recognise gives
  // A_Err_PARAMETER.
  Effect* e = P->effectOf(ref);
  if (!e || !out) return A_Err_PARAMETER;
  *out = reinterpret_cast<AEGP_LayerH>(e->layer);
  return A_Err_NONE;
}

A_Err GetNewEffectForEffect(AEGP_PluginID, PF_ProgPtr ref, AEGP_EffectRefH* out) {
  TSY_HOST_ENTER("AEGP_GetNewEffectForEffect");
  Effect* e = P->effectOf(ref);
  // This is a fresh reference record, like those from GetLayerEffectByIndex.
  if (!e || !out) return A_Err_PARAMETER;
  *out = P->newEffectRef(*e);
  return A_Err_NONE;
}

A_Err ConvertEffectToCompTime(PF_ProgPtr ref, A_long what, A_u_long scale, A_Time* out) {
  TSY_HOST_ENTER("AEGP_ConvertEffectToCompTime");
  Effect* e = P->effectOf(ref);
  if (!e || !out || scale == 0) return A_Err_PARAMETER;
  *out = Project::fromLayerSeconds(e->layer, AEGP_LTimeMode_CompTime, static_cast<double>(what) / scale, scale);
  return A_Err_NONE;
}

// The composition's camera at a composition time: its first camera layer whose video is on and whose span
// [in point, in point + duration) holds the time; none gives null.
A_Err GetEffectCamera(PF_ProgPtr ref, const A_Time* t, AEGP_LayerH* out) {
  TSY_HOST_ENTER("AEGP_GetEffectCamera");
  Effect* e = P->effectOf(ref);
  if (!e || !t || !out || t->scale == 0) return A_Err_PARAMETER;
  *out = nullptr;
  const double s = Project::seconds(*t);
  for (Layer* l : e->layer->comp->layers) {
    // A layer's span starts at its start plus its in point. For example, start 1 s, in point 0.5 s
    // and duration 2 s cover [1.5 s, 3.5 s). The end is excluded, so at exactly 3.5 s the layer no
    // longer counts.
    const double in = l->start + Project::seconds(l->inPoint);
    if (l->objectType == AEGP_ObjectType_CAMERA && (l->flags & AEGP_LayerFlag_VIDEO_ACTIVE) && in <= s &&
        s < in + Project::seconds(l->duration)) {
      *out = reinterpret_cast<AEGP_LayerH>(l);
      // Only the first matching camera in layer order is taken.
      break;
    }
  }
  return A_Err_NONE;
}

const AEGP_PFInterfaceSuite1 interfaceSuite = {GetEffectLayer, GetNewEffectForEffect, ConvertEffectToCompTime,
                                               GetEffectCamera};

PF_Err SetOptionsButtonName(PF_ProgPtr, const A_char* name) {
  TSY_HOST_ENTER("PF_SetOptionsButtonName");
  if (!name) return PF_Err_BAD_CALLBACK_PARAM;
  // A later call replaces the stored name.
  P->optionsButtonName = name;
  return PF_Err_NONE;
}

const PF_EffectUISuite1 effectUISuite = {SetOptionsButtonName};

// ---- masks

A_Err GetLayerNumMasks(AEGP_LayerH h, A_long* out) {
  TSY_HOST_ENTER("AEGP_GetLayerNumMasks");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  *out = static_cast<A_long>(l->masks.size());
  return A_Err_NONE;
}

A_Err GetLayerMaskByIndex(AEGP_LayerH h, A_long i, AEGP_MaskRefH* out) {
  TSY_HOST_ENTER("AEGP_GetLayerMaskByIndex");
  Layer* l = P->layer(h);
  if (!l || !out || i < 0 || i >= static_cast<A_long>(l->masks.size())) return A_Err_PARAMETER;
  *out = P->newMaskRef(*l->masks[i]);
  return A_Err_NONE;
}

A_Err DisposeMask(AEGP_MaskRefH h) {
  TSY_HOST_ENTER("AEGP_DisposeMask");
  Project::MaskRef* r = P->maskRef(h);
  if (!r) return A_Err_PARAMETER;
  r->live = false;
  return A_Err_NONE;
}

A_Err CreateNewMask(AEGP_LayerH h, AEGP_MaskRefH* out, A_long* index0) {
  TSY_HOST_ENTER("AEGP_CreateNewMask");
  Layer* l = P->layer(h);
  if (!l || !out) return A_Err_PARAMETER;
  Mask& m = P->addMask(*l);
  *out = P->newMaskRef(m);
  // The index is optional. It reports the position of the last mask, one less than the new count.
  if (index0) *index0 = static_cast<A_long>(l->masks.size()) - 1;
  return A_Err_NONE;
}

const AEGP_MaskSuite4 maskSuite = {GetLayerNumMasks, GetLayerMaskByIndex, DisposeMask, CreateNewMask};

// ---- cameras, lights, text layers

A_Err GetCameraType(AEGP_LayerH h, AEGP_CameraType* out) {
  TSY_HOST_ENTER("AEGP_GetCameraType");
  Layer* l = P->layer(h);
  // Only camera layers are accepted; any other object type gives A_Err_PARAMETER.
  if (!l || !out || l->objectType != AEGP_ObjectType_CAMERA) return A_Err_PARAMETER;
  *out = l->cameraType;
  return A_Err_NONE;
}

A_Err GetDefaultCameraDistanceToImagePlane(AEGP_CompH h, A_FpLong* out) {
  TSY_HOST_ENTER("AEGP_GetDefaultCameraDistanceToImagePlane");
  Comp* c = P->comp(h);
  if (!c || !out) return A_Err_PARAMETER;
  *out = c->cameraDistance;
  return A_Err_NONE;
}

A_Err GetCameraFilmSize(AEGP_LayerH h, AEGP_FilmSizeUnits* units, A_FpLong* size) {
  TSY_HOST_ENTER("AEGP_GetCameraFilmSize");
  Layer* l = P->layer(h);
  // The units output is required, while the size output is optional.
  if (!l || !units || l->objectType != AEGP_ObjectType_CAMERA) return A_Err_PARAMETER;
  *units = l->filmSizeUnits;
  if (size) *size = l->filmSize;
  return A_Err_NONE;
}

const AEGP_CameraSuite2 cameraSuite = {GetCameraType, GetDefaultCameraDistanceToImagePlane, GetCameraFilmSize};

A_Err GetLightType(AEGP_LayerH h, AEGP_LightType* out) {
  TSY_HOST_ENTER("AEGP_GetLightType");
  Layer* l = P->layer(h);
  if (!l || !out || l->objectType != AEGP_ObjectType_LIGHT) return A_Err_PARAMETER;
  *out = l->lightType;
  return A_Err_NONE;
}

A_Err SetLightType(AEGP_LayerH h, AEGP_LightType type) {
  TSY_HOST_ENTER("AEGP_SetLightType");
  Layer* l = P->layer(h);
  // The type must lie in the inclusive enum range from PARALLEL to AMBIENT, and the layer must be
  // a light.
  if (!l || l->objectType != AEGP_ObjectType_LIGHT || type < AEGP_LightType_PARALLEL || type > AEGP_LightType_AMBIENT)
    return A_Err_PARAMETER;
  l->lightType = type;
  return A_Err_NONE;
}

const AEGP_LightSuite2 lightSuite = {GetLightType, SetLightType};

// One outline per glyph that draws something.
A_Err GetNewTextOutlines(AEGP_LayerH h, const A_Time* t, AEGP_TextOutlinesH* out) {
  TSY_HOST_ENTER("AEGP_GetNewTextOutlines");
  Layer* l = P->layer(h);
  if (!l || !t || !out || l->objectType != AEGP_ObjectType_TEXT) return A_Err_PARAMETER;
  StreamNode* text = P->layerStream(*l, AEGP_LayerStream_SOURCE_TEXT);
  // The source text is read at t after conversion to layer time.
  const std::u16string& s = Project::valueAt(*text, Project::layerSeconds(l, AEGP_LTimeMode_LayerTime, *t), false).text;
  A_long n = 0;
  // Spaces, CR, LF and tab are not counted. For example, "Hi there\n" gives 7. Counting is by
  // UTF-16 unit, so a surrogate pair counts as two.
  for (char16_t c : s) n += (c != u' ' && c != u'\r' && c != u'\n' && c != u'\t');
  *out = P->newOutlines(n);
  return A_Err_NONE;
}

A_Err DisposeTextOutlines(AEGP_TextOutlinesH h) {
  TSY_HOST_ENTER("AEGP_DisposeTextOutlines");
  Project::Outlines* o = P->outlines(h);
  if (!o) return A_Err_PARAMETER;
  // The outlines record stays in place, marked as given back, so later use can be recognised.
  o->live = false;
  return A_Err_NONE;
}

A_Err GetNumTextOutlines(AEGP_TextOutlinesH h, A_long* out) {
  TSY_HOST_ENTER("AEGP_GetNumTextOutlines");
  Project::Outlines* o = P->outlines(h);
  if (!o || !out) return A_Err_PARAMETER;
  *out = o->count;
  return A_Err_NONE;
}

const AEGP_TextLayerSuite1 textLayerSuite = {GetNewTextOutlines, DisposeTextOutlines, GetNumTextOutlines};

}  // namespace

// Several suite versions share one table where their layouts agree. Layer suite versions 12 and 11
// get different tables.
void registerLayerSuites(SuiteRegistry& r) {
  r.add(kAEGPItemSuite, kAEGPItemSuiteVersion13, &itemSuite);
  r.add(kAEGPItemSuite, kAEGPItemSuiteVersion10, &itemSuite);
  r.add(kAEGPItemSuite, kAEGPItemSuiteVersion7, &itemSuite);
  r.add(kAEGPLayerSuite, kAEGPLayerSuiteVersion12, &layerSuite6);
  r.add(kAEGPLayerSuite, kAEGPLayerSuiteVersion11, &layerSuite11);
  r.add(kAEGPEffectSuite, kAEGPEffectSuiteVersion3, &effectSuite);
  r.add(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1, &interfaceSuite);
  r.add(kPFEffectUISuite, kPFEffectUISuiteVersion1, &effectUISuite);
  r.add(kAEGPMaskSuite, kAEGPMaskSuiteVersion5, &maskSuite);
  r.add(kAEGPCameraSuite, kAEGPCameraSuiteVersion2, &cameraSuite);
  r.add(kAEGPLightSuite, kAEGPLightSuiteVersion2, &lightSuite);
  r.add(kAEGPTextLayerSuite, kAEGPTextLayerSuiteVersion1, &textLayerSuite);
}

}  // namespace tsyhost
