#include "desktop/edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/mouse.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "toolkit_fixture.h"

namespace {

// A field of width 100 with the 8x8 font: margins of 8, room for 10 characters from x = 108.
const TRect Field(100, 100, 100, 16);
constexpr int Left = 108;

class EditTest : public ToolkitTest {
protected:
  // Draws `edit`, then clicks at column `x` and lets the queued keys edit it.
  TEvent Click(TEdit& edit, int x) {
    edit.Draw(Field, 1);
    TEvent e;
    e.What = evLeftDown;
    e.Info.P = PointXY(x, 107);
    edit.HandleEvent(e);
    return e;
  }
  void Keys(const std::string& keys) { Host.Text(keys); }
  void Extended(uint8_t scan) { Host.ExtendedKey(scan); }
};

// Whether a black pixel lies in the field between columns x0 and x1.
bool Ink(int x0, int x1) {
  for (int y = Field.P.Y; y <= Field.P.Y + Field.dY; ++y)
    for (int x = x0; x <= x1; ++x)
      if (Pixel(x, y) == 0) return true;
  return false;
}

// Whether the mark of hidden text, dark grey, stands in the field between columns x0 and x1
// (below the sunken frame's dark top row).
bool Marked(int x0, int x1) {
  for (int y = Field.P.Y + 1; y <= Field.P.Y + Field.dY; ++y)
    for (int x = x0; x <= x1; ++x)
      if (Pixel(x, y) == 8) return true;
  return false;
}
constexpr int RightMargin = Left + 80, LeftMargin = 101;  // past the frame's dark column

// The field's pixels as the screen shows them.
std::vector<int> FieldPixels() {
  std::vector<int> pixels;
  for (int y = Field.P.Y - 1; y <= Field.P.Y + Field.dY + 2; ++y)
    for (int x = Field.P.X - 1; x <= Field.P.X + Field.dX + 2; ++x) pixels.push_back(Pixel(x, y));
  return pixels;
}

TEST_F(EditTest, AtMostTenCharactersShowInAFieldOfWidth100) {
  TEdit edit("ABCDEFGHIJKLMNO");
  edit.Draw(Field, 1);
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(Ink(Left + 8 * k, Left + 8 * k + 7)) << k;
  EXPECT_FALSE(Ink(Left + 80, Field.P.X + Field.dX)) << "no eleventh character";
  EXPECT_FALSE(Ink(Field.P.X, Left - 1)) << "the left margin";
}

// A text that does not fit shows a mark in the right margin; one that fits, none.
TEST_F(EditTest, ATextLongerThanTheFieldShowsAMarkThatMoreFollows) {
  const struct {
    const char* Text;
    bool More;
  } cases[] = {{"", false},           {"1.5", false},    {"0123456789", false},
               {"0123456789A", true}, {"1e+308", false}, {"0.123456789012345", true}};
  for (const auto& c : cases) {
    TEdit edit(c.Text);
    edit.Draw(Field, 1);
    EXPECT_EQ(Marked(RightMargin, Field.P.X + Field.dX), c.More) << '"' << c.Text << '"';
    EXPECT_FALSE(Marked(LeftMargin, Left - 1)) << "nothing is hidden before the text";
    EXPECT_FALSE(Ink(RightMargin, Field.P.X + Field.dX)) << "the mark is no character";
  }
}

TEST_F(EditTest, TheInkOfTheFontIsCentredInTheField) {
  TEdit edit(")");
  edit.Draw(Field, 1);
  int first = -1;
  for (int y = Field.P.Y; y <= Field.P.Y + Field.dY && first < 0; ++y)
    for (int x = Left; x < Left + 8; ++x)
      if (Pixel(x, y) == 0) first = y;
  EXPECT_EQ(first, Field.P.Y + (Field.dY - 8) / 2);
  EXPECT_NE(edit.d, 32767);
}

TEST_F(EditTest, AClickPutsTheCursorOnTheNearestCharacterBoundary) {
  struct {
    int X;
    const char* Text;
  } cases[] = {{0, "xABCD"},         {Left + 3, "xABCD"},
               {Left + 5, "AxBCD"},  {Left + 16 + 3, "ABxCD"},
               {Left + 20, "ABxCD"},  // a tie: the first wins
               {Left + 21, "ABCxD"}, {639, "ABCDx"}};
  for (const auto& c : cases) {
    TEdit edit("ABCD");
    Keys("x\r");
    Click(edit, c.X);
    EXPECT_STREQ(edit.Text, c.Text) << "click at " << c.X;
  }
}

TEST_F(EditTest, AClickLeftOfTheTextGoesToBegAndRightOfItToTheEndOfWhatShows) {
  TEdit edit("ABCDEFGHIJKLMNO");
  edit.Beg = 3;
  Keys("x");
  Extended(45);  // Alt-X ends the run where it stands
  Click(edit, Field.P.X);
  EXPECT_STREQ(edit.Text, "ABCxDEFGHIJKLMNO");
  Keys("y\r");
  Click(edit, 639);
  EXPECT_STREQ(edit.Text, "ABCxDEFGHIJKLyMNO") << "after the tenth character shown";
}

TEST_F(EditTest, TypingAtTheRightEdgeScrollsTheNewCharacterToTheRightMargin) {
  TEdit edit("ABCDEFGHIJ");
  Keys("K");
  Extended(45);  // Alt-X ends the run without redrawing
  TEvent e = Click(edit, 639);
  EXPECT_STREQ(edit.Text, "ABCDEFGHIJK");
  EXPECT_EQ(edit.Beg, 1);
  EXPECT_TRUE(Ink(Left + 76, Left + 83)) << "K just left of the margin";
  EXPECT_FALSE(Ink(Left + 84, Field.P.X + Field.dX));
  EXPECT_EQ(Mouse().X, Left + 84) << "the cursor at the right margin";
  EXPECT_EQ(e.What, evCommand);
  EXPECT_EQ(e.Info.C, 65535);
}

TEST_F(EditTest, BackspaceAtTheStartAndDeleteAtTheEndChangeNothing) {
  struct {
    bool Delete;  // else Backspace
    int X;        // where the click puts the cursor
    const char* Text;
  } cases[] = {{false, 0, "abc"}, {true, 639, "abc"}, {false, 639, "ab"}, {true, 0, "bc"}};
  for (const auto& c : cases) {
    TEdit edit("abc");
    if (c.Delete)
      Extended(83);
    else
      Keys("\b");
    Keys("\r");
    Click(edit, c.X);
    EXPECT_STREQ(edit.Text, c.Text) << "click at " << c.X;
  }
}

TEST_F(EditTest, EscKeepsTheTextLikeEnter) {
  TEdit edit("1.5");
  Keys("9\x1B");
  TEvent e = Click(edit, 639);
  EXPECT_STREQ(edit.Text, "1.59");
  EXPECT_EQ(InputLine, edit.Text);
  EXPECT_EQ(e.What, evLeftDown);
  EXPECT_EQ(Mouse().Y, 107);
}

TEST_F(EditTest, AltXEndsTheRunWithCommand65535) {
  TEdit edit("1.5");
  int shown = Mouse().Shown;
  Keys("0");
  Extended(45);
  TEvent e = Click(edit, 639);
  EXPECT_EQ(e.What, evCommand);
  EXPECT_EQ(e.Info.C, 65535);
  EXPECT_STREQ(InputLine, "1.50");
  EXPECT_EQ(Mouse().Shown, shown) << "the mouse cursor is shown again";
}

// However the run scrolled the text, Enter and Esc end it with the text shown from its start,
// as a line showing that text is drawn, and the next run starts there.
TEST_F(EditTest, EnterAndEscShowTheTextFromItsStart) {
  for (const char* end : {"\r", "\x1B"}) {
    TEdit edit("0.123456789012345");
    Extended(79);  // End: the text scrolls to end at the right margin
    Keys("6");
    Keys(end);
    Click(edit, 639);
    EXPECT_STREQ(edit.Text, "0.1234567890123456");
    EXPECT_EQ(edit.Beg, 0);
    const std::vector<int> shown = FieldPixels();
    TEdit fresh(edit.Text);
    fresh.Draw(Field, 1);
    EXPECT_TRUE(shown == FieldPixels()) << "shown from its start, with the mark: " << end[0] + 0;
    EXPECT_TRUE(Marked(RightMargin, Field.P.X + Field.dX));
  }
}

// While the keys scroll the text, a mark stands on each side that hides some of it.
TEST_F(EditTest, AnEditingRunMarksTheSidesThatHideText) {
  TEdit edit("0123456789ABCDEF");
  Extended(79);  // End: the start is hidden
  Extended(45);  // Alt-X leaves the field as the run showed it
  Click(edit, 0);
  EXPECT_TRUE(Marked(LeftMargin, Left - 1));
  EXPECT_FALSE(Marked(RightMargin, Field.P.X + Field.dX));
  Extended(71);  // Home: the end is hidden
  Extended(45);
  Click(edit, 0);
  EXPECT_FALSE(Marked(LeftMargin, Left - 1));
  EXPECT_TRUE(Marked(RightMargin, Field.P.X + Field.dX));
}

TEST_F(EditTest, OnlyPrintableCharactersOtherThanTheGraveAccentAreTyped) {
  TEdit edit("");
  Keys(std::string("a`\x01\t\n") + "\xA0\xFF" + "z");
  Extended(72);  // up: no meaning here
  Keys("\r");
  Click(edit, 0);
  EXPECT_STREQ(edit.Text, "a\xA0\xFFz");
}

// Each run ends with Alt-X, which leaves the field as the run showed it last.
TEST_F(EditTest, HomeEndAndTheArrowsMoveAndScroll) {
  TEdit edit("0123456789ABCDEF");
  Extended(79);  // End: the text ends at the right margin
  Extended(45);
  Click(edit, 0);
  EXPECT_EQ(edit.Beg, 6);
  EXPECT_FALSE(Ink(Field.P.X, Left - 1));

  Extended(75);  // Left at the first character shown scrolls
  Keys("x");
  Extended(45);
  Click(edit, 0);
  EXPECT_EQ(edit.Beg, 5);
  EXPECT_STREQ(edit.Text, "01234x56789ABCDEF");

  Extended(71);  // Home
  Keys("y");
  Extended(45);
  Click(edit, 639);
  EXPECT_EQ(edit.Beg, 0);
  EXPECT_STREQ(edit.Text, "y01234x56789ABCDEF");

  Extended(77);  // Right past the last character shown scrolls, and so does typing there
  Extended(77);
  Keys("z");
  Extended(45);
  Click(edit, 639);
  EXPECT_EQ(edit.Beg, 3);
  EXPECT_STREQ(edit.Text, "y01234x56789zABCDEF");

  Extended(75);  // Left inside what shows only moves the cursor
  Extended(75);
  Keys("w");
  Extended(45);
  Click(edit, 639);
  EXPECT_EQ(edit.Beg, 3);
  EXPECT_STREQ(edit.Text, "y01234x5678w9zABCDEF");
}

TEST_F(EditTest, BackspaceBeforeTheFirstCharacterShownScrollsBack) {
  TEdit edit("0123456789ABCDEF");
  edit.Beg = 4;
  Keys("\b");
  Extended(45);
  Click(edit, 0);
  EXPECT_STREQ(edit.Text, "012456789ABCDEF");
  EXPECT_EQ(edit.Beg, 3);
}

TEST_F(EditTest, InputLineForgetsADeletedEditLine) {
  auto* edit = new TEdit("7");
  Keys("\r");
  Click(*edit, 0);
  EXPECT_EQ(InputLine, edit->Text);
  delete edit;
  EXPECT_EQ(InputLine, nullptr);
}

// A text set from outside is shown from its start, and the line last edited keeps being the
// one InputLine reads.
TEST_F(EditTest, ASetTextIsShownFromItsStartAndStaysTheInputLine) {
  TEdit edit("0123456789ABCDEF");
  Keys("\r");
  Click(edit, 0);
  edit.Beg = 5;
  edit.SetText("1.7");
  EXPECT_EQ(edit.Beg, 0);
  EXPECT_STREQ(InputLine, "1.7");
  EXPECT_EQ(InputLine, edit.Text);
  edit.Draw(Field, 1);
  EXPECT_TRUE(Ink(Left, Left + 7)) << "the first character at the left margin";
}

}  // namespace
