#include "ShaderPreprocessorLexer.h"

#include <algorithm>
#include <cstring>

#include "Saturating.h"

namespace {

// What each character can be to the driver's reader, one bit each.
enum : uint8_t { kLetter = 1, kDigit = 2, kSpace = 4, kLineEnd = 8, kPunctuator = 16, kPath = 32, kHex = 64 };

struct CharClasses {
  uint8_t of[256] = {};
  constexpr CharClasses() {
    for (int c = 'a'; c <= 'z'; ++c) of[c] |= kLetter | kPath;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] |= kLetter | kPath;
    of[static_cast<int>('_')] |= kLetter | kPath;
    for (int c = '0'; c <= '9'; ++c) of[c] |= kDigit | kPath | kHex;
    for (int c = 'a'; c <= 'f'; ++c) of[c] |= kHex;
    for (int c = 'A'; c <= 'F'; ++c) of[c] |= kHex;
    for (const char* p = " \t\v\f"; *p; ++p) of[static_cast<unsigned char>(*p)] |= kSpace;
    of[static_cast<int>('\r')] |= kLineEnd;
    of[static_cast<int>('\n')] |= kLineEnd;
    for (const char* p = "[](){}.&*~!/%<>^|;,=+-"; *p; ++p) of[static_cast<unsigned char>(*p)] |= kPunctuator;
    for (const char* p = "]^./ +*%[(){}|&~=!:;,?-"; *p; ++p) of[static_cast<unsigned char>(*p)] |= kPath;
  }
};
constexpr CharClasses kClasses;

bool is(char c, uint8_t classes) { return kClasses.of[static_cast<unsigned char>(c)] & classes; }
bool isLetter(char c) { return is(c, kLetter); }
bool isDigit(char c) { return is(c, kDigit); }
bool isIdentifierChar(char c) { return is(c, kLetter | kDigit); }
bool isHexDigit(char c) { return is(c, kHex); }
bool isHorizontalSpace(char c) { return is(c, kSpace); }
bool isLineEnd(char c) { return is(c, kLineEnd); }
bool isPunctuator(char c) { return is(c, kPunctuator); }
// What none of the driver's other token rules begins with.
bool isOther(char c) { return c && c != '#' && !is(c, kLetter | kDigit | kSpace | kLineEnd | kPunctuator); }
// What a quoted path may hold.
bool isPathChar(char c) { return is(c, kPath); }

const char* const kOperators[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "++", "--"};

// The length of a line end that begins at s[i] (a backslash's, in the joining): "\r\n" and "\n\r" are one.
size_t lineEndAt(std::string_view s, size_t i) {
  if (i >= s.size() || !isLineEnd(s[i])) return 0;
  return i + 1 < s.size() && isLineEnd(s[i + 1]) && s[i + 1] != s[i] ? 2 : 1;
}

}  // namespace

