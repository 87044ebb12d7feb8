// The tokens of a shader's text as the driver's preprocessor (Mesa's glcpp) forms them, the texts it makes, and
// the budget its work is held to.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "ShaderLimits.h"

struct PpToken {
  enum Kind : uint8_t {
    Identifier,
    Defined,        // the word "defined": never a macro's name
    IntegerString,  // an integer as written: decimal, octal or hexadecimal, maybe with a u
    Integer,        // an integer the preprocessor made (a line, a source, a built-in's value), in decimal
    Indefinite,     // in a condition, a value only the driver knows (whether it defines one of its own names)
    Other,          // a number that is no integer (1.5, 08, 1e5), or a run of characters of no use to it
    Path,           // a run in double quotes
    Punctuator,     // one character, or one of << >> <= >= == != && || ++ --
    Paste,          // ##
    Hash,           // # inside a line, which the driver refuses
    Placeholder,    // an empty argument where its parameter stood: shows nothing
  };

  std::string_view text;
  uint32_t line = 0;    // the line of the shader's text ('\n' counted) that it, or the macro call that made it, is on
  int32_t cppLine = 0;  // the line the driver's preprocessor numbers it with (#line included), for __LINE__
  int32_t source = 0;   // the source number #line gave, for __FILE__
  Kind kind = Other;
  bool space : 1;    // white space or a block comment between it and the token before
  bool painted : 1;  // a macro's name met inside its own expansion: it never expands
  bool located : 1;  // cppLine and source are known: made tokens have none, lines after a #line the driver may skip
  int16_t parameter = -1;  // in a function-like macro's body, the parameter it names

  PpToken() : space(false), painted(false), located(true) {}

  bool is(std::string_view s) const { return text == s; }
  bool isPunctuator(std::string_view s) const { return kind == Punctuator && text == s; }
};
static_assert(sizeof(PpToken) <= 32, "tokens are held for every step of the budget: they are kept small");

// Texts the preprocessor makes (pasted tokens, numbers, tokens that join where they meet), kept as long as the
// tokens that show them.
class PpTexts {
 public:
  std::string_view keep(std::string text) {
    texts_.push_back(std::move(text));
    return texts_.back();
  }

 private:
  std::deque<std::string> texts_;
};

// What the preprocessor's work may cost, counted the way the driver's preprocessor spends time and memory: every
// token it reads, makes, scans or pastes, every use of a parameter and every look among the expansions under way
// is a step; the tokens it keeps cost their characters, and none may be longer than a limit. The first limit passed
// stops everything.
class PpBudget {
 public:
  PpBudget(const ShaderLimitValues& limits, ShaderLimitFinding& finding) : limits_(limits), finding_(finding) {}

  // False (and stopped) once the steps pass their limit.
  bool work(int64_t steps, uint32_t line);
  // A token the driver keeps: its length against the limit, and its characters against theirs.
  bool token(size_t length, uint32_t line);
  // A token's length against the limit alone.
  bool fits(size_t length, uint32_t line);
  // Characters the driver copies without making a token of them.
  bool characters(int64_t count, uint32_t line);
  // Stops at a finding; false.
  bool stop(ShaderLimit limit, int64_t found, uint32_t line);
  bool stopped() const { return stopped_; }
  int64_t stepsLeft() const { return limits_.of(ShaderLimit::MacroExpansion) - steps_; }
  int64_t limit(ShaderLimit l) const { return limits_.of(l); }

 private:
  const ShaderLimitValues& limits_;
  ShaderLimitFinding& finding_;
  int64_t steps_ = 0;
  int64_t characters_ = 0;
  bool stopped_ = false;
};
