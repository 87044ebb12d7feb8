/*
 * Tests ShaderReader, which walks shader text one word at a time. For each word it records the
 * word's class, whether it stands in code, a literal, a comment or a preprocessor line, and the
 * brace depth in code. The tables check the static word splitter and classifier and the state
 * checks at a single character. They also check the parseLoop walk that hands each word to a
 * recorder or to the base Parser, and the getters and seek that move the reader's position, state
 * and brace depth. Several tests read those public fields right after a call, so the order of
 * calls within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "ShaderReader.h"
#include "WordRecorder.h"

namespace {

using Reader = HostFixture;
using SR = ShaderReader;
using Words = std::vector<std::string>;

TEST_F(Reader, SplitsWordsAsTheLanguageReadsThem) {
  struct Row {
    const char* text;
    Words words;
  };
  // Number rows: a number keeps at most one dot and one suffix letter, so "1.2.3" gives "1.2" and
  // ".3" and "10UL" keeps only the U. A hex number takes no suffix ("0xFFu" leaves "u"). Lowercase
  // "0x" starts hex, but "0X1F" and "1e5" split before the letter. A dot before a digit starts a
  // number; before a letter it stands alone.
  const Row rows[] = {
      {"a+=b", {"a", "+=", "b"}},
      {"a==b", {"a", "=", "=", "b"}},
      {"a->b", {"a", "-", ">", "b"}},
      {"x.5", {"x", ".5"}},
      {"v.xy", {"v", ".", "xy"}},
      {"1.0f", {"1.0f"}},
      {"0xFFu", {"0xFF", "u"}},
      {"1e5", {"1", "e5"}},
      {"1.2.3", {"1.2", ".3"}},
      {"0X1F", {"0", "X1F"}},
      {"10UL", {"10U", "L"}},
      {"0x", {"0x"}},
      {"_a1 b_2", {"_a1", " ", "b_2"}},
      {"\t \r\n", {"\t", " ", "\r", "\n"}},
      {"a<<=b||c", {"a", "<<", "=", "b", "||", "c"}},
      {"i++ --j", {"i", "++", " ", "--", "j"}},
      {"x/=2;", {"x", "/=", "2", ";"}},
      {"a/* { */b", {"a", " ", "b"}},
      {"a// c\nb", {"a", "\n", "b"}},
      {"/* a *//* b */c", {" ", " ", "c"}},
      {"/*/x", {" ", "x"}},
      {"\v\f", {"\v", "\f"}},
  };
  for (const Row& r : rows) EXPECT_EQ(wordTexts(r.text), r.words) << r.text;
}

TEST_F(Reader, ClassifiesWordsAndReportsTheirLengths) {
  struct Row {
    const char* text;
    int length;
    SR::WordType type;
  };
  // getWordLen measures only the first word and reports its class: "abc1 " is 4 and "12.5f;" is 5,
  // stopping at the blank and the semicolon. A leading blank reports Space with 0 and "!=" reports
  // Symbol with 0. A byte of no class, a control byte and the empty text report Invalid with -1.
  const Row rows[] = {
      {"abc1 ", 4, SR::Identifier}, {"12.5f;", 5, SR::Number}, {".5", 2, SR::Number}, {" x", 0, SR::Space},
      {"<=", 2, SR::Symbol},        {"!=", 0, SR::Symbol},      {"\x80x", -1, SR::Invalid},
      {"\x01", -1, SR::Invalid},    {"_", 1, SR::Identifier},   {"", -1, SR::Invalid},
  };
  for (const Row& r : rows) {
    // Seeded with Space, so on every row but the Space one a call that leaves the type as it was
    // shows up.
    SR::WordType type = SR::Space;
    EXPECT_EQ(SR::getWordLen(r.text, &type), r.length) << r.text;
    EXPECT_EQ(type, r.type) << r.text;
  }
  // The type pointer may be null; only the length comes back.
  EXPECT_EQ(SR::getWordLen("abc", nullptr), 3);
  EXPECT_FALSE(SR::isDoubleSymbol(""));
  // "==" is not a double symbol, which matches the split of "a==b" into two words.
  EXPECT_FALSE(SR::isDoubleSymbol("=="));
  EXPECT_TRUE(SR::isDoubleSymbol("*="));
  EXPECT_EQ(SR::getLenLiteralStr("9a"), 0);
}

