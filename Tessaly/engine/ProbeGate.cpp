/*
 * Reads TSY_SHADER_MODEL; the check is on unless it is exactly "off".
 */
#include "ProbeGate.h"

#include <cstdlib>
#include <cstring>

bool shaderModelOn() {
  const char* setting = std::getenv("TSY_SHADER_MODEL");
  return !setting || std::strcmp(setting, "off") != 0;
}
