/*
 * Tests for two text outputs. _printf formats into a bounded buffer and writes the result to
 * stdout. dprintf formats the same way and draws the result through the host's info panel as three
 * lines. Both keep at most 1023 bytes of output. Both report a format string of 1024 bytes or more
 * as too large instead of formatting it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "HostFixture.h"
#include "AEO_AdvApp.h"
#include "aeTextOutput.h"

namespace {

typedef std::optional<std::string> L;

// Uses gtest's internal stdout capture to return exactly what f printed.
std::string printed(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

TEST(TextOutput, PrintfWritesExactlyItsTextAtTheBoundaries) {
  const std::string f1023(1023, 'x'), f1024(1024, 'y');
  const struct {
    std::function<void()> call;
    std::string expected;
  } rows[] = {
      {[] { _printf("Entry Render\n"); }, "Entry Render\n"},
      {[&] { _printf("%s", f1023.c_str()); }, f1023},
      {[&] { _printf(f1023.c_str()); }, f1023},  // a literal-free format of 1023 bytes still fits
      {[&] { _printf(f1024.c_str()); }, "_printf error ;Message too large\n"},
      {[] { _printf("%2000d", 7); }, std::string(1023, ' ')},
      {[] { _printf("%s", "100% %d"); }, "100% %d"},
      {[] { _printf("%d-%s", 3, "a"); }, "3-a"},
  };
  for (auto& r : rows) EXPECT_EQ(printed(r.call), r.expected);
}

class InfoText : public HostFixture {
 protected:
  std::vector<L> linesOf(size_t i) { return host.infoPanel().draws().at(i).lines; }
};

TEST_F(InfoText, LineFeedsSplitIntoThreeLinesWithNullDistinctFromEmpty) {
  const struct {
    std::string text;
    std::vector<L> lines;
  } rows[] = {
      {"a\nb\nc\nd", {L("a"), L("b"), L("c\nd")}},
      {"a\n", {L("a"), L(""), std::nullopt}},
      {"a\nb\n", {L("a"), L("b"), L("")}},
      {"a", {L("a"), std::nullopt, std::nullopt}},
      {"", {L(""), std::nullopt, std::nullopt}},
      {"\n\n", {L(""), L(""), L("")}},
      {"50% of %s", {L("50% of %s"), std::nullopt, std::nullopt}},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Routing the text through "%s" keeps its own percent signs literal, as the last row shows.
    EXPECT_EQ(dprintf(*host.suites().basic(), "%s", rows[i].text.c_str()), 0);
    EXPECT_EQ(host.infoPanel().draws().at(i).call, "PF_InfoDrawText3");
    EXPECT_EQ(linesOf(i), rows[i].lines) << i;
  }
}

TEST_F(InfoText, OversizedFormatShowsTheErrorAndLongOutputIsCut) {
  const std::string f1024(1024, 'y');
  dprintf(*host.suites().basic(), f1024.c_str());
  EXPECT_EQ(linesOf(0), (std::vector<L>{L("dprintf error ;Message too large"), L(""), std::nullopt}));
  dprintf(*host.suites().basic(), "%s", std::string(3000, 'z').c_str());
  // A 3000-byte argument is cut to its first 1023 bytes.
  EXPECT_EQ(linesOf(1)[0], std::string(1023, 'z'));
}

TEST_F(InfoText, ReturnsTheHostsCode) {
  host.infoPanel().answer = 9;
  EXPECT_EQ(dprintf(*host.suites().basic(), "x"), 9);
  // Once the suite is withheld, dprintf returns the suite lookup's error instead of drawing
  // anything.
  host.suites().withhold(kPFAdvAppSuite, 1);
  EXPECT_EQ(dprintf(*host.suites().basic(), "x"), kSPSuiteNotFoundError);
}

}  // namespace
