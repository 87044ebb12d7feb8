// A shader's text read the way the driver's preprocessor (Mesa's glcpp) reads it, which decides what its compiler
// is given:
// - A backslash before a line end joins the two lines, anywhere, before anything else is read; for each such join
//   a line end is put back after the next line end, so that lines keep their numbers, as the driver does it.
// - A line ends at "\r\n", "\n\r", "\r" or "\n". Block comments are white space and may span lines (the line goes
//   on after them); a line comment is no white space at all.
// - Tokens are the driver's: an integer apart from other numbers, a quoted run, a run of characters it has no use
//   for, "defined", and only the two-character operators it knows.
// - After a '#' that begins a line, the directive's keyword is found as the driver finds it, by its first letters
//   ("#ifdefX" is "#ifdef X"; "#pragma" and "#extension" take the rest of the line as it stands).
// - In a group left out, the driver reads no token of a line, so the first '#' anywhere in it that is not half of
//   a "##" begins a directive, and past a word it does not know it looks on for a keyword ("x #endif" and
//   "#x endif" both end the group).
// Lines are numbered twice: by the shader's '\n' (where findings point) and as the driver numbers them (#line
// included), for __LINE__.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ShaderPreprocessorToken.h"

class ShaderPreprocessorLexer {
 public:
  enum class Keyword : uint8_t {
    None,
    Version,
    Pragma,
    Include,
    Line,
    Ifdef,
    Ifndef,
    If,
    Elif,
    Else,
    Endif,
    Error,
    Define,
    Undef
  };

  ShaderPreprocessorLexer(std::string_view text, PpBudget& budget);

  bool atEnd() const { return pos_ >= text_.size(); }
  // The '\n'-counted line the reading stands on.
  uint32_t currentLine() { return lineOf(pos_); }
  // At the start of a line: passes its blanks and comments; true when it begins with '#', which is then taken.
  bool takeHash();
  // After the '#' of a line in a group that is kept: the directive's keyword, taken; None when the driver finds no
  // directive there (a '#' alone, or a character that begins no keyword, which is taken).
  Keyword keyword();
  // A line of a group left out, from its start: passes over it up to the keyword of the conditional directive the
  // driver finds in it (#if, #ifdef, #ifndef, #elif, #else or #endif), which is taken and returned; None when there
  // is none, the rest of the line then passed over too.
  Keyword skippedLine();
  // The tokens from here to the line's end (which is left), each charged to the budget; false once it stopped.
  // `trailingSpace` tells whether white space or a block comment follows the last of them.
  bool readTokens(std::vector<PpToken>& out, bool& trailingSpace);
  // After "#define": the macro's name, and whether a '(' follows it at once. False when no name follows (the
  // driver then fails or reports the line).
  bool defineName(PpToken& name, bool& function);
  // The rest of the line as it stands, charged as one token (the text of #pragma, #extension and #error).
  std::string_view restOfLine();
  // Passes over the rest of the line without reading it.
  void skipRest();
  // Takes the line end; false at the end of the text.
  bool takeLineEnd();
  // The next line is numbered `line` by the driver (a #line that sets it, with a source or not); `known` is false
  // when the driver may have skipped the directive, so that no later line number is known.
  void renumber(int32_t line, bool hasSource, int32_t source, bool known);

  // Where the reading stands, to read one line twice.
  struct Mark {
    size_t pos;
    uint32_t cppLine;
    size_t counted;
    uint32_t line;
    size_t end;
  };
  Mark mark() const { return {pos_, cppLine_, counted_, line_, end_}; }
  void reset(const Mark& m);

 private:
  char at(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  size_t newlineLength(size_t i) const;
  // Passes white space and comments on the line; `space` is set by white space or a block comment.
  void skipBlank(bool& space);
  // Passes a block comment from its "/*".
  void skipComment();
  size_t tokenLength(size_t i, PpToken::Kind& kind) const;
  // The keyword the driver's directive reader finds at i, and its length; None for none.
  Keyword keywordAt(size_t i, size_t& length) const;
  // The '\n'-counted line of position i (i never less than at the last call, or since the last reset).
  uint32_t lineOf(size_t i);
  PpToken token(size_t at, size_t length, PpToken::Kind kind, bool space);

  std::string spliced_;  // the text with its lines joined, when it has a backslash
  bool joined_ = false;
  std::string_view text_;
  // Positions in text_ just past each '\n' of the original text (one where a '\n' was taken out), when spliced.
  std::vector<uint32_t> ends_;
  PpBudget& budget_;
  size_t pos_ = 0;
  uint32_t cppLine_ = 1;  // the driver's number of the current line, with the wrap of its int
  int32_t source_ = 0;
  bool located_ = true;
  // The '\n' line of position counted_.
  size_t counted_ = 0;
  uint32_t line_ = 1;
  size_t end_ = 0;  // the next entry of ends_
};
