/*
 * Forwards each Info panel request to the host through callOnce, which acquires the advanced-app
 * suite for that one call and releases it right after, whatever the call returned; nothing is kept
 * between calls.
 */
#include "AEO_AdvApp.h"

namespace AEO {

// S names the suite whose member functions each wrapper hands to callOnce.
typedef PF_AdvAppSuite1 S;

PF_Err AdvApp::InfoDrawText(SPBasicSuite& basic, char const* line1, char const* line2) {
  return callOnce(basic, &S::PF_InfoDrawText, line1, line2);
}

PF_Err AdvApp::InfoDrawText3(SPBasicSuite& basic, char const* line1, char const* line2, char const* line3) {
  return callOnce(basic, &S::PF_InfoDrawText3, line1, line2, line3);
}

PF_Err AdvApp::InfoDrawText3Plus(SPBasicSuite& basic, char const* line1, char const* line2Right,
                                 char const* line2Left, char const* line3Right, char const* line3Left) {
  return callOnce(basic, &S::PF_InfoDrawText3Plus, line1, line2Right, line2Left, line3Right, line3Left);
}

PF_Err AdvApp::InfoDrawColor(SPBasicSuite& basic, PF_Pixel color) {
  return callOnce(basic, &S::PF_InfoDrawColor, color);
}

}  // namespace AEO