TEST_F(Reader, DeliversEachWordWithItsLengthStateAndDepth) {
  // wordsOf records, for each word, its text, the length the reader consumed, and the state and
  // brace depth after that word.
  const auto words = wordsOf("{ \"}\" } /* { */ // c\n#x\n");
  struct Expect {
    const char* word;
    int length;
    SR::State state;
    int depth;
  };
  const Expect expected[] = {
      {"{", 1, SR::Code, 1},         {" ", 1, SR::Code, 1},          {"\"", 1, SR::StringLiteral, 1},
      {"}", 1, SR::StringLiteral, 1}, {"\"", 1, SR::Code, 1},         {" ", 1, SR::Code, 1},
      {"}", 1, SR::Code, 0},         {" ", 1, SR::Code, 0},          {" ", 7, SR::Code, 0},
      {" ", 1, SR::Code, 0},         {"\n", 5, SR::Code, 0},         {"#", 1, SR::Preprocessor, 0},
      {"x", 1, SR::Preprocessor, 0}, {"\n", 1, SR::Code, 0},
  };
  // Asserted first, so the indexed loop never reads past either array.
  ASSERT_EQ(words.size(), std::size(expected));
  for (size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(words[i].word, expected[i].word);
    EXPECT_EQ(words[i].length, expected[i].length);
    EXPECT_EQ(words[i].state, expected[i].state);
    EXPECT_EQ(words[i].depth, expected[i].depth);
  }
}

TEST_F(Reader, CommentsAndLiteralsEndWhereTheyShould) {
  // A whole comment leaves the reader in code, so what follows is counted and classified again.
  auto words = wordsOf("/* a *//* b */{");
  // Each comment is 7 characters and gives its own word, and the brace after them still counts.
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].length, 7);
  EXPECT_EQ(words[1].length, 7);
  EXPECT_EQ(words[2].depth, 1);
  EXPECT_EQ(words[2].state, SR::Code);

  // The star just after a closed comment is an ordinary symbol and opens nothing.
  words = wordsOf("a /* b */* c");
  EXPECT_EQ(words.back().state, SR::Code);

  words = wordsOf("x /* never closed {");
  // An unclosed comment is one last word with length -1 and state End, and the brace inside it
  // never counts.
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[2].length, -1);
  EXPECT_EQ(words[2].state, SR::End);

  words = wordsOf("x // to the end");
  // A line comment with no line break ends the text in the same way.
  EXPECT_EQ(words.back().length, -1);
  EXPECT_EQ(words.back().state, SR::End);
}

TEST_F(Reader, TextThatStartsWithACommentOpenerIsReadSafely) {
  // Texts that are only an opener, a closer, a lone slash, quote or hash, or an escaped quote.
  // Each is walked by parseLoop, and the only check is that the position never passes the text's
  // size.
  for (const char* text : {"/*", "/*/", "/**/", "*/", "/", "\"", "'", "#", "\\\""}) {
    SCOPED_TRACE(text);
    ShaderReader reader(text);
    WordRecorder recorder;
    reader.parseLoop(recorder);
    EXPECT_LE(reader.position, static_cast<int>(reader.text.size()));
  }
  ShaderReader reader("/*/ */x");
  EXPECT_EQ(reader.searchStateEnd(reader.text.c_str(), SR::BlockComment), 3);
  EXPECT_EQ(reader.checkEndSymbol(reader.text.c_str()), SR::Code);
}

