/*
 * Traces a vessel into a small RGB picture, reduces it to the 16-colour palette, and can set a
 * check box beside it. RenderIcon builds its own scene on each call, and the other two return new
 * pictures, so the steps chain by value. Dither comes before WithCheckBox, which copies the
 * picture's pixels unchanged and adds palette colours only.
 */
#include "icons.h"

#include <algorithm>

#include "app/application.h"
#include "app/scenes.h"
#include "platform/screenimage.h"
#include "png2img.h"
#include "trace/scene.h"

RgbPicture RenderIcon(Application& A, Vessel& v, int width, int height, double scale) {
  Scene S;
  for (Object* f : v.Facets) S << f;
  S << A.UserCamera(v.h, v.d) << &A.L;
  for (Object* o : v.Objects) S << o;

  RgbPicture p{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  constexpr int n = 3;  // rays across and down one pixel
  Ray R;
  // One direction serves the whole picture and only the origin R.P moves, so the projection is
  // parallel: distance does not shrink the vessel, and scale alone sets its size.
  R.Dir = S.Cam.K;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Color sum;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          // Samples sit at the centres of a 3 x 3 grid in the pixel, at 1/6, 1/2 and 5/6. With
          // width 56, the first is at 1/6 - 28 pixels and the last at 28 - 1/6, so the picture is
          // centred.
          const double u = (x + (i + 0.5) / n - width / 2.0) * scale;
          const double w = (y + (j + 0.5) / n - height / 2.0) * scale;
          R.P = (S.Cam.P + u * S.Cam.I) + w * S.Cam.J;
          sum = sum + S.Trace(R);
        }
      }
      const Color c = sum / double(n * n);
      uint8_t* q = &p.Pixels[(size_t(y) * width + x) * 3];
      q[0] = uint8_t(c.R * 255);
      q[1] = uint8_t(c.G * 255);
      q[2] = uint8_t(c.B * 255);
    }
  }
  return p;
}

RgbPicture Dither(const RgbPicture& p) {
  static const int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  constexpr int Spread = 64;  // about the step between neighbouring palette colours
  RgbPicture d = p;
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width; ++x) {
      uint8_t* q = &d.Pixels[(size_t(y) * p.Width + x) * 3];
      // Runs from -30 for cell 0 to +30 for cell 15 in steps of 4, balanced around zero so that
      // the mean brightness holds.
      const int offset = (2 * Bayer[y % 4][x % 4] - 15) * Spread / 32;
      uint32_t rgb = 0;
      // Without the clamp a dark channel, say 10 - 30, would go negative and spill into the other
      // channels of the packed colour.
      for (int k = 0; k < 3; ++k) rgb = rgb << 8 | uint32_t(std::clamp(q[k] + offset, 0, 255));
      const uint32_t c = Palette16[NearestColor(rgb)];
      q[0] = uint8_t(c >> 16);
      q[1] = uint8_t(c >> 8);
      q[2] = uint8_t(c);
    }
  }
  return d;
}

RgbPicture WithCheckBox(const RgbPicture& p, bool ticked) {
  constexpr int Strip = 16;  // the box's column, left of the picture
  static const char* const Box[12] = {"GGGGGGGGGGGG", "GWWWWWWWWWWW", "GW         W",
                                      "GW        KW", "GW       KKW", "GWK     KK W",
                                      "GWKK   KK  W", "GW KK KK   W", "GW  KKK    W",
                                      "GW   K     W", "GW         W", "GWWWWWWWWWWW"};
  RgbPicture c{p.Width + Strip, p.Height,
               std::vector<uint8_t>(size_t(p.Width + Strip) * p.Height * 3)};
  // A picture 48 high puts the box in rows 18 to 29.
  const int top = (p.Height - 12) / 2;
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      uint32_t rgb = Palette16[7];
      if (x >= Strip) {
        const uint8_t* q = &p.Pixels[(size_t(y) * p.Width + x - Strip) * 3];
        rgb = uint32_t(q[0]) << 16 | q[1] << 8 | q[2];
      } else if (x >= 2 && x < 14 && y >= top && y < top + 12) {
        // Grey frame above and left, white below and right: a sunken white box.
        switch (Box[y - top][x - 2]) {
          case 'G': rgb = Palette16[8]; break;
          // An empty box uses the same pattern, with the tick painted white.
          case 'K': rgb = ticked ? Palette16[0] : Palette16[15]; break;
          default: rgb = Palette16[15]; break;
        }
      }
      uint8_t* q = &c.Pixels[(size_t(y) * c.Width + x) * 3];
      q[0] = uint8_t(rgb >> 16);
      q[1] = uint8_t(rgb >> 8);
      q[2] = uint8_t(rgb);
    }
  }
  return c;
}
