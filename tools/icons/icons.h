#pragma once
// The desktop's vessel icons, rendered small with the program's own tracer and brought
// into the 16-colour palette.
#include <cstdint>
#include <vector>

class Application;
struct Vessel;

// A picture as red, green, blue bytes, row by row from the top.
struct RgbPicture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
};

// The vessel as the camera of `A` sees it, `scale` world units to a pixel, centred in a
// picture of `width` x `height` pixels, each pixel the mean of 3 x 3 rays.
RgbPicture RenderIcon(Application& A, Vessel& v, int width, int height, double scale);
// The picture with a check box on light grey at its left, ticked or empty.
RgbPicture WithCheckBox(const RgbPicture& p, bool ticked);
// The picture in palette colours only, with an ordered 4 x 4 dither so that shades between
// two palette colours become a pattern of both.
RgbPicture Dither(const RgbPicture& p);
