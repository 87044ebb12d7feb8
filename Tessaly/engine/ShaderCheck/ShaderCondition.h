// The value of an #if or #elif condition as the driver's preprocessor (Mesa's glcpp) works it out, once macros are
// expanded and "defined" answered: 64-bit integers that wrap, integers read as strtoll reads them (a value past
// the largest is the largest), shifts by their count's last six bits as the processor takes them, a division or
// remainder by zero worth its left side (the driver reports it and goes on), every other name 0. The whole
// condition is worked out, as the driver does: "0 && 1 / 0" divides too.
//
// A name only the driver knows (an extension's, or one of its own) has a value only it knows, and so may the
// condition. A condition that may divide the least integer by -1 ends the driver's process (the processor traps),
// and is a finding. So is one nested deeper than a limit, which keeps the reading's stacks small.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "ShaderPreprocessorToken.h"

// Names the driver may define itself and the check cannot know: extensions, profiles, its built-ins. __LINE__,
// __FILE__ and __VERSION__ are known.
bool driverOnlyName(std::string_view name);

// strtoll(text, nullptr, 0) as the C library reads it.
int64_t conditionInteger(std::string_view text);

// A value, or one only the driver knows.
struct ConditionValue {
  int64_t v = 0;
  bool known = true;
};

// A condition's tokens read one at a time, as the expansion makes them.
class ConditionReader {
 public:
  ConditionReader(PpBudget& budget, uint32_t line) : budget_(budget), line_(line) {}
  void add(const PpToken& t);
  // 1 or 0, or -1 when only the driver knows, or when the driver cannot read the condition (it then fails the
  // shader and goes no further, so that any decision is safe); -1 too once the budget stopped on a finding.
  int finish();

 private:
  void reduce();
  // The condition cannot be read on.
  void giveUp();
  // A finding among what was read so far.
  bool check();

  PpBudget& budget_;
  uint32_t line_;
  std::vector<ConditionValue> values_;
  std::vector<uint8_t> ops_;  // operators and open parentheses waiting
  bool operand_ = true;       // an operand is due
  bool unreadable_ = false;
  bool crash_ = false;
};
