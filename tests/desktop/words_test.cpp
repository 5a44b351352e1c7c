/*
 * Checks the routines that take a line of text apart in place: ReadWord cuts the first word off
 * the front, DelChar removes characters, and In looks a character up in a set. Each test hands
 * over the buffer of a std::string, which the routines shorten through the raw pointer. The
 * string's own size does not follow, so what is left is compared as a C string.
 */
#include "desktop/words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WordCase {
  const char* Line;
  const char* Delimiters;
  const char* Word;
  const char* Rest;
};

class ReadWordTest : public testing::TestWithParam<WordCase> {};

TEST_P(ReadWordTest, SplitsOffTheFirstWord) {
  const WordCase& c = GetParam();
  std::string line = c.Line;
  // The old content shows that a line without a word still gets an empty word written.
  char word[80] = "garbage";
  // The rest is moved to the front of the buffer, so the pointer given back is the start of the
  // line itself.
  EXPECT_EQ(ReadWord(line.data(), c.Delimiters, word), line.data());
  EXPECT_STREQ(word, c.Word);
  EXPECT_STREQ(line.c_str(), c.Rest);
}

// In ", 34, 5" the leading delimiters are skipped, "34" is copied, and the rest keeps the
// delimiter that ended the word; the next call skips it in turn. A line of delimiters alone ends
// up empty. The bytes from 0x80 up in the last case are negative where char is signed, and must
// still count as parts of a word.
INSTANTIATE_TEST_SUITE_P(Lines, ReadWordTest,
                         testing::Values(WordCase{"12, 34, 5", ", ", "12", ", 34, 5"},
                                         WordCase{", 34, 5", ", ", "34", ", 5"},
                                         WordCase{",,  7", ", ", "7", ""},
                                         WordCase{"", ", ", "", ""},
                                         WordCase{", ,, ", ", ", "", ""},
                                         WordCase{"Title\" rest", "\"", "Title", "\" rest"},
                                         WordCase{"no quote at all", "\"", "no quote at all", ""},
                                         WordCase{"x = 10", "= ", "x", " = 10"},
                                         WordCase{"TEXT=5,1", "= ", "TEXT", "=5,1"},
                                         WordCase{"\xA0\xE1 \xAF", " ", "\xA0\xE1", " \xAF"}));

// The whole word is cut off even when only its start is a number: "12ab 3" gives 12 and leaves "
// 3". A word without leading digits, or no word, gives 0, and the value is both returned and
// stored.
TEST(ReadWordNumber, ReadsTheWordAsADecimalNumber) {
  struct {
    const char* Line;
    int Value;
    const char* Rest;
  } cases[] = {{"31, 10", 31, ", 10"}, {"-7,", -7, ","},     {"+4 x", 4, " x"},
               {"abc, 5", 0, ", 5"},   {"12ab 3", 12, " 3"}, {"", 0, ""}};
  for (const auto& c : cases) {
    std::string line = c.Line;
    int i = 99;
    EXPECT_EQ(ReadWord(line.data(), ", ", i), c.Value) << c.Line;
    EXPECT_EQ(i, c.Value) << c.Line;
    EXPECT_STREQ(line.c_str(), c.Rest) << c.Line;
  }
}

TEST(ReadWordString, GivesTheWordBack) {
  std::string line = "\"ON.IMG\", \"OFF.IMG\"";
  DelChar(line.data(), ", \"");
  EXPECT_EQ(ReadWord(line.data(), "\""), "ON.IMG");
  // The closing quote stays in front of the rest, so it has to be skipped before the next name.
  EXPECT_STREQ(line.c_str(), "\", \"OFF.IMG\"");
}

TEST(In, FindsCharactersButNotTheTerminator) {
  EXPECT_EQ(In(',', ", \""), 1);
  EXPECT_EQ(In('"', ", \""), 1);
  EXPECT_EQ(In('x', ", \""), 0);
  // A plain strchr would find the terminator of the set and report a match for 0.
  EXPECT_EQ(In(0, ", "), 0);
  EXPECT_EQ(In(',', ""), 0);
}

TEST(DelChar, RemovesEveryOccurrence) {
  std::string s = "[[12]]x[";
  EXPECT_EQ(DelChar(s.data(), '['), s.data());
  EXPECT_STREQ(s.c_str(), "12]]x");
  DelChar(s.data(), ']');
  EXPECT_STREQ(s.c_str(), "12x");
}

// With a set instead of one character, DelChar stops at the first character outside the set: "A,
// \"" stays whole, and the closing quote of "Hello" is kept.
TEST(DelChar, StripsOnlyTheLeadingDelimiters) {
  struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {", \"Hello\"", "Hello\""}, {", \"X", "X"}, {", ", ""}, {"", ""}, {"A, \"", "A, \""}};
  for (const auto& c : cases) {
    std::string s = c.In;
    EXPECT_EQ(DelChar(s.data(), ", \""), s.data());
    EXPECT_STREQ(s.c_str(), c.Out) << c.In;
  }
}

}  // namespace
