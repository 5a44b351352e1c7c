/*
 * Tests how TWindows reads numbered sections of wins.dat into windows with their items, keeps the
 * windows in a list, and draws, moves and deletes them. A test writes the file before it builds a
 * TWindows, calls Read with a section number and usually compares W.Last with the line of text
 * that Describe makes of it, which also fixes the order of the items. Reading goes on from where
 * the last request stopped and starts again for a lower number, so the order of Read calls
 * matters. Files the reader refuses must end the program with a given status and message.
 */
#include "desktop/windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "desktop/allimages.h"
#include "platform/graphics.h"
#include "toolkit_fixture.h"

namespace {

class WindowsTest : public ToolkitTest {};

const char* TypeName(WItemType t) {
  switch (t) {
    case WItemType::Text: return "TEXT";
    case WItemType::Icon: return "ICON";
    case WItemType::Edit: return "EDIT";
    case WItemType::Line: return "LINE";
    case WItemType::Nothink: break;
  }
  return "?";
}

std::string Describe(const TRect& R) {
  std::ostringstream s;
  s << "(" << R.P.X << "," << R.P.Y << "," << R.dX << "," << R.dY << ")";
  return s.str();
}

// Info is read through the member that Type selects; the others are not touched. A line has
// nothing to add beyond its rectangle.
std::string Describe(const WItem& item) {
  std::string s = std::to_string(item.Command) + " " + TypeName(item.Type) + " " + Describe(item.R);
  if (item.Type == WItemType::Text) s += " \"" + std::string(item.Info.Text->Text) + "\"";
  if (item.Type == WItemType::Edit) s += " \"" + std::string(item.Info.Edit->Text) + "\"";
  if (item.Type == WItemType::Icon) {
    Image* p = item.Info.Icon->First;
    for (int i = 0; i < item.Info.Icon->Count; ++i, p = p->Next) s += " " + PictureName(p->NImage);
  }
  return s;
}

// The window as one line: its rectangle, the active ring from A_First, the passive list.
std::string Describe(const TWindow& w) {
  std::string s = Describe(w.R) + " active:";
  WItem* item = w.A_First;
  // The active items form a ring, so Count ends the loop; the passive list ends at null.
  for (int i = 0; i < w.Count; ++i, item = item->Next) s += " [" + Describe(*item) + "]";
  s += " passive:";
  for (WItem* p = w.P_First; p; p = p->Next) s += " [" + Describe(*p) + "]";
  return s;
}

TEST_F(WindowsTest, ExampleSectionGivesItsItemsRectanglesAndRing) {
  Write("ON.IMG", Picture(16, 12, 10));
  Write("OFF.IMG", Picture(16, 12, 4));
  Write("wins.dat",
        "[1]\nX = 5\n"
        "[2]\n"
        "X = 100\n"
        "Y = 60\n"
        "DX = 240\n"
        "DY = 120\n"
        "; parameters\n"
        "TEXT = 0, 10, 8, 220, 14, \"Title\"\n"
        "LINE 0, 10, 28, 230, 28\n"
        "EDIT = 31, 10, 40, 100, 16, \"1.5\"\n"
        "ICON = 32, 150, 40, \"ON.IMG\", \"OFF.IMG\"\n"
        "TEXT = 33, 150, 90, 60, 16, \"OK\"\n");
  TWindows W;
  W.Read(2);
  ASSERT_NE(W.Last, nullptr);
  EXPECT_EQ(W.Last->Number, 2);
  // Both lists run from the last line read to the first. Positions are the window's plus the
  // item's, 100 + 150 = 250 for the OK text; the line's end point becomes an extent, 230 - 10 =
  // 220; the icon gets its 15 by 11 from the 16 x 12 picture.
  EXPECT_EQ(Describe(*W.Last),
            "(100,60,240,120) active:"
            " [33 TEXT (250,150,60,16) \"OK\"]"
            " [32 ICON (250,100,15,11) OFF.IMG ON.IMG]"
            " [31 EDIT (110,100,100,16) \"1.5\"]"
            " passive:"
            " [0 LINE (110,88,220,0)]"
            " [0 TEXT (110,68,220,14) \"Title\"]");
  EXPECT_EQ(W.Last->A_First->Next->Next->Next, W.Last->A_First) << "a ring of three";
}

struct SectionCase {
  const char* Lines;   // the section of window 1
  const char* Window;  // what it gives
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.Lines; }

class SectionTest : public WindowsTest, public testing::WithParamInterface<SectionCase> {};

TEST_P(SectionTest, ReadsTheSection) {
  // The next section would add 999 to X if reading ran past its header.
  Write("wins.dat", std::string("[1]\n") + GetParam().Lines + "\n[2]\nX = 999\n");
  TWindows W;
  W.Read(1);
  EXPECT_EQ(Describe(*W.Last), GetParam().Window) << GetParam().Lines;
}

// X and Y add up while DX and DY replace: X=10, X=5 gives 15, but DX=10, DX=7 gives 7. A number
// that cannot be read counts as 0, so the command abc makes a passive text. The = may be left out,
// and so may the quotes. In the last case 70000 - 65536 = 4464, and 32767 + 1 wraps to -32768.
INSTANTIATE_TEST_SUITE_P(
    Lines, SectionTest,
    testing::Values(
        SectionCase{"x = 10", "(10,0,0,0) active: passive:"},
        SectionCase{"X=10\nX=5\nY=-3\ny 1", "(15,-2,0,0) active: passive:"},
        SectionCase{"DX=10\nDX=7\ndy = 4\nDy=5", "(0,0,7,5) active: passive:"},
        SectionCase{"TEXT=5,1,2,3,4,\"A\"", "(0,0,0,0) active: [5 TEXT (1,2,3,4) \"A\"] passive:"},
        SectionCase{"text = 0, 1, 2, 3, 4, \"Open end",
                    "(0,0,0,0) active: passive: [0 TEXT (1,2,3,4) \"Open end\"]"},
        SectionCase{"TEXT 0 1 2 3 4 Plain words",
                    "(0,0,0,0) active: passive: [0 TEXT (1,2,3,4) \"Plain words\"]"},
        SectionCase{"TEXT = abc, x, 2, 3, 4, \"Z\"",
                    "(0,0,0,0) active: passive: [0 TEXT (0,2,3,4) \"Z\"]"},
        // Items are placed where the window stands when their line is read.
        SectionCase{"TEXT=0,1,2,3,4,\"A\"\nX=100\nY=50\nTEXT=0,1,2,3,4,\"B\"",
                    "(100,50,0,0) active: passive: [0 TEXT (101,52,3,4) \"B\"]"
                    " [0 TEXT (1,2,3,4) \"A\"]"},
        // A line's command is ignored; its extent reaches the end point, also leftwards.
        SectionCase{"X=10\nY=10\nLINE 9, 20, 28, 5, 28",
                    "(10,10,0,0) active: passive: [0 LINE (30,38,-15,0)]"},
        SectionCase{"LINE = 0, 5, 5, 5, 30", "(0,0,0,0) active: passive: [0 LINE (5,5,0,25)]"},
        SectionCase{"EDIT=31,10,40,100,16,\"1.5\"",
                    "(0,0,0,0) active: [31 EDIT (10,40,100,16) \"1.5\"] passive:"},
        SectionCase{"TEXT=1,0,0,9,9,\"a\"\nTEXT=2,0,0,9,9,\"b\"\nTEXT=3,0,0,9,9,\"c\"",
                    "(0,0,0,0) active: [3 TEXT (0,0,9,9) \"c\"] [2 TEXT (0,0,9,9) \"b\"]"
                    " [1 TEXT (0,0,9,9) \"a\"] passive:"},
        SectionCase{"; parameters\n;\n; X = 5\n= ; X=7", "(0,0,0,0) active: passive:"},
        // A line with [ anywhere is a section header, also a text or a comment.
        SectionCase{"TEXT = 7, 1, 2, 3, 4, \"[OK]\"\n; see [2]\nX = 4",
                    "(4,0,0,0) active: passive:"},
        SectionCase{"\n\nX=3\n\n", "(3,0,0,0) active: passive:"},
        SectionCase{"X=1\r\nDX=2\r\n\r\nTEXT=0,1,1,1,1,\"A\"\r",
                    "(1,0,2,0) active: passive: [0 TEXT (2,1,1,1) \"A\"]"},
        // Numbers are 16-bit, as on the machine the file comes from.
        SectionCase{"X = 70000\nY = 32767\nY = 1", "(4464,-32768,0,0) active: passive:"}));

TEST_F(WindowsTest, LinesOf79CharactersAndALastLineWithoutLineEndAreRead) {
  // Two characters and 77 more make 79, the longest line allowed; the line end, \r\n included, is
  // not counted.
  std::string comment = "; " + std::string(77, 'c');
  ASSERT_EQ(comment.size(), 79u);
  Write("wins.dat", "[1]\n" + comment + "\n" + comment + "\r\nX = 12");
  TWindows W;
  W.Read(1);
  EXPECT_EQ(W.Last->R.P.X, 12);
}

// Ascending requests read on from where the last one stopped: after window 1 the start of
// the file is changed on disk, which a fresh start would see.
TEST_F(WindowsTest, AscendingRequestsReadTheFileOnce) {
  Write("wins.dat", "[1]\nX=1\n[2]\nX=2\n[3]\nX=3\n[5]\nX=5\n");
  TWindows W;
  // Unbuffered, so a fresh start would see the changed file and not a copy held in memory. setvbuf
  // has to come before the first read from the stream.
  setvbuf(W.F, nullptr, _IONBF, 0);
  W.Read(1);
  FILE* f = std::fopen("wins.dat", "r+");
  // [9] is as long as [1], so the sections behind it stay at their offsets.
  std::fputs("[9]", f);
  std::fclose(f);
  W.Read(2);
  EXPECT_EQ(W.Last->R.P.X, 2);
  W.Read(5);
  EXPECT_EQ(W.Last->R.P.X, 5);
  EXPECT_EQ(W.NextW, 32767) << "the end of the file was reached";
  // Starting again, the reader meets [9] first, which is already past 3, and gives up although [3]
  // is still in the file.
  EXPECT_FATAL(W.Read(3), 10, "Окно номер 3 не найдено") << "a lower number starts again";
}

TEST_F(WindowsTest, ALowerNumberStartsAgain) {
  Write("wins.dat", "[1]\nX=1\n[2]\nX=2\n[3]\nX=3\n[5]\nX=5\n[6]\n");
  TWindows W;
  for (int n : {1, 2, 5, 3}) {
    W.Read(n);
    EXPECT_EQ(W.Last->Number, n);
    EXPECT_EQ(W.Last->R.P.X, n);
  }
  EXPECT_EQ(W.NextW, 5) << "stopped at the header after window 3";
}

TEST_F(WindowsTest, AHeaderInACommentIsASectionHeader) {
  Write("wins.dat", "; the windows [in order]\nX = 3\n[1]\nX = 1\n");
  TWindows W;
  // [in order] holds no number and so counts as window 0.
  W.Read(0);
  EXPECT_EQ(Describe(*W.Last), "(3,0,0,0) active: passive:");
}

TEST_F(WindowsTest, AWindowReadTwiceIsTwoWindowsAndDeleteTakesTheTopmost) {
  Write("wins.dat", "[1]\nX=1\n[2]\nX=2\n");
  TWindows W;
  W.Read(1);
  TWindow* first = W.Last;
  W.Read(2);
  TWindow* two = W.Last;
  W.Read(1);
  TWindow* again = W.Last;
  EXPECT_NE(first, again);
  EXPECT_EQ(W.First, first);
  EXPECT_EQ(first->Next, two);
  EXPECT_EQ(two->Next, again);
  EXPECT_EQ(again->Next, nullptr);

  // Two windows have the number 1; the one read last goes first, and Last moves back to window 2.
  W.Delete(1);
  EXPECT_EQ(W.Last, two);
  EXPECT_EQ(two->Next, nullptr);
  W.Delete(1);
  EXPECT_EQ(W.First, two);
  W.Delete(7);
  EXPECT_EQ(W.First, two);
  W.Delete(2);
  EXPECT_EQ(W.First, nullptr);
  EXPECT_EQ(W.Last, nullptr);
}

struct BadFile {
  const char* Name;
  std::string Content;  // of wins.dat; there is none when this is "-"
  int Window;           // the window asked for
  int Status;
  const char* Message;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.Name; }

class BadFileTest : public WindowsTest, public testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, EndsWithItsError) {
  const BadFile& c = GetParam();
  // "-" leaves the file out, while an empty Content writes an empty file; the two end with
  // different errors.
  if (c.Content != "-") Write("wins.dat", c.Content);
  Write("BIG.IMG", std::string(MaxImageSize + 1, '\0'));
  std::filesystem::create_directory("DIR.IMG");
  // TWindows is built inside the checked block, so an error raised while it opens the file counts
  // as well.
  EXPECT_FATAL(
      {
        TWindows W;
        W.Read(c.Window);
      },
      c.Status, c.Message);
}

