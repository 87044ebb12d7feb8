/*
 * Turns the host's slot definitions for one kernel parameter into the value union the kernel reads
 * in a frame. currentValue sizes the parameter's run with slotRun and reads its first slot through
 * a SlotSource. It then picks a reading by the aeUIControl id, then by the effective parameter
 * type, and only then by the value view of the parameter's type. Fixed-point and 8-bit values go
 * back to floats, and popup choices are shifted to count from 0.
 */
#include "ParamValues.h"

#include <cstdint>

#include "ParamMapping.h"

namespace ParamValues {

namespace {

// In 16.16 fixed point 65536 stands for 1.0, so 98304 reads as 1.5.
constexpr double kFromFixed = 1.0 / 65536.0;

// The product is taken in double and only then narrowed to float.
float fromFixed(PF_Fixed v) { return static_cast<float>(v * kFromFixed); }
// 255 gives 1.0 and 0 gives 0.0.
float channel(A_u_char c) { return static_cast<float>(c) / 255.0f; }

// The kernel counts a popup's choices from 0, the host from 1. The host never shows a choice below its first, so
// the lowest value it could hand in has nothing below it to stand for and stays the lowest.
int32_t fromChoice(A_long choice) { return choice == INT32_MIN ? INT32_MIN : choice - 1; }

}  // namespace

float ratio(A_long num, A_u_long den) {
  if (num == 0 || den == 0) return 1.0f;
  return static_cast<float>(num) / static_cast<float>(den);
}

pbValueUnion currentValue(const pbParameter& p, int first, SlotSource& source, float dx, float dy) {
  using namespace ParamMapping;
  pbValueUnion v;
  const int n = slotRun(p, first);
  // A parameter without a slot, or a first slot that cannot be read, gets the union as
  // default-constructed.
  if (n <= 0) return v;
  const PF_ParamDef* d = source.slot(first);
  if (!d) return v;
  // A zero factor would divide by zero, so it counts as no downsampling; at dx 0.5 an x of 100
  // becomes 200.
  if (dx == 0.0f) dx = 1.0f;
  if (dy == 0.0f) dy = 1.0f;

  auto popup = [&] { v.i[0] = fromChoice(d->u.pd.value); };
  auto angle = [&] { v.f[0] = fromFixed(d->u.ad.value); };
  auto point = [&] {
    v.f[0] = fromFixed(d->u.td.x_value) / dx;
    v.f[1] = fromFixed(d->u.td.y_value) / dy;
  };
  auto color = [&](bool withAlpha) {
    v.f[0] = channel(d->u.cd.value.red);
    v.f[1] = channel(d->u.cd.value.green);
    v.f[2] = channel(d->u.cd.value.blue);
    if (withAlpha) v.f[3] = channel(d->u.cd.value.alpha);
  };

  // A known control id decides before the parameter type; only 0 or an unknown id falls through.
  switch (p.aeUIControl) {
    case aePopup: popup(); return v;
    case aeAngle: angle(); return v;
    case aePercentSlider:
    case aeOneChannelColor: v.f[0] = fromFixed(d->u.fd.value); return v;
    case aePoint: point(); return v;
    case aeColor: color(true); return v;
    default: break;
  }
  switch (effectiveParamType(p)) {
    case angleDegrees: angle(); return v;
    case position: point(); return v;
    // RGB leaves f[3] as it was.
    case colorRGB: color(false); return v;
    case colorRGBA: color(true); return v;
    case enumeration: popup(); return v;
    default: break;
  }
  // Only generic slots reach here: slot k fills element k, and an unreadable slot leaves its
  // element unchanged.
  const pbValueView view = pbTypeInfo(p.type).view;
  for (int k = 0; k < n; ++k) {
    const PF_ParamDef* s = k == 0 ? d : source.slot(first + k);
    if (!s) continue;
    switch (view) {
      case pbValueView::Integer: v.i[k] = s->u.sd.value; break;
      case pbValueView::Float: v.f[k] = fromFixed(s->u.fd.value); break;
      case pbValueView::Byte: v.b[k] = s->u.bd.value ? 1 : 0; break;
      default: break;
    }
  }
  return v;
}

}  // namespace ParamValues
