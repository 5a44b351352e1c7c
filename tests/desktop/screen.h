#pragma once
// A desktop screen for pixel tests: the headless machine with the graphics library open.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/videocard.h"
#include "support/vga.h"

class Screen : public testing::Test {
protected:
  void SetUp() override {
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
  }
  // Fills the screen with colour 3 and returns it: the picture that a drawing must change
  // only where it draws.
  std::vector<uint8_t> Background() {
    setfillstyle(SOLID_FILL, 3);
    bar(0, 0, 639, 479);
    return Vga();
  }
public:
  // Paints a horizontal or vertical run into an expected picture.
  static void Run(std::vector<uint8_t>& want, int x1, int y1, int x2, int y2, uint8_t color) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) want[y * 640 + x] = color;
  }

protected:
  HeadlessHost host;
};