const std::string Long = "; " + std::string(78, 'x');  // 80 characters

// A long line is refused even in a section that is being passed over. Sections must ascend: asked
// for 4, the reader stops at [5] and does not get to the [4] behind it. Several rows give just a
// part of the expected message.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    testing::Values(
        BadFile{"Missing", "-", 1, 3, "Файл 'wins.dat' не найден"},
        BadFile{"LongLine", "[1]\n" + Long + "\n", 1, 8,
                "В файле 'wins.dat'\nдлина одной строки не должна превышать 79 символов"},
        BadFile{"LongLineSkipped", "[1]\n" + Long + "\n[2]\n", 2, 8, "длина одной строки"},
        BadFile{"LongLastLine", "[1]\n" + Long, 1, 8, "длина одной строки"},
        BadFile{"UnknownKeyword", "[1]\ncolour = 3\n", 1, 9,
                "Неизвестная команда 'COLOUR' в файле 'wins.dat'\nСписок допустимых команд:\n"
                "  ;\n  TEXT\n  ICON\n  EDIT\n  LINE\n  X\n  Y\n  DX\n  DY"},
        BadFile{"SemicolonWithoutBlank", "[1]\n;note\n", 1, 9, "Неизвестная команда ';NOTE'"},
        BadFile{"BlankLine", "[1]\n   \n", 1, 9, "Неизвестная команда ''"},
        BadFile{"NotThere", "[1]\nX=1\n", 2, 10,
                "Окно номер 2 не найдено.\nВ файле 'wins.dat' окна должны следовать в порядке "
                "возрастания их номеров"},
        BadFile{"OutOfOrder", "[1]\n[2]\n[5]\n[4]\n", 4, 10, "Окно номер 4 не найдено"},
        BadFile{"Empty", "", 1, 10, "Окно номер 1 не найдено"},
        BadFile{"MissingPicture", "[1]\nICON = 1, 0, 0, \"none.img\"\n", 1, 3,
                "Файл 'NONE.IMG' не найден"},
        BadFile{"PictureIsAFolder", "[1]\nICON = 1, 0, 0, \"dir.img\"\n", 1, 3,
                "Файл 'DIR.IMG' не найден"},
        BadFile{"OversizedPicture", "[1]\nICON = 1, 0, 0, \"big.img\"\n", 1, 12,
                "Превышен допустимый объём изображения в файле 'BIG.IMG'"}),
    [](const testing::TestParamInfo<BadFile>& i) { return i.param.Name; });

