/*
 * Checks the BGI-style drawing calls on a headless host by reading pixels back. Each test of the
 * main fixture starts in a fresh 640x480 graphics mode, draws, and then looks at single pixels
 * with getpixel or compares whole screens taken with Vga(). Where a drawing must leave no trace,
 * the screen is first filled with a scattered pattern, since on a blank one a stray pixel of
 * colour 0 would go unnoticed. Clipping at the edges is tried for each kind of drawing, as callers
 * may pass coordinates off the screen.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/videocard.h"
#include "support/vga.h"

namespace {

// The host is a member, so it exists before SetUp opens the graphics mode and outlives the test's
// body.
class Graphics : public testing::Test {
protected:
  // The driver is registered before initgraph, whose path argument is empty. A failed assertion
  // here keeps the test's body from running.
  void SetUp() override {
    int driver = VGA, mode = VGAHI;
    ASSERT_GE(registerbgidriver(&EGAVGA_driver), 0);
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
  }
  // A screen where every pixel differs from its neighbours, so that no drawing can hide.
  void Scatter() {
    // A step right changes the colour by 7 and a step down by 3, diagonals by 10 or 4; none is a
    // multiple of 16, so neighbours differ.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) putpixel(x, y, (x * 7 + y * 3) % 16);
  }
  HeadlessHost host;
};

TEST_F(Graphics, InitgraphOpensAClearedMode12hScreen) {
  EXPECT_EQ(Card().Mode, 0x12);
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 479);
  EXPECT_EQ(getcolor(), 15);
  putpixel(5, 5, 4);
  closegraph();
  EXPECT_EQ(Card().Mode, 3);
  // The mode number must survive closegraph, since it is asked for only after the card is back in
  // text mode.
  setgraphmode(getgraphmode());
  EXPECT_EQ(Card().Mode, 0x12);
  EXPECT_EQ(getpixel(5, 5), 0u) << "setting the mode clears the screen";
}

TEST_F(Graphics, AHostWithoutScreenMakesInitgraphFailWithItsReason) {
  // Back to text mode first, so that the last check shows the failed initgraph left the card
  // there.
  closegraph();
  host.SetScreenError("no display");
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  // Kept in a variable because graphresult clears the code it returns; the second call below
  // relies on that.
  int code = graphresult();
  EXPECT_LT(code, 0);
  EXPECT_NE(std::string(grapherrormsg(code)).find("no display"), std::string::npos);
  EXPECT_EQ(graphresult(), grOk) << "reading the result resets it";
  EXPECT_EQ(Card().Mode, 3);
}

TEST_F(Graphics, WrongDriverOrModeIsRefused) {
  int other = 0;
  EXPECT_LT(registerbgidriver(&other), 0);
  int driver = VGA, mode = 1;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grInvalidMode);
  EXPECT_STRNE(grapherrormsg(grInvalidMode), "");
}

// Only the low four bits count: 56 = 3 * 16 + 8 draws in 8, 63 gives 15 and 58 gives 10.
TEST_F(Graphics, ColoursAreTakenModuloSixteen) {
  setcolor(56);
  line(0, 0, 3, 0);
  EXPECT_EQ(getpixel(3, 0), 8u);
  putpixel(1, 1, 63);
  EXPECT_EQ(getpixel(1, 1), 15u);
  setfillstyle(SOLID_FILL, 58);
  bar(2, 2, 3, 3);
  EXPECT_EQ(getpixel(3, 3), 10u);
}

TEST_F(Graphics, UserPatternDrawsTwoPixelsOnTwoOff) {
  setlinestyle(USERBIT_LINE, 0x3333, NORM_WIDTH);
  setcolor(4);
  line(0, 10, 19, 10);
  // 0x3333 is 0011 repeated and is used from its highest bit: x = 0 and 1 stay blank, 2 and 3 are
  // drawn. After 16 pixels the pattern starts again.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(getpixel(x, 10), (x / 2) % 2 ? 4u : 0u) << x;
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  line(0, 11, 19, 11);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(getpixel(x, 11), 4u) << x;
}

// The second pass must hit exactly the pixels of the first, so the dot pattern has to start at the
// same place in each drawing.
TEST_F(Graphics, DottedFrameDrawnTwiceInXorRestoresTheScreen) {
  Scatter();
  const std::vector<uint8_t> before = Vga();
  setlinestyle(USERBIT_LINE, 0x3333, NORM_WIDTH);
  setwritemode(XOR_PUT);
  setcolor(2);
  rectangle(100, 80, 300, 200);
  line(10, 400, 600, 13);
  EXPECT_NE(Vga(), before);
  rectangle(100, 80, 300, 200);
  line(10, 400, 600, 13);
  EXPECT_EQ(Vga(), before);
}

// Each corner belongs to two sides. Drawn by both, it would be toggled twice and end as 5 ^ 5 = 0.
TEST_F(Graphics, XorRectangleTogglesEveryOutlinePixelOnce) {
  setwritemode(XOR_PUT);
  setcolor(5);
  rectangle(10, 10, 20, 15);
  for (int x = 10; x <= 20; ++x) {
    EXPECT_EQ(getpixel(x, 10), 5u) << x;
    EXPECT_EQ(getpixel(x, 15), 5u) << x;
  }
  for (int y = 10; y <= 15; ++y) {
    EXPECT_EQ(getpixel(10, y), 5u) << y;
    EXPECT_EQ(getpixel(20, y), 5u) << y;
  }
  EXPECT_EQ(getpixel(11, 11), 0u);
  setwritemode(COPY_PUT);
  setcolor(1);
  // Drawn twice on purpose: in XOR the second line would erase the first, in copy mode the colour
  // stays 1.
  line(0, 0, 4, 0);
  line(0, 0, 4, 0);
  EXPECT_EQ(getpixel(2, 0), 1u) << "copy mode is back";
}

TEST_F(Graphics, BarTakesCornersInEitherOrderAndClips) {
  setfillstyle(SOLID_FILL, 9);
  // The corners are inclusive: (5, 6) is filled, column 6 and row 7 are not. Outside the screen
  // getpixel reads 0.
  bar(5, 6, -10, -10);
  EXPECT_EQ(getpixel(0, 0), 9u);
  EXPECT_EQ(getpixel(5, 6), 9u);
  EXPECT_EQ(getpixel(6, 6), 0u);
  EXPECT_EQ(getpixel(5, 7), 0u);
  bar(630, 470, 5000, 5000);
  EXPECT_EQ(getpixel(639, 479), 9u);
  EXPECT_EQ(getpixel(-1, 0), 0u);
  EXPECT_EQ(getpixel(640, 0), 0u);
}

TEST_F(Graphics, BarWhollyOffTheScreenFillsNothing) {
  Scatter();
  const std::vector<uint8_t> before = Vga();
  // One area beyond each edge and one beyond a corner. Moving corners onto the screen instead of
  // clipping would paint an edge: 690 to 700 would become column 639.
  setfillstyle(SOLID_FILL, 9);
  const int areas[][4] = {{690, 10, 700, 20},
                          {-50, 10, -20, 20},
                          {10, 500, 20, 510},
                          {10, -30, 20, -5},
                          {700, 500, 800, 600}};
  for (const auto& a : areas) bar(a[0], a[1], a[2], a[3]);
  EXPECT_EQ(Vga(), before);
}

TEST_F(Graphics, LinesLeavingTheScreenAreClipped) {
  setcolor(3);
  line(-100, 240, 800, 240);
  EXPECT_EQ(getpixel(0, 240), 3u);
  EXPECT_EQ(getpixel(639, 240), 3u);
  line(320, -50000, 320, 50000);  // 16-bit coordinates, drawn in bounded time
  EXPECT_EQ(getpixel(320, 0), 3u);
}

// Every character is 8 by 8 and draws only inside its cell.
TEST_F(Graphics, TextSizeIsThatOfTheDrawnGlyphs) {
  // Characters 1 to 255 and the terminator fill the array exactly; 0 cannot occur inside a C
  // string.
  char all[256];
  for (int c = 1; c < 256; ++c) all[c - 1] = static_cast<char>(c);
  all[255] = 0;
  EXPECT_EQ(textwidth(all), 8 * 255);
  EXPECT_EQ(textheight(all), 8);
  EXPECT_EQ(textheight("A"), textheight("\xA0\xE9"));
  EXPECT_EQ(textwidth("\x8F\xE0\xA8"), 24);  // "При"
  setcolor(15);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  for (int c = 1; c < 256; ++c) {
    // Cleared for each character, or the ink of the one before would be counted too.
    cleardevice();
    const char s[2] = {static_cast<char>(c), 0};
    outtextxy(100, 100, s);
    int inside = 0, outside = 0;
    for (int y = 90; y < 120; ++y)
      for (int x = 90; x < 120; ++x)
        if (getpixel(x, y)) (x >= 100 && x < 108 && y >= 100 && y < 108 ? inside : outside)++;
    EXPECT_EQ(outside, 0) << "character " << c;
    // These two have blank glyphs, so only their lack of ink outside the cell is checked.
    if (c != 0x20 && c != 0xFF) {
      EXPECT_GT(inside, 0) << "character " << c;
    }
  }
}

struct Justified {
  int H, V;
  int Left, Top;  // of the 16x8 text cell of a two-character string at (200, 100)
};

// Lets a failing case print its justification instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Justified& j) {
  return out << "justify " << j.H << "," << j.V;
}

class TextJustify : public testing::TestWithParam<Justified> {
protected:
  HeadlessHost host;
};

// Every pixel in a margin around the text is compared, so a cell shifted or stretched either way
// fails.
TEST_P(TextJustify, PlacesTheTextCell) {
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  settextjustify(GetParam().H, GetParam().V);
  setcolor(15);
  outtextxy(200, 100, "\xDB\xDB");  // full blocks fill their cells
  for (int y = 80; y < 120; ++y)
    for (int x = 170; x < 230; ++x) {
      const bool in = x >= GetParam().Left && x < GetParam().Left + 16 && y >= GetParam().Top &&
                      y < GetParam().Top + 8;
      ASSERT_EQ(getpixel(x, y), in ? 15u : 0u) << x << "," << y;
    }
}

// The cell is 16 by 8. Centred, it starts at 200 - 8 = 192 and 100 - 4 = 96; with 2 and 0 it ends
// at the point, starting at 200 - 16 = 184 and 100 - 8 = 92.
INSTANTIATE_TEST_SUITE_P(Ways, TextJustify,
                         testing::Values(Justified{LEFT_TEXT, TOP_TEXT, 200, 100},
                                         Justified{CENTER_TEXT, CENTER_TEXT, 192, 96},
                                         Justified{2, 0, 184, 92}),
                         [](const testing::TestParamInfo<Justified>& i) {
                           return "H" + std::to_string(i.param.H) + "V" + std::to_string(i.param.V);
                         });

// Each block has only a 4 by 4 corner on the screen, which must still be drawn.
TEST_F(Graphics, TextIsClippedAtTheEdges) {
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(15);
  outtextxy(636, 476, "\xDB");
  EXPECT_EQ(getpixel(639, 479), 15u);
  outtextxy(-4, -4, "\xDB");
  EXPECT_EQ(getpixel(0, 0), 15u);
}

// A 3x2 image: rows of two bytes, two pixels per byte, the left one high.
const uint8_t Image3x2[] = {2, 0, 1, 0, 0x12, 0x30, 0x45, 0x60};

// The header holds width - 1 and height - 1 as 16-bit numbers, low byte first: 2 and 1 for 3x2.
// The last half byte of each row is padding and must not be drawn, so the fourth column keeps the
// background's 15.
TEST_F(Graphics, PutimageCopiesPixelsInTheDocumentedLayout) {
  setfillstyle(SOLID_FILL, 15);
  bar(0, 0, 20, 20);
  putimage(10, 10, Image3x2, sizeof Image3x2, COPY_PUT);
  const unsigned want[2][4] = {{1, 2, 3, 15}, {4, 5, 6, 15}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(getpixel(10 + x, 10 + y), want[y][x]) << x << "," << y;
  EXPECT_EQ(getpixel(10, 12), 15u);
  putimage(10, 10, Image3x2, sizeof Image3x2, XOR_PUT);
  EXPECT_EQ(getpixel(10, 10), 0u);
}

TEST_F(Graphics, PutimageClipsAtTheScreensEdges) {
  putimage(638, 478, Image3x2, sizeof Image3x2, COPY_PUT);
  EXPECT_EQ(getpixel(638, 478), 1u);
  EXPECT_EQ(getpixel(639, 479), 5u);
  // Two columns and one row are cut off, so the image's last pixel, 6, lands at (0, 0). Clipping
  // must skip source pixels too, not just move the start.
  putimage(-2, -1, Image3x2, sizeof Image3x2, COPY_PUT);
  EXPECT_EQ(getpixel(0, 0), 6u);
}

TEST_F(Graphics, PutimageNeverReadsPastTheData) {
  // The header claims 65536 x 65536 pixels; only three bytes of pixels follow, and the
  // vector holds exactly what is passed, so a read beyond it shows under the sanitizers.
  std::vector<uint8_t> image = {0xFF, 0xFF, 0xFF, 0xFF, 0x77, 0x77, 0x70};
  putimage(0, 0, image.data(), static_cast<unsigned>(image.size()), COPY_PUT);
  // Three bytes hold six pixels, 7 7 7 7 7 0, all of them in the first row.
  for (int x = 0; x < 6; ++x) EXPECT_EQ(getpixel(x, 0), x < 5 ? 7u : 0u) << x;
  EXPECT_EQ(getpixel(0, 1), 0u);
  // A picture cut short in its second row.
  const uint8_t cut[] = {2, 0, 2, 0, 0x11, 0x10, 0x22};
  putimage(0, 10, cut, sizeof cut, COPY_PUT);
  EXPECT_EQ(getpixel(2, 10), 1u);
  EXPECT_EQ(getpixel(1, 11), 2u);
  EXPECT_EQ(getpixel(2, 11), 0u);
  EXPECT_EQ(getpixel(0, 12), 0u);
  putimage(0, 20, image.data(), 3, COPY_PUT);  // not even a header
  EXPECT_EQ(getpixel(0, 20), 0u);
}

TEST_F(Graphics, CleardeviceBlanksTheWholeScreen) {
  // Without a filled screen first, a cleardevice that did nothing would pass.
  Scatter();
  cleardevice();
  EXPECT_EQ(Vga(), std::vector<uint8_t>(640 * 480, 0));
}

}  // namespace
