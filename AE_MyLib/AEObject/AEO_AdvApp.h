// AEO::AdvApp: text and colour in the host's Info panel, each through a suite acquired for that one call. Every
// function returns the host's code.
#pragma once
#include "AEO_Base.h"
#include "AE_AdvAppSuite.h"

AEO_SUITE(PF_AdvAppSuite1, kPFAdvAppSuite, kPFAdvAppSuiteVersion1)

namespace AEO {

struct AdvApp {
  static PF_Err InfoDrawText(SPBasicSuite& basic, char const* line1, char const* line2);
  static PF_Err InfoDrawText3(SPBasicSuite& basic, char const* line1, char const* line2, char const* line3);
  static PF_Err InfoDrawText3Plus(SPBasicSuite& basic, char const* line1, char const* line2Right,
                                  char const* line2Left, char const* line3Right, char const* line3Left);
  static PF_Err InfoDrawColor(SPBasicSuite& basic, PF_Pixel color);
};

}  // namespace AEO
