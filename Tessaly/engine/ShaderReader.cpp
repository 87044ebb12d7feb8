/*
 * Walks a GLSL source one character at a time, tracking the state (code, preprocessor line,
 * comment or literal), the brace depth and the line number, and cuts the text into words: numbers,
 * identifiers, symbols and blanks. parseLoop hands each word to a Parser, which rebuilds the text
 * with each comment replaced and records, for each rebuilt line, the source line its first word
 * came from. The getNext helpers skip ahead to the next word of a kind, stopping at a given end
 * word. Every read stops at the text's end or at an end character, whichever comes first.
 */
#include "ShaderReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isWhite(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
// White space that does not end a line of the rebuilt text.
bool isBlank(char c) { return c != '\n' && isWhite(c); }
// Printable ASCII punctuation: each character from '!' to '~' that is no digit or letter.
bool isSymbolChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

// Compares the n characters at p with the whole of end; a null end never matches, so callers can
// pass none.
bool wordEquals(char const* p, int n, char const* end) {
  return end && std::strlen(end) == static_cast<size_t>(n) && std::memcmp(p, end, n) == 0;
}

}  // namespace

// The base parser takes every word and never asks to stop; returning true would end parseLoop.
bool ShaderReader::Parser::parse(ShaderReader* reader, int, WordType, State, const aeString& word) {
  add(reader, word);
  return false;
}


// A line of the text comes from the line of its first word that is not blank: a line of the source that the
// rebuilding dropped (a blank one, a comment, metadata) does not shift the lines after it.
void ShaderReader::Parser::add(const ShaderReader* reader, const aeString& piece) {
  // The first line's number comes from the first word, before any newline is seen.
  if (lines.empty()) lines.push_back(reader->wordLine);
  for (char c : piece) {
    if (c == '\n') {
      // A newline opens the next line at the reader's current line; its first non-blank character
      // later replaces that with its word's line.
      lines.push_back(reader->line);
      lineHasWords_ = false;
    } else if (!lineHasWords_ && !isBlank(c)) {
      lines.back() = reader->wordLine;
      lineHasWords_ = true;
    }
  }
  text += piece;
}

void ShaderReader::Parser::add(const Parser& nested) {
  if (nested.text.empty()) return;
  // firstEnd is the whole text when the nested text has no newline.
  const size_t firstEnd = std::min(nested.text.find('\n'), nested.text.size());
  const bool firstHasWords =
      std::find_if(nested.text.begin(), nested.text.begin() + static_cast<std::ptrdiff_t>(firstEnd),
                   [](char c) { return !isBlank(c); }) != nested.text.begin() + static_cast<std::ptrdiff_t>(firstEnd);
  if (lines.empty() || (!lineHasWords_ && firstHasWords)) {
    if (lines.empty()) lines.push_back(0);
    lines.back() = nested.lines.empty() ? 1 : nested.lines[0];
  }
  // The nested lines after its first follow as they are, and the last of them decides whether the
  // current line has words.
  if (nested.lines.size() > 1) {
    lines.insert(lines.end(), nested.lines.begin() + 1, nested.lines.end());
    lineHasWords_ = nested.lineHasWords_;
  } else {
    lineHasWords_ = lineHasWords_ || firstHasWords;
  }
  text += nested.text;
}

ShaderReader::ShaderReader(const aeString& source) : text(source) {}

int ShaderReader::textLength() const {
  // Lengths beyond INT_MAX are clamped so that int positions do not wrap.
  return text.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
}

bool ShaderReader::isDoubleSymbol(char const* p) {
  static char const* const pairs[] = {"++", "--", "<<", ">>", "<=", ">=", "&&", "||", "+=", "-=", "*=", "/="};
  if (!p || !p[0]) return false;
  for (char const* pair : pairs)
    if (p[0] == pair[0] && p[1] == pair[1]) return true;
  return false;
}

int ShaderReader::getLenNumericalStr(char const* p) {
  int n = 0;
  // A hex number is "0x" and its hex digits; an upper-case "0X" is read as the decimal "0"
  // followed by an identifier.
  bool hex = p[0] == '0' && p[1] == 'x';
  if (hex) {
    n = 2;
    while (isHexDigit(p[n])) ++n;
    return n;
  }
  // A decimal number takes digits and at most one point, then one suffix letter. An exponent is
  // not part of it, so "1e5" is read as "1" followed by "e5".
  bool dot = false;
  for (;; ++n) {
    if (isDigit(p[n])) continue;
    if (p[n] == '.' && !dot) {
      dot = true;
      continue;
    }
    break;
  }
  // p[n] is tested first because strchr would also match the terminating null.
  if (p[n] && std::strchr("uUfFlL", p[n])) ++n;
  return n;
}

int ShaderReader::getLenLiteralStr(char const* p) {
  if (!isLetter(p[0]) && p[0] != '_') return 0;
  int n = 0;
  while (isLetter(p[n]) || isDigit(p[n]) || p[n] == '_') ++n;
  return n;
}

