// The tokens a GLSL compiler parses, as its preprocessor hands them on: macros expanded, groups whose condition
// fails left out, directives taken out. Expansion follows the driver's: a macro's name inside its own expansion
// stays as it is, an argument is expanded anew wherever the macro's text uses it, and a function-like macro's
// arguments may run on over following lines. Both the tokens that macros produce and the nesting of macro calls in
// arguments (which the driver's preprocessor recurses on) are held to limits, as are the tokens it reads in the
// lines it keeps; the reading stops at the first one passed. A condition that depends on what only the driver
// knows (its extensions, "GL_..." and "__..." names) has every group of its chain kept, so that the measure covers
// whichever the driver takes.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ShaderLexer.h"
#include "ShaderLimits.h"

class ShaderPreprocessor : public ShaderTokenSource {
 public:
  ShaderPreprocessor(std::string_view text, const ShaderLimitValues& limits, ShaderLimitFinding& finding);
  ~ShaderPreprocessor() override;
  ShaderPreprocessor(const ShaderPreprocessor&) = delete;
  ShaderPreprocessor& operator=(const ShaderPreprocessor&) = delete;

  bool peek(ShaderToken& t) override;
  void take() override { buffered_ = false; }
  // A limit was passed; the finding says which.
  bool stopped() const { return stopped_; }

  struct Macro {
    bool function = false;
    std::vector<std::string_view> parameters;
    std::vector<ShaderToken> body;
    int active = 0;  // expansions of it under way
  };
  class Expansion;

 private:
  struct Condition {
    bool active;       // this group's lines are read
    bool taken;        // a group of this chain was taken
    bool every;        // every group of this chain is read
    bool outerActive;  // the chain itself lies in lines that are read
  };

  bool next(ShaderToken& t);
  // The next logical line from the lexer; false at the end of the text or once the budget is spent.
  bool lexLine(std::vector<ShaderToken>& tokens, bool& isDirective);
  // The next line to expand (directives obeyed, groups left out skipped); false at the end of the text.
  bool readTextLine(std::vector<ShaderToken>& tokens);
  // The following line, for a macro call that goes on past its line's end; false when it is a directive (kept
  // for later) or the text has ended.
  bool continueLine(std::vector<ShaderToken>& tokens);
  void directive(const std::vector<ShaderToken>& tokens);
  void define(const std::vector<ShaderToken>& tokens);
  // A condition's value: 1 or 0, or -1 when it depends on what only the driver knows.
  int condition(const std::vector<ShaderToken>& tokens, size_t from);
  bool active() const { return conditions_.empty() || conditions_.back().active; }

  // Counts tokens that macros make; false (and stopped) once past the limit.
  bool produced(size_t count, uint32_t line);
  bool stop(ShaderLimit limit, int64_t found, uint32_t line);
  // A token whose text the preprocessor made (pasted, or a line number).
  ShaderToken madeToken(std::string text, ShaderToken::Kind kind, uint32_t line);
  Macro* macro(std::string_view name);

  friend class Expansion;

  ShaderLexer lexer_;
  const ShaderLimitValues& limits_;
  ShaderLimitFinding& finding_;
  std::unordered_map<std::string_view, Macro> macros_;
  std::vector<Condition> conditions_;
  std::deque<std::string> madeTexts_;
  std::vector<ShaderToken> pendingDirective_;
  bool hasPendingDirective_ = false;
  std::unique_ptr<Expansion> line_;
  std::vector<ShaderToken> lineTokens_;  // the next line's, kept to reuse its storage
  int64_t produced_ = 0;
  ShaderToken buffer_;
  bool buffered_ = false;
  bool stopped_ = false;
};
