// What the plug-in showed the user: Info panel texts and colours, and reports.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "AE_Effect.h"
#include "SuiteRegistry.h"

namespace tsyhost {

class InfoPanel {
 public:
  typedef std::optional<std::string> Line;  // a null line is not the same as an empty one
  struct Draw {
    std::string call;  // "PF_InfoDrawText", "PF_InfoDrawText3", ...
    std::vector<Line> lines;
    PF_Pixel color{};
  };

  void record(Draw d) { draws_.push_back(std::move(d)); }
  void report(const std::string& text) { reports_.push_back(text); }

  const std::vector<Draw>& draws() const { return draws_; }
  const std::vector<std::string>& reports() const { return reports_; }
  void clear() {
    draws_.clear();
    reports_.clear();
  }

  // Every Info panel call answers with this code (it still records what it was given).
  A_Err answer = 0;

 private:
  std::vector<Draw> draws_;
  std::vector<std::string> reports_;
};

void registerAdvAppSuite(SuiteRegistry& registry);

}  // namespace tsyhost
