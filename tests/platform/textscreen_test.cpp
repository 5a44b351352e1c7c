/*
 * Writes text to a fresh machine's screen, then reads the card's cells and cursor to check line
 * ends, wrapping and scrolling.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"
#include "platform/textscreen.h"

namespace {

std::string Row(int r) {
  std::string s;
  for (uint16_t cell : Card().Text[r]) s += char(cell & 0xFF);
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST(TextScreen, WritesCharactersAndEndsLines) {
  Machine pc;
  TextWrite("ab\n\xE0");
  EXPECT_EQ(Row(0), "ab");
  EXPECT_EQ(Card().Text[1][0], 0xE0 | 0x07 << 8);
  EXPECT_EQ(Card().CursorRow, 1);
  EXPECT_EQ(Card().CursorColumn, 1);
}

TEST(TextScreen, WrapsAtColumn80AndScrollsAtTheBottom) {
  Machine pc;
  TextWrite(std::string(81, 'x').c_str());
  EXPECT_EQ(Row(0), std::string(80, 'x'));
  EXPECT_EQ(Row(1), "x");
  // From row 1, 23 line ends reach row 24, the last; the one after "last" scrolls.
  for (int i = 0; i < 23; ++i) TextWrite("\n");
  TextWrite("last\nnew");
  EXPECT_EQ(Row(0), "x") << "the first row scrolled away";
  EXPECT_EQ(Row(23), "last");
  EXPECT_EQ(Row(24), "new");
  EXPECT_EQ(Card().CursorRow, 24);
}

}  // namespace