ShaderPreprocessorLexer::ShaderPreprocessorLexer(std::string_view text, PpBudget& budget) : budget_(budget) {
  text_ = text;
  size_t backslash = text.find('\\');
  if (backslash == std::string_view::npos) return;
  // The driver's joining, step for step. The line ends it puts back are those of the first line end in the text.
  const size_t cr = text.find('\r'), lf = text.find('\n');
  std::string separator = "\n";
  if (cr != std::string_view::npos && lf == std::string_view::npos) separator = "\r";
  if (cr != std::string_view::npos && lf == cr + 1) separator = "\r\n";
  if (lf != std::string_view::npos && cr == lf + 1) separator = "\n\r";
  spliced_.reserve(text.size());
  auto copy = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      spliced_ += text[i];
      if (text[i] == '\n') ends_.push_back(static_cast<uint32_t>(spliced_.size()));
    }
  };
  auto drop = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      if (text[i] == '\n') ends_.push_back(static_cast<uint32_t>(spliced_.size()));
  };
  // Once a line is joined, the driver looks for the next '\r' and the next '\n' at every backslash until it puts
  // the line ends back, each search running to the end of the text where there is none: what it searches is
  // counted, from the next of each found once.
  size_t nextCr = text.find('\r'), nextLf = lf;
  int64_t searched = 0;
  auto search = [&](size_t from) {
    if (nextCr < from) nextCr = text.find('\r', from);
    if (nextLf < from) nextLf = text.find('\n', from);
    const size_t end = text.size();
    searched =
        saturating::add(searched, static_cast<int64_t>(std::min(nextCr, end) - from + std::min(nextLf, end) - from));
    return std::min(nextCr, nextLf);
  };
  size_t start = 0, from = 0, joined = 0;
  for (;;) {
    if (joined) {
      const size_t end = search(from);
      if (end != std::string_view::npos && (backslash == std::string_view::npos || end < backslash)) {
        copy(start, end + 1);
        for (; joined; --joined) spliced_ += separator;
        const size_t next = end + lineEndAt(text, end);
        drop(end + 1, next);
        start = from = next;
      }
    }
    if (backslash == std::string_view::npos) break;
    from = backslash + 1;
    if (backslash + 1 < text.size() && isLineEnd(text[backslash + 1])) {
      ++joined;
      copy(start, backslash);
      const size_t next = backslash + 1 + lineEndAt(text, backslash + 1);
      drop(backslash, next);
      start = from = next;
    }
    backslash = text.find('\\', from);
  }
  copy(start, text.size());
  text_ = spliced_;
  joined_ = true;
  if (searched > budget_.limit(ShaderLimit::LineJoins)) budget_.stop(ShaderLimit::LineJoins, searched, 1);
}

uint32_t ShaderPreprocessorLexer::lineOf(size_t i) {
  if (!joined_) {
    for (; counted_ < i && counted_ < text_.size(); ++counted_)
      if (text_[counted_] == '\n') ++line_;
    return line_;
  }
  while (end_ < ends_.size() && ends_[end_] <= i) ++end_;
  return static_cast<uint32_t>(end_ + 1);
}

void ShaderPreprocessorLexer::reset(const Mark& m) {
  pos_ = m.pos;
  cppLine_ = m.cppLine;
  counted_ = m.counted;
  line_ = m.line;
  end_ = m.end;
}

size_t ShaderPreprocessorLexer::newlineLength(size_t i) const { return lineEndAt(text_, i); }

void ShaderPreprocessorLexer::skipComment() {
  for (pos_ += 2; pos_ < text_.size();) {
    if (text_[pos_] == '*' && at(pos_ + 1) == '/') {
      pos_ += 2;
      return;
    }
    if (const size_t n = newlineLength(pos_)) {
      pos_ += n;
      ++cppLine_;
    } else {
      ++pos_;
    }
  }
}

void ShaderPreprocessorLexer::skipBlank(bool& space) {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (isHorizontalSpace(c)) {
      space = true;
      ++pos_;
    } else if (c == '/' && at(pos_ + 1) == '*') {
      space = true;
      skipComment();
    } else if (c == '/' && at(pos_ + 1) == '/') {
      while (pos_ < text_.size() && !isLineEnd(text_[pos_])) ++pos_;
    } else {
      return;
    }
  }
}

