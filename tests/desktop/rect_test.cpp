/*
 * Tests points and rectangles: whether a point lies inside, sums, and the exact pixels they draw.
 * A TRect is a corner plus extents with both ends included, so dX = 40 covers 41 columns. The main
 * drawing tests paint the expected shape into a copy of the screen with Run and Frame and compare
 * it with the whole of video memory, so a stray pixel anywhere fails.
 */
#include "desktop/rect.h"

#include <gtest/gtest.h>

#include "screen.h"
#include "support/print_desktop.h"

namespace {

struct Inside {
  int X, Y;
  bool In;
};

TEST(TRectIn, AllFourBoundsAreIncluded) {
  const TRect r(10, 20, 30, 40);
  const Inside cases[] = {{10, 20, true},  {40, 20, true},  {10, 60, true},  {40, 60, true},
                          {25, 40, true},  {9, 20, false},  {41, 20, false}, {10, 19, false},
                          {10, 61, false}, {40, 61, false}, {41, 60, false}};
  for (const Inside& c : cases) EXPECT_EQ(r.In(PointXY(c.X, c.Y)), c.In) << c.X << "," << c.Y;
  // An extent of 0 still leaves one pixel inside.
  const TRect dot(10, 10, 0, 0);
  EXPECT_EQ(dot.In(PointXY(10, 10)), 1);
  EXPECT_EQ(dot.In(PointXY(11, 10)), 0);
  EXPECT_EQ(dot.In(PointXY(10, 11)), 0);
}

TEST(PointXYAlgebra, SumAndComparison) {
  PointXY p(3, 4);
  EXPECT_EQ(p + PointXY(-1, 2), PointXY(2, 6));
  EXPECT_EQ(p != PointXY(3, 5), 1);
  EXPECT_EQ(p, PointXY(3, 4));
  // The sum moves the corner, (1, 2) + (3, 4) = (4, 6), and leaves the extents as they are.
  const TRect moved = TRect(1, 2, 5, 6) + p;
  EXPECT_EQ(moved.P, PointXY(4, 6));
  EXPECT_EQ(moved.dX, 5);
  EXPECT_EQ(moved.dY, 6);
}

using Drawing = Screen;

const int X = 100, Y = 50, R = 140, B = 70;  // the rectangle (100, 50, 40, 20)

// A 3-D frame from (x1, y1) to (x2, y2): top and left in colour c, right and bottom in 15 - c.
void Frame(std::vector<uint8_t>& want, int x1, int y1, int x2, int y2, uint8_t c) {
  // The right and bottom runs come last and overwrite the top right and bottom left corners, so
  // those two have colour 15 - c.
  Screen::Run(want, x1, y1, x2, y1, c);
  Screen::Run(want, x1, y1, x1, y2, c);
  Screen::Run(want, x2, y1, x2, y2, 15 - c);
  Screen::Run(want, x1, y2, x2, y2, 15 - c);
}

TEST_F(Drawing, BorderRaisedAndSunken) {
  for (int active : {0, 1}) {
    std::vector<uint8_t> want = Background();
    TRect(X, Y, R - X, B - Y).Border(active);
    // The frame lies one pixel outside the rectangle: 99..141 by 49..71.
    Frame(want, X - 1, Y - 1, R + 1, B + 1, active ? 0 : 15);
    EXPECT_EQ(Vga(), want) << "Border(" << active << ")";
  }
}

TEST_F(Drawing, ButtonReleased) {
  std::vector<uint8_t> want = Background();
  TRect(X, Y, R - X, B - Y).Button(0);
  // The shadow takes column 141 and row 71, which pushes the right and bottom frame out to 142 and
  // 72.
  Run(want, R + 1, Y, R + 1, B, 8);
  Run(want, X, B + 1, R + 1, B + 1, 8);
  Frame(want, X - 1, Y - 1, R + 2, B + 2, 15);
  EXPECT_EQ(Vga(), want);
}

TEST_F(Drawing, ButtonPressedLeavesTheShadowPlaceAlone) {
  Background();
  setcolor(12);  // something in column R+1 and row B+1 that must stay
  line(R + 1, Y, R + 1, B + 1);
  line(X, B + 1, R + 1, B + 1);
  std::vector<uint8_t> want = Vga();
  TRect(X, Y, R - X, B - Y).Button(1);
  Run(want, X, Y, R, Y, 8);
  Run(want, X, Y, X, B, 8);
  Frame(want, X - 1, Y - 1, R + 2, B + 2, 0);
  EXPECT_EQ(Vga(), want);
}

TEST_F(Drawing, BorderAndButtonDiffer) {
  Background();
  TRect(X, Y, R - X, B - Y).Border(0);
  const std::vector<uint8_t> border = Vga();
  Background();
  TRect(X, Y, R - X, B - Y).Button(0);
  EXPECT_NE(Vga(), border);
  EXPECT_EQ(getpixel(R + 2, Y + 5), 0u) << "the button's right edge lies one pixel further out";
}

TEST_F(Drawing, RectangleAndBarCoverTheInclusiveExtent) {
  std::vector<uint8_t> want = Background();
  TRect r(10, 10, 4, 2);
  r.Bar(5);
  Run(want, 10, 10, 14, 12, 5);
  EXPECT_EQ(Vga(), want);
  // Drawn over the bar, so just the pixels 11..13 of row 11 keep colour 5.
  r.Rectangle(9);
  Run(want, 10, 10, 14, 10, 9);
  Run(want, 10, 12, 14, 12, 9);
  Run(want, 10, 10, 10, 12, 9);
  Run(want, 14, 10, 14, 12, 9);
  EXPECT_EQ(Vga(), want);
  EXPECT_EQ(getcolor(), 9);
}

struct Centred {
  TRect Rect;
  // The extent is halved rounding down: 10 + 13 / 2 = 16.
  int CX, CY;  // where the text is centred
};

std::ostream& operator<<(std::ostream& out, const Centred& c) {
  return out << "TRect(" << c.Rect.P.X << ", " << c.Rect.P.Y << ", " << c.Rect.dX << ", "
             << c.Rect.dY << ")";
}

class OutTextCentre : public Screen, public testing::WithParamInterface<Centred> {};

TEST_P(OutTextCentre, CentresOnTheMiddlePixel) {
  setcolor(15);
  TRect r = GetParam().Rect;
  r.OutText("\xDB\xDB");  // two full blocks: a 16x8 cell
  // Centred at (2, 2) the cell starts at (-6, -2), so it is clipped to columns 0..9 and rows 0..5.
  const int left = GetParam().CX - 8, top = GetParam().CY - 4;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 160; ++x) {
      const bool ink = x >= left && x < left + 16 && y >= top && y < top + 8;
      ASSERT_EQ(getpixel(x, y), ink ? 15u : 0u) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, OutTextCentre,
                         testing::Values(Centred{TRect(0, 0, 5, 5), 2, 2},
                                         Centred{TRect(0, 0, 100, 21), 50, 10},
                                         Centred{TRect(20, 10, 41, 13), 40, 16}),
                         [](const testing::TestParamInfo<Centred>& i) {
                           // Test names may hold just letters, digits and underscores and must
                           // differ, as these centres do.
                           const Centred& c = i.param;
                           return "At" + std::to_string(c.CX) + "_" + std::to_string(c.CY);
                         });

TEST_F(Drawing, PointDrawsOnePixelAndWritesText) {
  std::vector<uint8_t> want = Background();
  PointXY(7, 8).Draw(4);
  Run(want, 7, 8, 7, 8, 4);
  EXPECT_EQ(Vga(), want);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(1);
  PointXY(20, 30).OutText("\xDB");
  // Justified left and top, the 8 x 8 block covers (20, 30) to (27, 37), and (28, 37) keeps the
  // background.
  EXPECT_EQ(getpixel(20, 30), 1u);
  EXPECT_EQ(getpixel(27, 37), 1u);
  EXPECT_EQ(getpixel(28, 37), 3u);
}

}  // namespace
