// A kernel or graph parameter with its metadata.
#pragma once
#include <cstdint>

#include "aeString.h"
#include "pbValueUnion.h"
#include "pbVariable.h"

class pbParameter : public pbVariable {
 public:
  pbParameter() = default;
  pbParameter(const pbParameter&) = default;
  pbParameter& operator=(const pbParameter&) = default;

  void setDisplayName(char const* text) { pbCopyName(displayName, text); }
  void setAeDisplayName(char const* text) { pbCopyName(aeDisplayName, text); }
  void setEnumValues(const aeString& text) { enumValues = text.c_str(); }
  void setAePopupString(const aeString& text) { aePopupString = text.c_str(); }

  // Id of a "parameterType" text; "time" is 4, or 13 when asTimeAlias is true. 0 for null or unknown text.
  static int32_t getParamTypeID(char const* text, bool asTimeAlias);
  // Id of an "aeUIControl" text; 0 for null or unknown text.
  static int32_t getAeUIControlID(char const* text);

  pbValueUnion defaultValue;
  pbValueUnion minValue;
  pbValueUnion maxValue;
  int32_t parameterType = 0;
  int32_t aeUIControl = 0;
  char displayName[32] = {};
  char aeDisplayName[32] = {};
  bool hasAePointRelativeDefaultValue = false;
  struct {
    float x;
    float y;
  } aePointRelativeDefaultValue = {0.0f, 0.0f};
  aeString enumValues;
  aeString aePopupString;
};
