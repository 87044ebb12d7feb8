/*
 * Gives a parameter its first bank slot through three checks in order: an explicit UI control,
 * then the parameter type, then the value view of its variable type. Each block has its own cursor
 * that only moves forward, so parameters declared earlier get slots first and a full block refuses
 * later ones.
 */
#include "SlotAssigner.h"

#include "ParamMapping.h"
#include "pbVariable.h"

int SlotAssigner::take(int& next, const ParameterBank::Block& block, int n) {
  // A request that does not fit leaves the cursor where it was, so a smaller later request can
  // still fit. With end 10 and next 8, a request for 3 gives -1 and a following request for 2
  // gives 8.
  if (n <= 0 || next + n > block.end) return -1;
  const int first = next;
  next += n;
  return first;
}

int SlotAssigner::assign(int aeUIControl, int parameterType, int type) {
  using namespace ParameterBank;
  using namespace ParamMapping;
  // An explicit control decides alone, even when its block is full.
  switch (aeUIControl) {
    case aePopup:
      return take(popup_, kPopups, 1);
    case aeAngle:
      return take(angle_, kAngles, 1);
    case aePercentSlider:
    case aeOneChannelColor:
      return take(fixed_, kFixedSliders, 1);
    case aePoint:
      return take(point_, kPoints, 1);
    case aeColor:
      return take(color_, kColors, 1);
    default:
      break;
  }
  switch (parameterType) {
    case angleDegrees:
      return take(angle_, kAngles, 1);
    case position:
      return take(point_, kPoints, 1);
    case colorRGB:
    case colorRGBA:
      return take(color_, kColors, 1);
    case enumeration:
      return take(popup_, kPopups, 1);
    default:
      break;
  }
  // Vector types take one consecutive slot per component.
  const int n = pbComponentCount(type);
  switch (pbTypeInfo(type).view) {
    case pbValueView::Integer:
      return take(slider_, kSliders, n);
    case pbValueView::Float:
      return take(fixed_, kFixedSliders, n);
    case pbValueView::Byte:
      return take(checkbox_, kCheckboxes, n);
    default:
      return -1;
  }
}
