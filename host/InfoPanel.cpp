/*
 * Implements the Info panel calls of the advanced app suite by recording each call's name, text
 * lines and colour on the active host's InfoPanel, then answering with the code a test set there.
 * The remaining suite entries do nothing and succeed.
 */
#include "InfoPanel.h"

#include "AE_AdvAppSuite.h"
#include "SimHost.h"

namespace tsyhost {

namespace {

// Null pointers stay null so a test can tell which lines the plug-in left out.
InfoPanel::Line line(const A_char* s) { return s ? InfoPanel::Line(s) : std::nullopt; }

PF_Err draw(const char* call, std::vector<InfoPanel::Line> lines, PF_Pixel color = PF_Pixel{}) {
  SimHost* host = SimHost::active();
  // Without an active host nothing is recorded and the call fails.
  if (!host) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  host->infoPanel().record(InfoPanel::Draw{call, std::move(lines), color});
  return host->infoPanel().answer;
}

PF_Err nothing() { return PF_Err_NONE; }

PF_Err infoDrawText(const A_char* l1, const A_char* l2) { return draw("PF_InfoDrawText", {line(l1), line(l2)}); }

PF_Err infoDrawColor(PF_Pixel color) { return draw("PF_InfoDrawColor", {}, color); }

PF_Err infoDrawText3(const A_char* l1, const A_char* l2, const A_char* l3) {
  return draw("PF_InfoDrawText3", {line(l1), line(l2), line(l3)});
}

PF_Err infoDrawText3Plus(const A_char* l1, const A_char* l2r, const A_char* l2l, const A_char* l3r,
                         const A_char* l3l) {
  return draw("PF_InfoDrawText3Plus", {line(l1), line(l2r), line(l2l), line(l3r), line(l3l)});
}

PF_Err appendInfoText(const A_char* text) { return draw("PF_AppendInfoText", {line(text)}); }

// Entries follow the suite's field order, so the first six are the calls answered by nothing.
const PF_AdvAppSuite1 kAdvAppSuite1 = {nothing,      nothing,       nothing,       nothing,
                                       nothing,      nothing,       infoDrawText,  infoDrawColor,
                                       infoDrawText3, infoDrawText3Plus, appendInfoText};

}  // namespace

void registerAdvAppSuite(SuiteRegistry& registry) { registry.add(kPFAdvAppSuite, kPFAdvAppSuiteVersion1, &kAdvAppSuite1); }

}  // namespace tsyhost