TEST_F(Reader, ByteOfNoClassIsOneInvalidWordAndSwallowsNothing) {
  const std::string text = "a\xC3\xA9" "b\xEF\xBB\xBF{";
  const auto words = wordsOf(text);
  // Each byte of no class becomes a one-byte Invalid word of its own, so the letters around it are
  // read as before and the final brace still raises the depth to 1.
  const Words expected = {"a", "\xC3", "\xA9", "b", "\xEF", "\xBB", "\xBF", "{"};
  ASSERT_EQ(words.size(), expected.size());
  for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(words[i].word, expected[i]) << i;
  EXPECT_EQ(words[1].type, SR::Invalid);
  EXPECT_EQ(words[1].length, 1);
  EXPECT_EQ(words.back().depth, 1);

  // The getters step over such bytes on their way to the word, number or string they look for.
  ShaderReader getter(aeString("\xFF\xFE name"));
  EXPECT_EQ(getter.getNextWord(";"), aeString("name"));
  ShaderReader number(aeString("\x80 7"));
  EXPECT_EQ(number.getNextNumber(">"), aeString("7"));
  ShaderReader str(aeString("\x80\x81 \"s\""));
  EXPECT_EQ(str.getNextString(";"), aeString("s"));
}

TEST_F(Reader, EtxOrNulBeforeTheEndStopsEverything) {
  // A byte 3 or a NUL in the middle ends the text for every reader: words stop there, the getters
  // return empty, the state becomes End and seek no longer advances.
  for (char stop : {'\x03', '\0'}) {
    SCOPED_TRACE(static_cast<int>(stop));
    std::string text = "a b";
    text += stop;
    text += "c { d";
    EXPECT_EQ(wordTexts(text), (Words{"a", " ", "b"}));

    ShaderReader reader(aeString(text.data(), text.size()));
    EXPECT_EQ(reader.getNextWord("x"), aeString("a"));
    EXPECT_EQ(reader.getNextWord("x"), aeString("b"));
    EXPECT_EQ(reader.getNextWord("x"), aeString(""));
    EXPECT_EQ(reader.state, SR::End);
    // Position 3 is the stop byte itself; the reader rests on it, not past it.
    EXPECT_EQ(reader.position, 3);
    EXPECT_FALSE(reader.seek(1));
    EXPECT_EQ(reader.position, 3);
    EXPECT_EQ(reader.getNextNumber(nullptr), aeString(""));
    EXPECT_EQ(reader.getNextString(nullptr), aeString(""));

    // Length 7 covers the quote, "ab", the stop byte, "cd" and the closing quote, and the string
    // is cut at the stop byte.
    ShaderReader inLiteral(aeString(("\"ab" + std::string(1, stop) + "cd\"").c_str(), 7));
    EXPECT_EQ(inLiteral.getNextString(";"), aeString("ab"));
  }
}

TEST_F(Reader, GettersFindTheirWordOrStopAtTheEndWord) {
  ShaderReader reader("  ; name");
  // The end word ";" comes before any word, so the call returns empty and leaves the position at
  // 3, just past the semicolon; the next call then finds "name".
  EXPECT_EQ(reader.getNextWord(";"), aeString(""));
  EXPECT_EQ(reader.position, 3);
  EXPECT_EQ(reader.getNextWord(";"), aeString("name"));

  ShaderReader numbers(" : 1.0; 2");
  // The ":" is stepped over, since it is not the end word, and the number ends before ";".
  EXPECT_EQ(numbers.getNextNumber(">"), aeString("1.0"));

  // An escaped quote stays in the contents, undecoded; the position rests on the closing quote.
  ShaderReader escaped("x: \"a\\\"b\";");
  EXPECT_EQ(escaped.getNextString(";"), aeString("a\\\"b"));
  EXPECT_EQ(escaped.text[escaped.position], '"');
  // The state stays StringLiteral until the next read takes the closing quote; that read returns
  // empty and goes back to Code.
  EXPECT_EQ(escaped.state, SR::StringLiteral);
  EXPECT_EQ(escaped.getNextWord(nullptr), aeString(""));
  EXPECT_EQ(escaped.state, SR::Code);

  ShaderReader single("'it'");
  EXPECT_EQ(single.getNextString(nullptr), aeString("it"));

  ShaderReader missing("value ;\"never");
  // The first call meets the end word ";" before the quote and returns empty. The second reads the
  // unclosed string to the end of the text and leaves the reader in End.
  EXPECT_EQ(missing.getNextString(";"), aeString(""));
  EXPECT_EQ(missing.getNextString(";"), aeString("never"));
  EXPECT_EQ(missing.state, SR::End);
}