TEST_F(WindowsTest, APictureOfTheLargestSizeIsRead) {
  std::string picture = Picture(200, 50, 1);
  // The header stays that of 200 x 50 pixels; resizing brings the file to exactly the limit, where
  // one byte more would be refused.
  picture.resize(MaxImageSize, '\0');
  Write("MAX.IMG", picture);
  Write("wins.dat", "[1]\nICON = 1, 0, 0, \"MAX.IMG\"\n");
  TWindows W;
  W.Read(1);
  EXPECT_EQ(Describe(*W.Last), "(0,0,0,0) active: [1 ICON (0,0,199,49) MAX.IMG] passive:");
}

TEST_F(WindowsTest, DrawClearsTheScreenAndDrawsTheWindowsBottomUp) {
  Write("wins.dat", "[1]\nX=10\nY=10\nDX=100\nDY=50\n[2]\nX=50\nY=30\nDX=100\nDY=50\n");
  // A pixel outside both windows, there to show that Draw clears the screen first.
  putpixel(300, 300, 14);
  TWindows W;
  W.Read(1);
  W.Read(2);
  W.Draw();
  EXPECT_EQ(Pixel(300, 300), 0);
  EXPECT_EQ(Pixel(20, 20), 7) << "window 1";
  EXPECT_EQ(Pixel(9, 20), 15) << "raised frame, left";
  EXPECT_EQ(Pixel(111, 20), 0) << "raised frame, right";
  EXPECT_EQ(Pixel(51, 40), 7) << "window 2 above window 1's frame";
  // (49, 40) lies within window 1, 10..110 by 10..60, so white here means that window 2's frame
  // was drawn later.
  EXPECT_EQ(Pixel(49, 40), 15);
}

