// The tokens a GLSL compiler parses, as the driver's preprocessor (Mesa's glcpp) hands them on: directives obeyed,
// groups whose condition fails left out, macros expanded, and the result read again the way the compiler reads
// the text the preprocessor prints, so that tokens that meet with no space between them join. Whatever decides
// which tokens reach the compiler follows the driver: how it reads the text (ShaderPreprocessorLexer.h), works
// out conditions (ShaderCondition.h) and expands macros (ShaderMacros.h), and which lines of a call's arguments
// it reads as one.
//
// A condition on what only the driver knows (the names of its extensions) has every group of its chain read. A
// macro defined or undefined in such a group is the driver's one way or the other, and so are the lines after a
// #line there: expanding such a macro, or a line the driver would read as another conditional directive whether
// it skips the group or not, is a finding, since the check cannot follow both ways.
//
// The preprocessor's work is held to a budget (ShaderPreprocessorToken.h), and the reading stops at the first limit
// passed. Nothing here recurses. Where the driver fails the shader (a line it cannot parse), it goes no further
// and compiles nothing, so the reading may go on as it likes; where it only reports an error and goes on, the
// reading goes on the driver's way, as the driver's work goes on too.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "ShaderLexer.h"
#include "ShaderLimits.h"
#include "ShaderMacros.h"
#include "ShaderPreprocessorLexer.h"
#include "ShaderPreprocessorToken.h"

class ShaderPreprocessor : public ShaderTokenSource {
 public:
  ShaderPreprocessor(std::string_view text, const ShaderLimitValues& limits, ShaderLimitFinding& finding);

  bool peek(ShaderToken& t) override;
  void take() override { buffered_ = false; }
  // A limit was passed; the finding says which.
  bool stopped() const { return budget_.stopped(); }

 private:
  using Keyword = ShaderPreprocessorLexer::Keyword;
  // Whether the driver reads the current group: surely, surely not, or either, as a condition only it decides.
  enum class Mode : uint8_t { Kept, Skipped, Either };
  // The states the driver's reading of a chain of groups may be in: reading this group, seeking the group to read
  // (no condition held yet), or seeking the #endif (one held, or the chain lies in a group left out).
  enum State : uint8_t { Taking = 1, Seeking = 2, Done = 4 };
  struct Group {
    uint8_t states;
    bool hasElse;
  };
  // What a #line sets for the lines after it.
  struct Renumbering {
    bool any = false;
    int32_t line = 0;
    bool hasSource = false;
    int32_t source = 0;
    bool known = true;
  };

  bool next(ShaderToken& t);
  // Reads lines (obeying directives) up to one of text whose expansion is begun; false at the end.
  bool readLine();
  Mode mode() const;
  uint8_t states() const { return groups_.empty() ? uint8_t(Taking) : groups_.back().states; }
  // A line of a group left out.
  void skippedLine();
  // A directive of a group kept (or maybe kept), from its keyword through its line end.
  void directive(Keyword k, Mode mode);
  void conditional(Keyword k, std::vector<PpToken>& tokens);
  void pushGroup(int value);
  void define(bool certain);
  Renumbering renumbering(std::vector<PpToken>& tokens, bool certain);
  void version(const std::vector<PpToken>& tokens);
  // The driver settles the language version at the first token it reads, and defines __VERSION__.
  void settleVersion(int64_t version);
  // A condition's value: 1, 0, or -1 when only the driver knows.
  int condition(std::vector<PpToken>& tokens);
  // The tokens of the expansion of a #line, gathered.
  void expandAll(std::vector<PpToken>& tokens, std::vector<PpToken>& into);
  // A line of text, with the lines a macro call's name or arguments run on to; false when it has no token.
  bool textLine(Mode mode);
  // For a line of a group the driver may or may not read: the conditional directive it would find there while
  // skipping, which must be the one it finds while reading.
  Keyword skippingView();
  bool diverges(uint32_t line);

  // The compiler's tokens of what the preprocessor prints, a run of tokens with no space between at a time.
  void add(const PpToken& t);
  void flush();

  PpBudget budget_;
  PpTexts texts_;
  ShaderPreprocessorLexer lexer_;
  PpMacros macros_;
  PpExpansion expansion_;
  std::vector<Group> groups_;
  bool versionSettled_ = false;
  std::vector<PpToken> line_, scratch_, expanded_;
  bool inLine_ = false;  // a line's expansion is under way
  struct Piece {
    std::string_view text;
    uint32_t line;
    PpToken::Kind kind;
  };
  std::vector<Piece> run_;
  std::vector<ShaderToken> ready_;
  size_t readyAt_ = 0;
  ShaderToken buffer_;
  bool buffered_ = false;
};