size_t ShaderPreprocessorLexer::tokenLength(size_t i, PpToken::Kind& kind) const {
  const char c = at(i);
  if (c == '#') {
    kind = at(i + 1) == '#' ? PpToken::Paste : PpToken::Hash;
    return kind == PpToken::Paste ? 2 : 1;
  }
  if (isDigit(c) || (c == '.' && isDigit(at(i + 1)))) {
    // The longer of a preprocessing number and an integer; an integer where they are as long.
    size_t number = c == '.' ? 2 : 1;
    for (;;) {
      const char e = at(i + number);
      if ((e == 'e' || e == 'E' || e == 'p' || e == 'P') && (at(i + number + 1) == '+' || at(i + number + 1) == '-'))
        number += 2;
      else if (isIdentifierChar(at(i + number)) || at(i + number) == '.')
        ++number;
      else
        break;
    }
    size_t integer = 0;
    if (c == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X') && isHexDigit(at(i + 2))) {
      for (integer = 3; isHexDigit(at(i + integer));) ++integer;
    } else if (c == '0') {
      for (integer = 1; at(i + integer) >= '0' && at(i + integer) <= '7';) ++integer;
    } else if (c != '.') {
      for (integer = 1; isDigit(at(i + integer));) ++integer;
    }
    if (integer && (at(i + integer) == 'u' || at(i + integer) == 'U')) ++integer;
    kind = integer >= number ? PpToken::IntegerString : PpToken::Other;
    return integer >= number ? integer : number;
  }
  if (isPunctuator(c))
    for (const char* op : kOperators)
      if (c == op[0] && at(i + 1) == op[1]) {
        kind = PpToken::Punctuator;
        return 2;
      }
  if (isLetter(c)) {
    size_t n = 1;
    while (isIdentifierChar(at(i + n))) ++n;
    kind = text_.substr(i, n) == "defined" ? PpToken::Defined : PpToken::Identifier;
    return n;
  }
  if (isPunctuator(c)) {
    kind = PpToken::Punctuator;
    return 1;
  }
  size_t other = 0;
  while (isOther(at(i + other))) ++other;
  size_t path = 0;
  if (c == '"') {
    size_t n = 1;
    while (isPathChar(at(i + n))) ++n;
    if (at(i + n) == '"') path = n + 1;
  }
  kind = path > other ? PpToken::Path : PpToken::Other;
  return path > other ? path : other;
}

PpToken ShaderPreprocessorLexer::token(size_t at, size_t length, PpToken::Kind kind, bool space) {
  PpToken t;
  t.text = text_.substr(at, length);
  t.line = lineOf(at);
  t.cppLine = static_cast<int32_t>(cppLine_);
  t.source = source_;
  t.kind = kind;
  t.space = space;
  t.located = located_;
  return t;
}

bool ShaderPreprocessorLexer::readTokens(std::vector<PpToken>& out, bool& trailingSpace) {
  for (;;) {
    bool space = false;
    skipBlank(space);
    trailingSpace = space;
    if (pos_ >= text_.size() || isLineEnd(text_[pos_])) return !budget_.stopped();
    PpToken::Kind kind = PpToken::Other;
    const size_t n = tokenLength(pos_, kind);
    const PpToken t = token(pos_, n, kind, space);
    pos_ += n;
    if (!budget_.work(1, t.line) || !budget_.token(n, t.line)) return false;
    out.push_back(t);
  }
}

bool ShaderPreprocessorLexer::takeHash() {
  bool space = false;
  skipBlank(space);
  // "##" is a token of its own, and no directive.
  if (at(pos_) != '#' || at(pos_ + 1) == '#') return false;
  ++pos_;
  return true;
}

ShaderPreprocessorLexer::Keyword ShaderPreprocessorLexer::keywordAt(size_t i, size_t& length) const {
  auto word = [&](const char* w) { return text_.compare(i, std::strlen(w), w) == 0; };
  auto spaces = [&](size_t from) {
    while (isHorizontalSpace(at(from))) ++from;
    return from - i;
  };
  if (word("version") && isHorizontalSpace(at(i + 7))) return length = spaces(i + 7), Keyword::Version;
  if (word("pragma") || word("extension")) return length = word("pragma") ? 6 : 9, Keyword::Pragma;
  if (word("include") && isHorizontalSpace(at(i + 7))) {
    size_t n = i + spaces(i + 7);
    if (at(n) == '"' || at(n) == '<') {
      size_t m = n + 1;
      while (isPathChar(at(m))) ++m;
      if (m > n + 1 && (at(m) == '"' || at(m) == '>')) return length = m + 1 - i, Keyword::Include;
    }
  }
  if (word("line") && isHorizontalSpace(at(i + 4))) return length = spaces(i + 4), Keyword::Line;
  if (word("ifdef")) return length = 5, Keyword::Ifdef;
  if (word("ifndef")) return length = 6, Keyword::Ifndef;
  if (word("if") && i + 2 < text_.size() && !isIdentifierChar(at(i + 2))) return length = 2, Keyword::If;
  if (word("elif") && i + 4 < text_.size() && !isIdentifierChar(at(i + 4))) return length = 4, Keyword::Elif;
  if (word("else")) return length = 4, Keyword::Else;
  if (word("endif")) return length = 5, Keyword::Endif;
  if (word("error")) return length = 5, Keyword::Error;
  if (word("define")) return length = spaces(i + 6), Keyword::Define;
  if (word("undef")) return length = 5, Keyword::Undef;
  return Keyword::None;
}