TEST_F(Reader, PreprocessorLinesContinueAfterABackslash) {
  struct Row {
    const char* text;  // starts after the '#'
    int length;
  };
  // Lengths count from after the '#' through the first character of the line break: "define A 1"
  // plus '\n' or '\r' is 11. A backslash before a break continues the line: 9 + backslash + '\n' +
  // " 1" + '\n' is 14, and with CRLF it is 9 + 1 + 2 + 2 + '\r' = 15. A line with no break gives
  // -1.
  const Row rows[] = {
      {"define A 1\nnext", 11},
      {"define A \\\n 1\nnext", 14},
      {"define A \\\r\n 1\r\nnext", 15},
      {"define A 1\r\nnext", 11},
      {"define A", -1},
  };
  for (const Row& r : rows) {
    ShaderReader reader(r.text);
    EXPECT_EQ(reader.searchStateEnd(reader.text.c_str(), SR::Preprocessor), r.length) << r.text;
  }
  // The state machine agrees: after the continued line the reader is back in code.
  auto words = wordsOf("#define A \\\r\n 1\r\n{");
  EXPECT_EQ(words.back().word, "{");
  EXPECT_EQ(words.back().depth, 1);
  EXPECT_EQ(words[words.size() - 4].word, "1");
  EXPECT_EQ(words[words.size() - 4].state, SR::Preprocessor);  // still on the continued line
}

TEST_F(Reader, StartAndEndSymbols) {
  ShaderReader r("#//\"\\\"'/*x\x03");
  const char* t = r.text.c_str();
  EXPECT_EQ(r.checkStartSymbol(t + 0), SR::Preprocessor);
  EXPECT_EQ(r.checkStartSymbol(t + 1), SR::LineComment);
  EXPECT_EQ(r.checkStartSymbol(t + 3), SR::StringLiteral);
  EXPECT_EQ(r.checkStartSymbol(t + 5), SR::Code);  // escaped quote
  EXPECT_EQ(r.checkStartSymbol(t + 6), SR::CharLiteral);
  EXPECT_EQ(r.checkStartSymbol(t + 7), SR::BlockComment);
  EXPECT_EQ(r.checkStartSymbol(t + 10), SR::End);
  EXPECT_EQ(r.checkEndSymbol(t + 5), SR::Code);
  EXPECT_EQ(r.checkEndSymbol(t + 10), SR::End);
  EXPECT_EQ(r.searchStateEnd(t + 9, SR::End), 1);
  EXPECT_EQ(r.searchStateEnd(t, SR::Code), 0);
}

TEST_F(Reader, SeekConsumesAndStopsAtTheEnd) {
  ShaderReader r("{a}");
  // seek(1) consumes the opening brace, and the depth follows it.
  EXPECT_TRUE(r.seek(1));
  EXPECT_EQ(r.braceDepth, 1);
  // Asking for more than remains consumes all three characters, so the closing brace brings the
  // depth back to 0; the call reports false and leaves the state End.
  EXPECT_FALSE(r.seek(5));
  EXPECT_EQ(r.position, 3);
  EXPECT_EQ(r.braceDepth, 0);
  EXPECT_EQ(r.state, SR::End);

  ShaderReader all("abc");
  // A negative count also runs to the end and reports false.
  EXPECT_FALSE(all.seek(-1));
  EXPECT_EQ(all.position, 3);
}

TEST_F(Reader, BaseParserRebuildsTheTextWithCommentsReplaced) {
  // The base Parser writes each word back, a block comment as one space and a line comment as its
  // line break, so three spaces end up between a and b.
  ShaderReader r("a /* x */ b // y\nc");
  ShaderReader::Parser p;
  r.parseLoop(p);
  EXPECT_EQ(p.text, aeString("a   b \nc"));
}

}  // namespace
