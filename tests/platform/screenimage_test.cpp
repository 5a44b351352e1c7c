/*
 * Turns the state of the video card into RGB pictures and checks single pixels of them. The tests
 * switch the card through the graphics library, the VESA call or plain text output, write pixels
 * or video memory, and take ScreenImage for the card's own picture or ShownScreen for the one with
 * the mouse arrow. The fixture's host has to live during this, because it brings the machine that
 * these calls work on.
 */
#include "platform/screenimage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/bios.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/textscreen.h"

namespace {

class Picture : public testing::Test {
protected:
  void Graphics() {
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
  }
  void Vesa(uint16_t mode) {
    REGS r;
    r.ax = 0x4F02;
    r.bx = mode;
    int10(r);
    ASSERT_EQ(r.ax, 0x004F);
  }
  HeadlessHost host;
};

TEST_F(Picture, DesktopInTheDefaultPalette) {
  Graphics();
  // The column is the colour number, so one row holds the whole palette.
  for (int c = 0; c < 16; ++c) putpixel(c, 0, c);
  const RgbImage image = ScreenImage(Card());
  ASSERT_EQ(image.Width, 640);
  ASSERT_EQ(image.Height, 480);
  const uint32_t want[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                             0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                             0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(image.At(c, 0), want[c]) << c;
}

struct Direct {
  uint16_t Mode;
  int Line, Bytes;
  uint8_t Data[3];
  uint32_t Rgb;
};

class DirectColour : public Picture, public testing::WithParamInterface<Direct> {};

TEST_P(DirectColour, PixelsFromVideoMemory) {
  const Direct& d = GetParam();
  Vesa(d.Mode);
  // In mode 0x110 this is 1280 * 300 + 2 * 85 = 384170, in bank 5 of 64 KB; in mode 0x112 it is
  // 1920 * 300 + 3 * 85 = 576255, in bank 8. A picture read from the first bank alone would miss
  // both.
  const size_t at = size_t(d.Line) * 300 + d.Bytes * 85;  // (85, 300) lies in bank 5 or 8
  for (int i = 0; i < d.Bytes; ++i) Card().Memory[at + i] = d.Data[i];
  const RgbImage image = ScreenImage(Card());
  EXPECT_EQ(image.At(85, 300), d.Rgb);
  // The neighbour stays black, so a wrong pixel width or byte offset shows up here.
  EXPECT_EQ(image.At(86, 300), 0u);
}

std::ostream& operator<<(std::ostream& out, const Direct& d) {
  return out << std::hex << "mode " << d.Mode << " rgb " << d.Rgb;
}

// Pixels are stored low byte first. The bytes E7 FB make 0xFBE7, which splits into red 31, green
// 31 of 63 and blue 7 of 31; widened to 8 bits these are FF, 7D and 39.
INSTANTIATE_TEST_SUITE_P(
    Modes, DirectColour,
    testing::Values(Direct{0x110, 1280, 2, {0x00, 0x7C}, 0xFF0000},         // 1:5:5:5 red
                    Direct{0x110, 1280, 2, {0xE0, 0x03}, 0x00FF00},         // green
                    Direct{0x110, 1280, 2, {0x1F, 0x80}, 0x0000FF},         // blue, top bit unused
                    Direct{0x111, 1280, 2, {0x00, 0xF8}, 0xFF0000},         // 5:6:5 red
                    Direct{0x111, 1280, 2, {0xE0, 0x07}, 0x00FF00},         // green
                    Direct{0x111, 1280, 2, {0xE7, 0xFB}, 0xFF7D39},         // (1, 0.5, 0.25)
                    Direct{0x112, 1920, 3, {0x30, 0x20, 0x10}, 0x102030}),  // blue first
    [](const testing::TestParamInfo<Direct>& i) {
      // Test names must be unique and may hold letters, digits and underscores. Mode and colour
      // together are unique here, while red occurs in two modes.
      char name[32];
      snprintf(name, sizeof name, "Mode%X_Rgb%06X", unsigned(i.param.Mode), unsigned(i.param.Rgb));
      return std::string(name);
    });

TEST_F(Picture, TextModeInTheTallFont) {
  TextWrite("\xDB\n \x80");
  const RgbImage image = ScreenImage(Card());
  ASSERT_EQ(image.Width, 640);
  ASSERT_EQ(image.Height, 400);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(image.At(x, y), 0xAAAAAAu) << "full block " << x << "," << y;
  EXPECT_EQ(image.At(8, 0), 0u);
  int ink = 0;
  // The letter's cell has 8 * 16 = 128 pixels; counting the lit ones leaves the exact shape of the
  // glyph open.
  for (int y = 16; y < 32; ++y)
    for (int x = 8; x < 16; ++x) ink += image.At(x, y) == 0xAAAAAAu;
  EXPECT_GT(ink, 10) << "the letter A of code page 866 in row 2, column 2";
}

TEST_F(Picture, MouseArrowOnlyOverTheShownDesktop) {
  Graphics();
  REGS r;
  r.ax = 0;
  int33(r);
  MouseMotion(100, 100);
  EXPECT_EQ(ShownScreen(host.Pc).At(101, 102), 0u) << "hidden after the reset";
  r.ax = 1;
  int33(r);
  RgbImage shown = ShownScreen(host.Pc);
  EXPECT_EQ(shown.At(101, 102), 0xFFFFFFu);
  EXPECT_EQ(ScreenImage(Card()).At(101, 102), 0u) << "the card's own picture has no arrow";
  EXPECT_EQ(getpixel(101, 102), 0u);
  // The hot spot is still inside the screen here, but the rest of the arrow would lie beyond the
  // last column and row.
  MouseMotion(639, 479);
  EXPECT_EQ(ShownScreen(host.Pc).Width, 640) << "an arrow at the corner is cut off";
  closegraph();
  // The driver still has the arrow shown; it is the text mode that keeps it out of the picture.
  EXPECT_EQ(ShownScreen(host.Pc).At(101, 102), 0u);
}

TEST_F(Picture, SavePngWritesAFileOrSaysWhyNot) {
  Graphics();
  const std::string path = testing::TempDir() + "screen.png";
  std::string why;
  ASSERT_TRUE(host.SavePng(path, why)) << why;
  std::ifstream in(path, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1A\n");
  std::remove(path.c_str());
  EXPECT_FALSE(host.SavePng("/nonexistent/folder/x.png", why));
  EXPECT_NE(why.find("/nonexistent/folder/x.png"), std::string::npos);
}

}  // namespace
