/*
 * Tests the toolkit's pictures, icons, texts, lines and window items by building them straight
 * from their option strings, drawing them and reading the pixels back. Where a test writes picture
 * files of one colour, the colour on the screen tells which file was drawn. Images and
 * AllImages::Read load into one shared store, whose list the tests inspect through Entry and
 * PictureName. The store numbers its pictures itself, so the tests compare against the number they
 * got and not a fixed one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "desktop/allimages.h"
#include "desktop/images.h"
#include "desktop/line.h"
#include "desktop/text.h"
#include "desktop/witem.h"
#include "platform/graphics.h"
#include "toolkit_fixture.h"

namespace {

class ItemsTest : public ToolkitTest {};

// The names of an icon's pictures in ring order, from the one shown now.
std::string Ring(const Images& icon) {
  std::string s;
  Image* p = icon.First;
  // Stops after Count steps, because a ring has no null link to end at.
  for (int i = 0; i < icon.Count; ++i, p = p->Next) s += (i ? " " : "") + PictureName(p->NImage);
  return s;
}

// Returns null for a number the store does not hold, so callers assert on the result before they
// read its Count.
AI_Item* Entry(int n) {
  for (AI_Item* a = AllImages::First; a; a = a->Next)
    if (a->Number == n) return a;
  return nullptr;
}

TEST_F(ItemsTest, AnIconShowsItsLastPictureFirstAndClicksStepBackwards) {
  Write("A.IMG", Picture(8, 8, 1));
  Write("B.IMG", Picture(8, 8, 2));
  Write("C.IMG", Picture(8, 8, 4));
  char line[] = "32, 20, 30, \"A.IMG\", \"B.IMG\", \"C.IMG\"";
  // The constructor gets the options after the command, so line + 4 steps over "32, " and the
  // command is set by hand below.
  WItem item(WItemType::Icon, line + 4, PointXY(0, 0));
  item.Command = 32;
  EXPECT_EQ(Ring(*item.Info.Icon), "C.IMG B.IMG A.IMG");
  item.Draw(0);
  EXPECT_EQ(Pixel(20, 30), 4);
  // C (4) is showing, so the clicks give B (2), A (1), C (4) and B (2); the third one proves that
  // the ring closes.
  for (int color : {2, 1, 4, 2}) {
    TEvent e;
    e.What = evLeftUp;
    item.HandleEvent(e);
    EXPECT_EQ(e.What, evCommand);
    EXPECT_EQ(e.Info.C, 32);
    EXPECT_EQ(Pixel(20, 30), color);
    EXPECT_EQ(Pixel(27, 37), color) << "a multi-picture icon never shifts";
  }
}

TEST_F(ItemsTest, FileNamesNeedTheirQuotes) {
  Write("A.IMG, B.IMG", Picture(2, 2, 1));
  // Without quotes the commas do not separate names, so the whole string is one file name.
  char str[] = "A.IMG, B.IMG";
  TRect R;
  Images icon(str, R);
  EXPECT_EQ(Ring(icon), "A.IMG, B.IMG");
}

TEST_F(ItemsTest, IconsNamingOneFileShareItsPicture) {
  Write("A.IMG", Picture(8, 4, 3));
  char lower[] = "a.img", upper[] = "A.IMG";
  TRect R1, R2;
  auto* one = new Images(lower, R1);
  auto* two = new Images(upper, R2);
  int n = one->First->NImage;
  ASSERT_EQ(two->First->NImage, n);
  ASSERT_NE(Entry(n), nullptr);
  EXPECT_EQ(Entry(n)->Count, 2);
  EXPECT_EQ(AllImages::First->Next, nullptr) << "one entry";
  EXPECT_EQ(R2.dX, 7);
  EXPECT_EQ(R2.dY, 3);

  // The picture outlives the first icon because its Count falls from 2 to 1; deleting the last
  // icon takes the entry out of the list.
  delete one;
  ASSERT_NE(Entry(n), nullptr);
  EXPECT_EQ(Entry(n)->Count, 1);
  two->Draw(TRect(50, 50, 7, 3), 0);
  EXPECT_EQ(Pixel(50, 50), 3);
  delete two;
  EXPECT_EQ(AllImages::First, nullptr);

  TRect R3;
  char third[] = "a.IMG";
  Images again(third, R3);
  EXPECT_GT(again.First->NImage, n) << "numbers are never reused";
}

TEST_F(ItemsTest, TheExtentComesFromThePictureHeader) {
  // The first two bytes are dX and the next two dY, low byte first and unsigned: C7 00 is 199, and
  // FF FF is 65535, not -1. Bytes the file lacks count as 0, so a lone 05 gives 5 and 0.
  struct {
    std::string File;
    int dX, dY;
  } cases[] = {{std::string("\xC7\x00\x31\x00", 4) + std::string(2500, '\0'), 199, 49},
               {std::string("\xFF\xFF\x01\x00", 4), 65535, 1},
               {std::string("\x05", 1), 5, 0},
               {"", 0, 0}};
  for (const auto& c : cases) {
    Write("P.IMG", c.File);
    char name[] = "P.IMG";
    TRect R;
    int n = AllImages::Read(name, R);
    EXPECT_EQ(R.dX, c.dX) << c.File.size() << " bytes";
    EXPECT_EQ(R.dY, c.dY) << c.File.size() << " bytes";
    AllImages::Draw(n, TRect(0, 0, R.dX, R.dY));
    AllImages::Delete(n);
  }
}

TEST_F(ItemsTest, APictureShorterThanItsHeaderSaysIsDrawnAsFarAsItGoes) {
  // 100 x 100 pixels claimed, 10 bytes of pixels: the first 20 pixels of the first row.
  Write("SHORT.IMG", std::string("\x63\x00\x63\x00", 4) + std::string(10, '\x55'));
  char name[] = "short.img";
  TRect R;
  int n = AllImages::Read(name, R);
  EXPECT_EQ(R.dX, 99);
  AllImages::Draw(n, TRect(10, 10, R.dX, R.dY));
  EXPECT_EQ(Pixel(10, 10), 5);
  // Ten bytes at two pixels each fill columns 10 to 29, so column 30 and the next row stay black.
  EXPECT_EQ(Pixel(29, 10), 5);
  EXPECT_EQ(Pixel(30, 10), 0);
  EXPECT_EQ(Pixel(10, 11), 0);
}

TEST_F(ItemsTest, PictureFilesAreFoundWhateverTheirLetterCaseAndFolder) {
  std::filesystem::create_directory("Icons");
  Write("Icons/small.img", Picture(3, 2, 9));
  char name[] = "icons\\SMALL.img";
  TRect R;
  int n = AllImages::Read(name, R);
  // Read upper-cases the caller's buffer in place, so it needs a writable array and not a string
  // literal.
  EXPECT_STREQ(name, "ICONS\\SMALL.IMG");
  EXPECT_EQ(PictureName(n), "ICONS\\SMALL.IMG");
  EXPECT_EQ(R.dX, 2);
  EXPECT_EQ(R.dY, 1);
}

TEST_F(ItemsTest, UnknownPictureNumbersDoNothing) {
  Write("A.IMG", Picture(4, 4, 12));
  char name[] = "A.IMG";
  TRect R;
  int n = AllImages::Read(name, R);
  AllImages::Draw(n + 1, TRect(0, 0, 3, 3));
  EXPECT_EQ(Pixel(0, 0), 0);
  AllImages::Delete(n + 1);
  ASSERT_NE(Entry(n), nullptr);
  EXPECT_EQ(Entry(n)->Count, 1);
}

TEST_F(ItemsTest, ATextIsCentredOnLightGreyAndMovesUpLeftWhenHighlighted) {
  char str[] = ", \"MM\", more";
  TText text(str);
  EXPECT_STREQ(text.Text, "MM");
  TRect R(100, 100, 40, 20);
  text.Draw(R, 0);
  // Centred at (120, 110): the 16 x 8 text covers columns 112..127 and rows 106..113.
  int ink = 0;
  for (int y = 95; y < 125; ++y) {
    for (int x = 95; x < 145; ++x) {
      int c = Pixel(x, y);
      bool inR = x >= 100 && x <= 140 && y >= 100 && y <= 120;
      if (!inR) {
        EXPECT_EQ(c, 0) << x << "," << y;
      }
      if (c == 0 && inR) {
        ++ink;
        EXPECT_TRUE(x >= 112 && x <= 127 && y >= 106 && y <= 113) << x << "," << y;
      }
    }
  }
  // Without this the loop would also pass for a grey box with no letters in it.
  EXPECT_GT(ink, 0);
  // Rows of 41 pixels, since both ends of 100..140 belong to the rectangle. Highlighted, the pixel
  // of (101, 101), at index 42, must turn up at (100, 100).
  std::vector<int> before;
  for (int y = 100; y <= 120; ++y)
    for (int x = 100; x <= 140; ++x) before.push_back(Pixel(x, y));
  text.Draw(R, 1);
  for (int y = 101; y <= 119; ++y)
    for (int x = 101; x <= 139; ++x)
      EXPECT_EQ(Pixel(x - 1, y - 1), before[(y - 100) * 41 + (x - 100)]) << x << "," << y;
}

TEST_F(ItemsTest, ALineIsEngraved) {
  struct {
    TRect R;
    int darkX, darkY, lightX, lightY;  // a pixel of each line, halfway
  } cases[] = {{TRect(10, 10, 100, 0), 60, 10, 60, 11},
               {TRect(10, 10, 0, 100), 10, 60, 11, 60},
               {TRect(300, 40, -100, 0), 250, 40, 250, 41}};
  for (const auto& c : cases) {
    cleardevice();
    TLine().Draw(c.R, 1);
    EXPECT_EQ(Pixel(c.darkX, c.darkY), 8);
    EXPECT_EQ(Pixel(c.lightX, c.lightY), 15);
    EXPECT_EQ(Pixel(c.R.P.X, c.R.P.Y), 8);
    EXPECT_EQ(Pixel(c.R.P.X + c.R.dX, c.R.P.Y + c.R.dY), 8);
  }
}

TEST_F(ItemsTest, ASinglePictureShiftsDownRightWhenHighlighted) {
  Write("A.IMG", Picture(4, 4, 14));
  char str[] = "A.IMG";
  TRect R(20, 20, 0, 0);
  Images icon(str, R);
  icon.Draw(R, 1);
  EXPECT_EQ(Pixel(20, 20), 0);
  EXPECT_EQ(Pixel(21, 21), 14);
  // The 4 x 4 picture moves from 20..23 to 21..24 in both directions.
  EXPECT_EQ(Pixel(24, 24), 14);
}

TEST_F(ItemsTest, ActiveItemsAreButtonsAndPassiveOnesAreNot) {
  char a[] = "10, 10, 40, 20, \"A\"", p[] = "10, 40, 40, 20, \"P\"";
  WItem active(WItemType::Text, a, PointXY(0, 0));
  active.Command = 5;
  WItem passive(WItemType::Text, p, PointXY(0, 0));
  active.Draw(0);
  passive.Draw(0);
  // The rectangle covers 10..50 by 10..30, so the frame runs at 9, the shadow at 51 and the outer
  // right edge at 52.
  EXPECT_EQ(Pixel(9, 9), 15) << "released: white outside top-left";
  EXPECT_EQ(Pixel(51, 20), 8) << "released: dark grey shadow on the right";
  EXPECT_EQ(Pixel(52, 20), 0);
  EXPECT_EQ(Pixel(9, 39), 0) << "passive: no frame";
  EXPECT_EQ(Pixel(51, 50), 0);
  active.Draw(1);
  // Pressed, the text covers the inner edges and the shadow of the released look stays.
  EXPECT_EQ(Pixel(9, 9), 0) << "pressed: black outside top-left";
  EXPECT_EQ(Pixel(10, 15), 7);
  EXPECT_EQ(Pixel(51, 20), 8);
  EXPECT_EQ(Pixel(52, 20), 15) << "pressed: white outside bottom-right";
}

TEST_F(ItemsTest, ALineItemCannotTakeEvents) {
  char str[] = "1, 1, 5, 1";
  WItem item(WItemType::Line, str, PointXY(0, 0));
  TEvent e;
  e.What = evLeftUp;
  EXPECT_FATAL(item.HandleEvent(e), 255, "WItem::HandleEvent Line");
}

}  // namespace
