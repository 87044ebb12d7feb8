/*
 * Maps metadata words to ids by their index in two tables. The comparison is exact, and the first
 * match wins; null or unknown text gives 0, the same as the empty first entry.
 */
#include "pbParameter.h"

#include <cstring>

namespace {

template <size_t N>
int32_t lookup(char const* const (&table)[N], char const* text) {
  if (!text) return 0;
  for (size_t i = 0; i < N; ++i)
    if (std::strcmp(table[i], text) == 0) return static_cast<int32_t>(i);
  return 0;
}

char const* const kParamTypes[] = {"",         "angleDegrees", "angleRadians", "percentage", "time",
                                   "inputSize", "position",    "colorLAB",     "colorRGB",   "colorCMYK",
                                   "colorRGBA", "enum",        "frame",        "time"};
char const* const kUIControls[] = {"", "aePopup", "aeAngle", "aePercentSlider", "aeOneChannelColor", "aePoint",
                                   "aeColor"};

}  // namespace

int32_t pbParameter::getParamTypeID(char const* text, bool asTimeAlias) {
  int32_t id = lookup(kParamTypes, text);
  // "time" stands at both index 4 and index 13. The lookup always finds 4 first, so 13 is reached
  // only through asTimeAlias.
  return (id == 4 && asTimeAlias) ? 13 : id;
}

int32_t pbParameter::getAeUIControlID(char const* text) { return lookup(kUIControls, text); }