int ShaderReader::getWordLen(char const* p, WordType* type) {
  WordType t;
  int n;
  // A point followed by a digit begins a number, as in ".5"; a lone point is a symbol.
  if (isDigit(p[0]) || (p[0] == '.' && isDigit(p[1]))) {
    t = Number;
    n = getLenNumericalStr(p);
  } else if (isLetter(p[0]) || p[0] == '_') {
    t = Identifier;
    n = getLenLiteralStr(p);
  } else if (isWhite(p[0])) {
    t = Space;
    // Blanks and single symbols give 0, which wordAt raises to a length of one.
    n = 0;
  } else if (isDoubleSymbol(p)) {
    t = Symbol;
    n = 2;
  } else if (isSymbolChar(p[0])) {
    t = Symbol;
    n = 0;
  } else {
    t = Invalid;
    // Any other byte, such as one outside ASCII, is Invalid with -1, which wordAt also raises to
    // one.
    n = -1;
  }
  if (type) *type = t;
  return n;
}

// An odd run of backslashes before the index escapes it: one backslash escapes the character, two
// escape each other.
bool ShaderReader::escapedAt(int index) const {
  int count = 0;
  while (index - count - 1 >= 0 && text[index - count - 1] == '\\') ++count;
  return count % 2 == 1;
}

// A line end is continued by a backslash right before it, or by one before the '\r' of a "\r\n"
// pair.
bool ShaderReader::continuesLine(int index) const {
  if (index >= 1 && text[index - 1] == '\\') return true;
  return text[index] == '\n' && index >= 2 && text[index - 1] == '\r' && text[index - 2] == '\\';
}

ShaderReader::State ShaderReader::literalAt(int index) const {
  if (escapedAt(index)) return Code;
  return text[index] == '"' ? StringLiteral : text[index] == '\'' ? CharLiteral : Code;
}

// The state a word at p opens, judged by its first character (and its second, for comments).
ShaderReader::State ShaderReader::checkStartSymbol(char const* p) const {
  int i = static_cast<int>(p - text.c_str());
  switch (p[0]) {
    case '#':
      return Preprocessor;
    case '/':
      if (p[1] == '/') return LineComment;
      if (p[1] == '*') return BlockComment;
      return Code;
    case '\'':
    case '"':
      return literalAt(i);
    default:
      return isEndChar(p[0]) ? End : Code;
  }
}

ShaderReader::State ShaderReader::checkEndSymbol(char const* p) const {
  int i = static_cast<int>(p - text.c_str());
  switch (p[0]) {
    case '\n':
    case '\r':
      return LineComment;
    case '/':
      return (i > 0 && text[i - 1] == '*') ? BlockComment : Code;
    case '\'':
    case '"':
      return literalAt(i);
    default:
      return isEndChar(p[0]) ? End : Code;
  }
}

// Counts the characters from p until state s ends, the closing character included, or gives -1 if
// an end character comes first. The position at length is read as a null, so the last character is
// also tested.
int ShaderReader::searchStateEnd(char const* p, State s) const {
  const int start = static_cast<int>(p - text.c_str());
  const int length = textLength();
  for (int i = 0; start + i <= length; ++i) {
    const int at = start + i;
    const char c = at < length ? text[at] : '\0';
    if (s == Preprocessor) {
      // A preprocessor line ends at a line end that no backslash continues.
      if (isLineEnd(c) && !continuesLine(at)) return i + 1;
      if (isEndChar(c)) return -1;
      continue;
    }
    // The end test comes first, so an ETX ends the End state. A block comment's "/*" opens it, so its closing
    // "*/" can begin no earlier than that asterisk: "/*/" is a whole comment.
    if (checkEndSymbol(text.c_str() + at) == s && (s != BlockComment || i >= 2)) {
      switch (s) {
        case End:
          // End counts up to the end character, without it.
          return i;
        case Code:
          // In Code almost any first character matches, so the count is 0.
          return 0;
        default:
          return i + 1;
      }
    }
    if (isEndChar(c)) return -1;
  }
  return -1;
}

