// How one kernel parameter sits in the parameter bank: how many slots it covers, how its metadata becomes host
// slot definitions, and which values its streams start from. The bank commands, the hiding and the render all
// count slots through slotRun, so they never disagree about which slots a parameter owns.
#pragma once
#include "AE_Effect.h"
#include "pbParameter.h"

namespace ParamMapping {

// aeUIControl ids.
enum { aePopup = 1, aeAngle = 2, aePercentSlider = 3, aeOneChannelColor = 4, aePoint = 5, aeColor = 6 };
// parameterType ids.
enum { angleDegrees = 1, percentage = 3, position = 6, colorRGB = 8, colorRGBA = 10, enumeration = 11 };

// The parameter's parameterType where it decides the control (the aeUIControl id is 0 or unknown), else 0.
int effectiveParamType(const pbParameter& p);

// True when the parameter is shown by one slot whatever its value type (popup, angle, point, colour, ...).
bool takesOneSlot(const pbParameter& p);

// Slots the parameter covers from bank index `first`: 0 without a slot, and never past the end of the bank.
int slotRun(const pbParameter& p, int first);

// The host's 16.16 fixed point of x: the single-precision product rounded half away from zero, saturated to the
// 32-bit range (NaN gives 0).
PF_Fixed toFixed(float x);
// An 8-bit channel: x times 255 truncated toward zero, clamped to 0..255 (NaN gives 0).
A_u_char toByte(float x);

// The name slot k of a run of n shows: the parameter's shown name, or for n > 1 a cut of it followed by "[k]".
void slotName(const pbParameter& p, int k, int n, char (&name)[32]);

// Popup choices count from 1 on the host; the kernel's enumeration counts from 0.
inline PF_ParamValue popupChoice(int32_t kernelValue) {
  return kernelValue >= 32767 ? 32767 : (kernelValue < 0 ? 1 : kernelValue + 1);
}

// Sets up the definitions of the n slots of the parameter's run (defs[k] is the slot at first + k) from its
// metadata. `popupText` receives the choice text a popup slot points at; it returns the address to store in the
// definition (the caller keeps the memory alive while the host reads it), or null to leave the names unchanged.
void setupSlots(const pbParameter& p, PF_ParamDef* const defs[], int n, A_long layerWidth, A_long layerHeight,
                const char* (*popupText)(void* context, const aeString& text), void* context);

// The value a slot's stream starts from when a file is chosen.
struct StreamDefault {
  enum Kind { OneD, TwoD, Color } kind;
  double v[4];  // OneD: v[0]; TwoD: x, y; Color: alpha, red, green, blue
};
StreamDefault streamDefault(const pbParameter& p, int k, A_long layerWidth, A_long layerHeight);

}  // namespace ParamMapping
