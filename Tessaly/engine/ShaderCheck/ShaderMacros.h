// Macros, and their expansion as the driver's preprocessor (Mesa's glcpp) expands them, without recursion.
//
// The driver expands a line by walking it: a macro's name is replaced by its expansion, which the walk then goes
// through, so that the macros it names expand in turn; a name met inside its own expansion is painted and never
// expands. A function-like macro's arguments are found among the tokens that follow, even past the end of the
// expansion that named it; each argument is expanded anew, by a walk of its own, for every use of its parameter (an
// empty argument leaves a placeholder), and "##" pastes what stands on either side. Here the walk keeps the
// expansions under way on a stack of frames, and an argument's walk is one more level of an explicit stack, so the
// expansion never recurses; every step is charged to the preprocessor's budget as the driver pays for it.
//
// White space matters to what the compiler is given: the driver prints its tokens with a space wherever the text
// had white space or a comment (an empty macro leaves a space too), and the compiler reads the printed text anew,
// so that tokens that meet may join. Every token here carries whether a space precedes it.
#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ShaderPreprocessorToken.h"

struct PpMacro {
  bool function = false;
  int parameters = 0;
  std::vector<PpToken> body;   // each parameter's use resolved to its index
  bool trailingSpace = false;  // white space after the body's last token: the driver keeps it
  int active = 0;              // expansions of it under way
};

// The macros defined, and the names whose definition the driver may have otherwise (defined or undefined in a
// group the driver takes or not depending on its extensions).
class PpMacros {
 public:
  PpMacro* find(std::string_view name);
  void define(std::string_view name, PpMacro macro, bool certain);
  void undefine(std::string_view name, bool certain);
  bool uncertain(std::string_view name) const { return !uncertain_.empty() && uncertain_.count(name) != 0; }
  // Whether the driver has the name defined: 1, 0, or -1 when only it knows.
  int defined(std::string_view name) const;

 private:
  std::unordered_map<std::string_view, PpMacro> macros_;
  std::unordered_set<std::string_view> uncertain_;
};

class PpExpansion {
 public:
  PpExpansion(PpMacros& macros, PpBudget& budget, PpTexts& texts) : macros_(macros), budget_(budget), texts_(texts) {}

  // Starts expanding a line (its tokens are swapped out of `line`). In a condition (#if, #elif), "defined" is
  // answered and a __LINE__ whose value is unknown is Indefinite; elsewhere such a __LINE__ stays as it is.
  void start(std::vector<PpToken>& line, bool condition);
  // The line's next token with macros expanded; false at its end, or once the budget stopped.
  bool next(PpToken& t);

 private:
  struct Frame {
    std::vector<PpToken> tokens;
    size_t at = 0;
    PpMacro* macro = nullptr;    // the macro this is the expansion of, active until the frame is done
    bool trailingSpace = false;  // a space after its last token
  };
  // One walk: the line's, or that of an argument being expanded for a call of the level below.
  struct Level {
    std::vector<Frame> frames;  // frames[0]: the tokens walked
    std::vector<PpToken> out;   // an argument's walk: what it gave
    int32_t line = 0;           // __LINE__ in this walk: the driver's line of its last token
    bool lineKnown = false;
    bool owed = false;  // a space is owed to the next token
    PpToken prev;       // the last token given, for the space the driver puts between "-" and a macro's "-"
    bool hasPrev = false;
    // A call this walk is substituting.
    bool calling = false;
    PpMacro* callee = nullptr;
    PpToken name;
    std::vector<std::vector<PpToken>> arguments;
    size_t bodyAt = 0;
    std::vector<PpToken> substituted;
    bool substitutedOwed = false;  // a space owed to the next token substituted
    bool parameterSpace = false;   // the space before the parameter whose argument is being expanded
    bool lastWasArgument = false;  // what was substituted last is an argument's expansion
    std::vector<PpMacro*> ended;   // expansions the arguments ran past: they end once the call is substituted
  };

  // The next token of the level's frames as it stands; frames read through end (their macros kept active, into
  // `ended`, when given).
  bool pull(Level& level, PpToken& t, std::vector<PpMacro*>* ended = nullptr);
  // Whether the next token (without ending any frame) is "(".
  bool opensArguments(const Level& level) const;
  // From the "(" that follows: whether a ")" closes it, how many arguments are between, and whether the first is
  // empty; each token looked at is charged, as the driver walks them too.
  bool scanArguments(const Level& level, size_t& count, bool& firstEmpty, uint32_t line);
  void takeArguments(Level& level);
  // A name met in a walk: true when it was replaced (an expansion begun), false when the token (maybe painted, or
  // made into a number) is given as it is.
  bool expand(Level& level, PpToken& t);
  // One step of the substitution the top level is doing.
  void substitute();
  void finishArgument();
  void finishCall(Level& level);
  // Pastes as the driver does: each "##" joins the tokens on either side; a chain of them grows one token, made
  // once. A "##" with nothing after it ends the pasting.
  void paste(std::vector<PpToken>& tokens);
  // Answers each "defined" among the tokens: 1, 0, or Indefinite.
  void answerDefined(std::vector<PpToken>& tokens);
  void push(Level& level, std::vector<PpToken> tokens, PpMacro* macro, bool trailingSpace);
  void endFrame(Level& level, std::vector<PpMacro*>* ended);
  void deactivate(PpMacro* m);
  PpToken made(std::string text, PpToken::Kind kind, const PpToken& at);

  PpMacros& macros_;
  PpBudget& budget_;
  PpTexts& texts_;
  std::vector<Level> levels_;
  bool condition_ = false;
  int64_t active_ = 0;  // expansions under way on every level: the driver looks through them for each macro met
};
