// The word reader over the text of one Pixel Bender kernel. It splits the text into words, follows a small lexical
// state (code, preprocessor line, comment, literal, end) and the brace depth, and hands every word to a consumer.
// Meaning is given by the consumers; the reader knows nothing of the kernel language.
#pragma once
#include <cstdint>

#include "aeString.h"
#include "aeVector.h"

class ShaderReader {
 public:
  enum WordType : int32_t {
    Invalid = 0,  // a byte of no class; delivered as a one-byte word
    Space = 1,
    Number = 2,
    Identifier = 3,
    Symbol = 4,
  };
  enum State : int32_t {
    Code = 0,
    Preprocessor = 1,
    BlockComment = 2,
    LineComment = 3,
    CharLiteral = 4,
    StringLiteral = 5,
    End = 6,
  };

  // A consumer of words. The base appends every word to `text` and asks for more.
  class Parser {
   public:
    virtual ~Parser() = default;
    // Returns true to end the loop that delivered the word.
    virtual bool parse(ShaderReader* reader, int length, WordType type, State state, const aeString& word);
    aeString text;
    // The line of the source (1-based) that each line of `text` begins on, so that a message about the text can
    // point into the source.
    aeVector<int32_t> lines;

   protected:
    // Appends to `text`, each line begun in it noted with the source line of its first word.
    void add(const ShaderReader* reader, const aeString& piece);
    // Appends what a nested parser rebuilt, with its lines.
    void add(const Parser& nested);

   private:
    bool lineHasWords_ = false;  // the last line of `text` holds more than blanks
  };

  explicit ShaderReader(const aeString& source);
  virtual ~ShaderReader() = default;

  // Hands every word to the parser until it returns true or the text ends.
  virtual void parseLoop(Parser& parser);
  // The next identifier, number or quoted literal's contents, consuming what lies before it; an empty text when
  // the word `end` comes first (it is consumed) or the text ends. A null `end` matches no word.
  virtual aeString getNextWord(char const* end);
  virtual aeString getNextNumber(char const* end);
  virtual aeString getNextString(char const* end);

  // Consumes n bytes (all of the rest for a negative n); false when the end of the text stopped it.
  bool seek(int n);

  // These look behind p for backslashes and comment openers, so p must point into `text`.
  State checkStartSymbol(char const* p) const;
  State checkEndSymbol(char const* p) const;
  // Bytes from p up to and including the character that ends state s; -1 when the text ends first.
  int searchStateEnd(char const* p, State s) const;

  static bool isDoubleSymbol(char const* p);
  static int getLenNumericalStr(char const* p);
  static int getLenLiteralStr(char const* p);
  // Length of the word at p, 0 for one character, -1 for a byte of no class.
  static int getWordLen(char const* p, WordType* type);
  // ETX or NUL: nothing after one is read.
  static bool isEndChar(char c) { return c == '\0' || c == '\x03'; }
  // Bytes from p up to the end of the text (its NUL or an ETX).
  static int lengthToEnd(char const* p);

  int braceDepth = 0;
  int position = 0;
  int32_t line = 1;      // the line (1-based) the position is on
  int32_t wordLine = 1;  // the line the last word read began on
  aeString text;
  State state = Code;

 private:
  int textLength() const;
  bool escapedAt(int index) const;         // an odd number of backslashes directly in front of index
  bool continuesLine(int index) const;
  State literalAt(int index) const;        // the literal a quote at index opens or closes; Code when escaped     // the line end at index follows a backslash (CR LF counts as one)
  bool step();
  // The word at the position (p, length at least 1, type); false at the end of the text, which it consumes.
  bool wordAt(char const*& p, int& length, WordType* type);
  aeString nextOf(WordType wanted, char const* end);
  // Index of the '/' that closed the last block comment: it must not open another one with a following '*'.
  int commentClosedAt_ = -1;
};
