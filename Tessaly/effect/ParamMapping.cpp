/*
 * Turns a graph parameter into After Effects parameter definitions and stream defaults. A
 * parameter takes one slot, or one per component of its type, capped at the bank's end. setupSlots
 * names each slot and fills the first or every definition, chosen by UI control first, then by
 * effective parameter type, then by the type's value view. streamDefault gives the default of the
 * k-th slot, checking point, colour and popup before the value view. Floats reach the host's 16.16
 * fixed point through toFixed, and colour channels reach bytes through toByte.
 */
#include "ParamMapping.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ParameterBank.h"

namespace ParamMapping {

namespace {

// Float bounds at or beyond ±32767 count as unbounded and become kFixedLimit, the largest whole
// value in 16.16 fixed point.
constexpr float kSliderLimit = 32767.0f;
constexpr PF_Fixed kFixedLimit = 32767 * 65536;

// Items are separated by '|', so "a|b|c" gives 3; an empty text still counts as one item.
int popupItemCount(const aeString& text) {
  int n = 1;
  for (char c : text)
    if (c == '|') ++n;
  return n;
}

// Clamps into the short range, so 40000 gives 32767.
A_short toShort(int32_t v) { return static_cast<A_short>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

// A percentage of the layer's extent; a layer without extent leaves the centre.
PF_Fixed percentOf(float value, A_long extent) {
  // 50 * 65536 is 50 percent in fixed point.
  if (extent <= 0) return 50 * 65536;
  // Example: 480 on a width of 1920 gives 25 percent, which is 25 * 65536.
  return toFixed(value * 100.0f / static_cast<float>(extent));
}

void setupPopup(PF_ParamDef& d, int32_t dflt, int choices, const aeString& text,
                const char* (*popupText)(void*, const aeString&), void* context) {
  d.u.pd.value = popupChoice(dflt);
  d.u.pd.dephault = toShort(popupChoice(dflt));
  d.u.pd.num_choices = toShort(choices);
  // The names are set only when the callback gives text; otherwise the definition keeps the names
  // it already held.
  if (const char* names = popupText ? popupText(context, text) : nullptr) d.u.pd.names = names;
}

void setupAngle(PF_ParamDef& d, const pbParameter& p) {
  d.u.ad.dephault = toFixed(p.defaultValue.f[0]);
  d.u.ad.valid_min = toFixed(p.minValue.f[0]);
  d.u.ad.valid_max = toFixed(p.maxValue.f[0]);
}

void setupFixed(PF_ParamDef& d, const pbParameter& p, A_short displayFlags) {
  d.u.fd.dephault = toFixed(p.defaultValue.f[0]);
  d.u.fd.valid_min = d.u.fd.slider_min = toFixed(p.minValue.f[0]);
  d.u.fd.valid_max = d.u.fd.slider_max = toFixed(p.maxValue.f[0]);
  d.u.fd.display_flags = displayFlags;
  d.flags |= PF_ParamFlag_START_COLLAPSED;
}

void setupPoint(PF_ParamDef& d, const pbParameter& p, bool relative, A_long width, A_long height) {
  if (relative) {
    // The relative default is a fraction of the layer, so 0.5 becomes 50 percent.
    d.u.td.x_dephault = toFixed(p.aePointRelativeDefaultValue.x * 100.0f);
    d.u.td.y_dephault = toFixed(p.aePointRelativeDefaultValue.y * 100.0f);
  } else {
    d.u.td.x_dephault = percentOf(p.defaultValue.f[0], width);
    d.u.td.y_dephault = percentOf(p.defaultValue.f[1], height);
  }
}

void setupColor(PF_ParamDef& d, const pbParameter& p) {
  const float* c = p.defaultValue.f;
  // PF_Pixel holds alpha first, so the RGBA default (r, g, b, a) is stored as {a, r, g, b}.
  d.u.cd.dephault = PF_Pixel{toByte(c[3]), toByte(c[0]), toByte(c[1]), toByte(c[2])};
}

}  // namespace

int effectiveParamType(const pbParameter& p) {
  // Any control from 1 to aeColor hides the parameter's own type by giving 0, so only the control
  // picks the setup; 0 or a larger control leaves the type in charge.
  return (p.aeUIControl == 0 || p.aeUIControl > aeColor) ? p.parameterType : 0;
}

bool takesOneSlot(const pbParameter& p) {
  // These controls each map onto one host widget, whatever the type's component count.
  if (p.aeUIControl >= aePopup && p.aeUIControl <= aeColor) return true;
  switch (effectiveParamType(p)) {
    case angleDegrees:
    case position:
    case colorRGB:
    case colorRGBA:
    case enumeration:
      return true;
    default:
      return false;
  }
}

int slotRun(const pbParameter& p, int first) {
  if (first < 0 || first >= ParameterBank::kCount) return 0;
  // Example: a four-component type starting two slots before kCount gets 2 slots, and its last two
  // components get none.
  const int n = takesOneSlot(p) ? 1 : pbComponentCount(p.type);
  const int room = ParameterBank::kCount - first;
  return n < room ? n : room;
}

PF_Fixed toFixed(float x) {
  const float scaled = x * 65536.0f;
  // NaN gives 0 and values outside the int32 range saturate; the rest round half away from zero,
  // so 1.5 gives 98304.
  if (std::isnan(scaled)) return 0;
  if (scaled >= 2147483647.0f) return 2147483647;
  // The minimum is written as -2147483647 - 1 because the literal 2147483648 alone does not fit in
  // int.
  if (scaled <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<PF_Fixed>(scaled < 0 ? scaled - 0.5f : scaled + 0.5f);
}

A_u_char toByte(float x) {
  const float scaled = x * 255.0f;
  // The negated test also sends NaN to 0; values in range truncate, so 0.999 gives 254.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<A_u_char>(scaled);
}

void slotName(const pbParameter& p, int k, int n, char (&name)[32]) {
  const char* shown = p.aeDisplayName[0] ? p.aeDisplayName : (p.displayName[0] ? p.displayName : p.name);
  if (n <= 1) {
    pbCopyName(name, shown);
    return;
  }
  // The name and its index must fit 31 characters: 28 characters plus "[9]", or 27 plus "[12]",
  // leave room for the terminator in 32 bytes.
  const int keep = n >= 10 ? 27 : 28;
  std::snprintf(name, sizeof name, "%.*s[%d]", keep, shown, k);
}

void setupSlots(const pbParameter& p, PF_ParamDef* const defs[], int n, A_long width, A_long height,
                const char* (*popupText)(void*, const aeString&), void* context) {
  if (n <= 0) return;
  for (int k = 0; k < n; ++k) slotName(p, k, n, defs[k]->name);
  PF_ParamDef& first = *defs[0];

  switch (p.aeUIControl) {
    case aePopup: {
      const int items = popupItemCount(p.aePopupString);
      const int32_t max = p.maxValue.i[0];
      // The popup offers one more choice than the larger of its item count and its maximum, so
      // "a|b" with a maximum of 5 gives 6.
      setupPopup(first, p.defaultValue.i[0], 1 + (items > max ? items : max), p.aePopupString, popupText, context);
      return;
    }
    case aeAngle:
      setupAngle(first, p);
      first.flags |= PF_ParamFlag_START_COLLAPSED;
      return;
    case aePercentSlider:
    case aeOneChannelColor:
      setupFixed(first, p, p.aeUIControl == aePercentSlider ? PF_ValueDisplayFlag_PERCENT : PF_ValueDisplayFlag_PIXEL);
      return;
    case aePoint:
      setupPoint(first, p, p.hasAePointRelativeDefaultValue, width, height);
      return;
    case aeColor:
      setupColor(first, p);
      return;
    default:
      break;
  }
  switch (effectiveParamType(p)) {
    case angleDegrees:
      setupAngle(first, p);
      return;
    case percentage:
      setupFixed(first, p, PF_ValueDisplayFlag_PERCENT);
      return;
    case position:
      setupPoint(first, p, false, width, height);
      return;
    case colorRGB:
    case colorRGBA:
      setupColor(first, p);
      return;
    case enumeration:
      // The maximum is cut to a short before 1 is added, so it gives the choice count.
      setupPopup(first, p.defaultValue.i[0], static_cast<A_short>(p.maxValue.i[0]) + 1, p.enumValues, popupText,
                 context);
      return;
    default:
      break;
  }
  switch (pbTypeInfo(p.type).view) {
    case pbValueView::Float:
      for (int k = 0; k < n; ++k) {
        PF_FixedSliderDef& fd = defs[k]->u.fd;
        // Each component k takes its own default and range from the k-th float.
        fd.dephault = toFixed(p.defaultValue.f[k]);
        fd.valid_min = fd.slider_min = p.minValue.f[k] > -kSliderLimit ? toFixed(p.minValue.f[k]) : -kFixedLimit;
        fd.valid_max = fd.slider_max = p.maxValue.f[k] < kSliderLimit ? toFixed(p.maxValue.f[k]) : kFixedLimit;
        fd.display_flags = 0;
        defs[k]->flags |= PF_ParamFlag_START_COLLAPSED;
      }
      return;
    case pbValueView::Integer:
      for (int k = 0; k < n; ++k) {
        PF_SliderDef& sd = defs[k]->u.sd;
        sd.dephault = p.defaultValue.i[k];
        sd.valid_min = sd.slider_min = p.minValue.i[k];
        sd.valid_max = sd.slider_max = p.maxValue.i[k];
        defs[k]->flags |= PF_ParamFlag_START_COLLAPSED;
      }
      return;
    case pbValueView::Byte:
      // Booleans take only a default, which is nonzero when the byte is set.
      for (int k = 0; k < n; ++k) defs[k]->u.bd.dephault = static_cast<PF_Boolean>(p.defaultValue.b[k]);
      return;
    default:
      return;
  }
}

StreamDefault streamDefault(const pbParameter& p, int k, A_long width, A_long height) {
  StreamDefault s{StreamDefault::OneD, {0, 0, 0, 0}};
  const float* d = p.defaultValue.f;
  const int type = effectiveParamType(p);
  if (p.aeUIControl == aePoint || type == position) {
    s.kind = StreamDefault::TwoD;
    if (p.aeUIControl == aePoint && p.hasAePointRelativeDefaultValue) {
      // Unlike setupPoint's percentage, the stream default is in pixels, so 0.5 on a width of 1920
      // gives 960.
      s.v[0] = static_cast<float>(width) * p.aePointRelativeDefaultValue.x;
      s.v[1] = static_cast<float>(height) * p.aePointRelativeDefaultValue.y;
    } else {
      s.v[0] = d[0];
      s.v[1] = d[1];
    }
    return s;
  }
  if (p.aeUIControl == aeColor || type == colorRGB || type == colorRGBA) {
    s.kind = StreamDefault::Color;
    // RGB has no alpha of its own to read, so it is opaque at 1.0; alpha leads, as in the pixel
    // order.
    s.v[0] = type == colorRGB ? 1.0 : d[3];
    s.v[1] = d[0];
    s.v[2] = d[1];
    s.v[3] = d[2];
    return s;
  }
  if (p.aeUIControl == aePopup || type == enumeration) {
    s.v[0] = popupChoice(p.defaultValue.i[0]);
    return s;
  }
  switch (pbTypeInfo(p.type).view) {
    case pbValueView::Float:
      s.v[0] = d[k];
      break;
    case pbValueView::Integer:
      s.v[0] = p.defaultValue.i[k];
      break;
    case pbValueView::Byte:
      s.v[0] = p.defaultValue.b[k] ? 1.0 : 0.0;
      break;
    default:
      break;
  }
  return s;
}

}  // namespace ParamMapping