// Advances one character, updating the line, the brace depth and the state from that character and
// its neighbours. At the text's end or an end character it sets End and returns false without
// moving.
bool ShaderReader::step() {
  const int length = textLength();
  const char c = position < length ? text[position] : '\0';
  if (isEndChar(c)) {
    state = End;
    return false;
  }
  const char prev = position > 0 ? text[position - 1] : '\0';
  // Reads at most the terminating null, since position is below length here.
  const char next = text.c_str()[position + 1];
  const bool prevOpensComment = prev == '/' && position - 1 != commentClosedAt_;
  // A "\r\n" pair counts once, on its '\n'; a lone '\r' counts on its own.
  if (c == '\n' || (c == '\r' && next != '\n')) ++line;
  // Ending the line comment before the switch lets the line end be handled as code.
  if (isLineEnd(c) && state == LineComment) state = Code;
  switch (state) {
    case Preprocessor:
      if (isLineEnd(c) && !continuesLine(position))
        state = Code;
      else if (c == '*' && prevOpensComment)
        state = BlockComment;
      else if (c == '/' && next == '/')
        state = LineComment;
      break;
    case BlockComment:
      // The comment ends on the '/' of "*/", so that '/' cannot also start a new comment.
      if (c == '/' && prev == '*') {
        state = Code;
        commentClosedAt_ = position;
      }
      break;
    case LineComment:
      break;
    case CharLiteral:
      if (c == '\'' && !escapedAt(position)) state = Code;
      break;
    case StringLiteral:
      if (c == '"' && !escapedAt(position)) state = Code;
      break;
    case Code:
    case End:
      // Braces are counted only in code, so those in comments, literals and directives leave
      // braceDepth alone.
      if (c == '{')
        ++braceDepth;
      else if (c == '}')
        --braceDepth;
      else if (c == '#')
        state = Preprocessor;
      else if (c == '*' && prevOpensComment)
        state = BlockComment;
      else if (c == '/' && next == '/')
        state = LineComment;
      else if (c == '"' && !escapedAt(position))
        state = StringLiteral;
      else if (c == '\'' && !escapedAt(position))
        state = CharLiteral;
      break;
  }
  ++position;
  return true;
}

// A negative n steps until step() fails, so seek(-1) runs to the end and returns false.
bool ShaderReader::seek(int n) {
  for (int k = 0; n < 0 || k < n; ++k)
    if (!step()) return false;
  return true;
}

// Gives the word at the current position without moving past it, with wordLine set to its line. An
// end character is instead consumed and ends the read.
bool ShaderReader::wordAt(char const*& p, int& length, WordType* type) {
  if (position >= textLength() || state == End) return false;
  p = text.c_str() + position;
  wordLine = line;
  if (isEndChar(*p)) {
    seek(1);
    return false;
  }
  length = getWordLen(p, type);
  // Blanks, single symbols and invalid bytes all become one-character words.
  if (length <= 0) length = 1;
  return true;
}

int ShaderReader::lengthToEnd(char const* p) {
  int n = 0;
  while (!isEndChar(p[n])) ++n;
  return n;
}

void ShaderReader::parseLoop(Parser& parser) {
  char const* p;
  int length;
  WordType type;
  bool done = false;
  while (!done && wordAt(p, length, &type)) {
    // A whole comment is one word: a blank for a block comment, a line end for a line comment with its own.
    const State opens = checkStartSymbol(p);
    const bool comment = opens == BlockComment || opens == LineComment;
    const aeString word = !comment ? aeString(p, static_cast<unsigned long>(length))
                                   : aeString(opens == BlockComment ? " " : "\n");
    // The whole comment is skipped; an unclosed one gives -1, and seek(-1) then runs to the end.
    if (comment) length = searchStateEnd(p, opens);
    seek(length);
    // The state passed is the one reached after the word.
    done = parser.parse(this, length, type, state, word);
  }
}

// Skips words until one of the wanted type. A word equal to end stops the search with an empty
// result, and so does the text's end. Comments get no special treatment here: their words are read
// like any others.
aeString ShaderReader::nextOf(WordType wanted, char const* end) {
  char const* p;
  int length;
  WordType type;
  while (wordAt(p, length, &type)) {
    aeString word(p, static_cast<unsigned long>(length));
    seek(length);
    if (wordEquals(word.c_str(), length, end)) return aeString();
    if (type == wanted) return word;
  }
  return aeString();
}

aeString ShaderReader::getNextWord(char const* end) { return nextOf(Identifier, end); }

aeString ShaderReader::getNextNumber(char const* end) { return nextOf(Number, end); }

// Gives the contents between the next pair of matching quotes, of either kind, without the quotes;
// an escaped quote does not close them.
aeString ShaderReader::getNextString(char const* end) {
  char const* p;
  int length;
  while (wordAt(p, length, nullptr)) {
    const State opens = checkStartSymbol(p);
    if (opens == CharLiteral || opens == StringLiteral) {
      // Steps over the opening quote so the search starts inside; the count includes the closing
      // quote, hence n - 1.
      seek(1);
      char const* contents = text.c_str() + position;
      const int n = searchStateEnd(contents, opens);
      // Without a closing quote the rest of the text is the contents.
      aeString result(contents, static_cast<unsigned long>(n < 0 ? lengthToEnd(contents) : n - 1));
      // Leaves the position on the closing quote, still in the literal's state; the next step over
      // it returns to code.
      seek(n < 0 ? -1 : n - 1);
      return result;
    }
    // A word equal to end stops the search before any later literal is reached.
    const bool isEnd = wordEquals(p, length, end);
    seek(length);
    if (isEnd) return aeString();
  }
  return aeString();
}
