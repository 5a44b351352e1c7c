#pragma once
// The card's current screen as an RGB picture: what a monitor would show, in one place for
// every host. Mode 3 is 640x400 (80x25 characters of 8x16), the graphics modes 640x480.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/videocard.h"

class Machine;

struct RgbImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // red, green, blue for each pixel, row by row

  // The pixel as 0xRRGGBB.
  uint32_t At(int x, int y) const;
};

// The default 16-colour palette as 0xRRGGBB.
extern const uint32_t Palette16[16];

// The size of the picture of the card's current mode.
void ScreenSize(const VideoCard& card, int& width, int& height);
RgbImage ScreenImage(const VideoCard& card);
// The picture the user sees: the current screen with the mouse arrow over it while the
// driver shows it on the graphics desktop.
RgbImage ShownScreen(const Machine& pc);