ShaderPreprocessorLexer::Keyword ShaderPreprocessorLexer::keyword() {
  bool space = false;
  skipBlank(space);
  size_t length = 0;
  const Keyword k = keywordAt(pos_, length);
  if (k != Keyword::None)
    pos_ += length;
  else if (pos_ < text_.size() && !isLineEnd(text_[pos_]))
    ++pos_;  // a character that begins no directive is taken alone; the line goes on as text
  return k;
}

ShaderPreprocessorLexer::Keyword ShaderPreprocessorLexer::skippedLine() {
  // To the first '#' that is not half of a "##": the tokens before it are no tokens to the driver, and do not stop
  // it from taking the '#' as the first of the line. They are passed over whole, as a quoted run may hide what
  // would begin a comment.
  for (bool found = false; !found;) {
    bool space = false;
    skipBlank(space);
    if (pos_ >= text_.size() || isLineEnd(text_[pos_])) return Keyword::None;
    PpToken::Kind kind = PpToken::Other;
    const size_t n = tokenLength(pos_, kind);
    found = kind == PpToken::Hash;
    pos_ += n;
  }
  // Past the '#', the driver looks for a keyword, passing over one character at a time, and after "define" it
  // takes no conditional keyword, though it still passes over one whole.
  for (bool defining = false; pos_ < text_.size() && !isLineEnd(text_[pos_]);) {
    bool space = false;
    skipBlank(space);
    if (pos_ >= text_.size() || isLineEnd(text_[pos_])) break;
    size_t length = 0;
    const Keyword k = keywordAt(pos_, length);
    switch (k) {
      case Keyword::Ifdef:
      case Keyword::Ifndef:
      case Keyword::If:
      case Keyword::Elif:
      case Keyword::Else:
      case Keyword::Endif:
        pos_ += length;
        if (!defining) return k;
        break;
      case Keyword::Define:
        defining = true;
        pos_ += length;
        break;
      case Keyword::None:
        ++pos_;
        break;
      case Keyword::Pragma:
      case Keyword::Error:
        // The rest of the line as it stands, comments' starts included.
        while (pos_ < text_.size() && !isLineEnd(text_[pos_])) ++pos_;
        return Keyword::None;
      default:
        pos_ += length;
        skipRest();
        return Keyword::None;
    }
  }
  return Keyword::None;
}

bool ShaderPreprocessorLexer::defineName(PpToken& name, bool& function) {
  bool space = false;
  skipBlank(space);
  if (!isLetter(at(pos_))) return false;
  size_t n = 1;
  while (isIdentifierChar(at(pos_ + n))) ++n;
  name = token(pos_, n, PpToken::Identifier, false);
  pos_ += n;
  function = at(pos_) == '(';
  return budget_.work(1, name.line) && budget_.token(n, name.line);
}

std::string_view ShaderPreprocessorLexer::restOfLine() {
  const size_t start = pos_;
  while (pos_ < text_.size() && !isLineEnd(text_[pos_])) ++pos_;
  const uint32_t line = lineOf(start);
  budget_.work(1, line) && budget_.characters(static_cast<int64_t>(pos_ - start), line);
  return text_.substr(start, pos_ - start);
}

void ShaderPreprocessorLexer::skipRest() {
  // Token by token, comments included: one may run on past the line's end.
  for (;;) {
    bool space = false;
    skipBlank(space);
    if (pos_ >= text_.size() || isLineEnd(text_[pos_])) return;
    PpToken::Kind kind = PpToken::Other;
    pos_ += tokenLength(pos_, kind);
  }
}

bool ShaderPreprocessorLexer::takeLineEnd() {
  const size_t n = newlineLength(pos_);
  if (!n) return false;
  pos_ += n;
  ++cppLine_;
  return true;
}

void ShaderPreprocessorLexer::renumber(int32_t line, bool hasSource, int32_t source, bool known) {
  cppLine_ = static_cast<uint32_t>(line);
  if (hasSource) source_ = source;
  located_ = known;
}