TEST_F(WindowsTest, MoveToTakesTheItemsAlong) {
  Write("wins.dat", "[1]\nX=10\nY=10\nTEXT=1,5,6,7,8,\"A\"\nLINE=0,1,2,30,2\n");
  TWindows W;
  W.Read(1);
  // From (10, 10) the window moves by (90, 190), and the items with it: the text goes from (15,
  // 16) to (105, 206).
  W.Last->MoveTo(PointXY(100, 200));
  EXPECT_EQ(Describe(*W.Last),
            "(100,200,0,0) active: [1 TEXT (105,206,7,8) \"A\"] passive: [0 LINE (101,202,29,0)]");
}

}  // namespace

namespace {

// Found by fuzzing: windows and items off the screen on every side.
TEST_F(WindowsTest, WindowsOffTheScreenDrawNothing) {
  // The screen is 640 x 480. Window 1 starts at column 690, window 2 ends at -400 + 240 = -160,
  // window 3 starts at row 500 and window 4 ends at -180.
  Write("wins.dat",
        "[1]\nX = 690\nDX = 240\nDY = 120\nTEXT = 0, 10, 8, 220, 14, \"T\"\n"
        "EDIT = 1, 10, 40, 100, 16, \"1.5\"\n"
        "[2]\nX = -400\nDX = 240\nDY = 120\nTEXT = 0, 10, 8, 220, 14, \"T\"\n"
        "[3]\nY = 500\nDX = 240\nDY = 120\n"
        "[4]\nY = -300\nDX = 240\nDY = 120\n");
  TWindows W;
  for (int n : {1, 2, 3, 4}) W.Read(n);
  W.Draw();
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(Pixel(x, y), 0) << x << "," << y;
}

}  // namespace
