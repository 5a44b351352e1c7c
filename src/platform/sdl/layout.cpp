/*
 * Places the screen in the window and converts positions between the two, for drawing and for the
 * mouse.
 */
#include "platform/sdl/layout.h"

#include <algorithm>
#include <cmath>

Layout Fit(int drawableW, int drawableH, int w, int h) {
  Layout l;
  // A 1920x1080 area and a 640x480 screen give min(3, 2) = 2, X = 320 and Y = 60. In a smaller
  // area the scale stays 1 and the offsets turn negative, cropping the edges.
  l.Scale = std::max(1, std::min(drawableW / w, drawableH / h));
  l.X = (drawableW - w * l.Scale) / 2;
  l.Y = (drawableH - h * l.Scale) / 2;
  return l;
}

void Layout::ToDrawable(int x, int y, int& px, int& py) const {
  px = X + x * Scale + Scale / 2;
  py = Y + y * Scale + Scale / 2;
}

void Layout::ToScreen(double px, double py, int w, int h, int& x, int& y) const {
  x = std::clamp(static_cast<int>(std::floor((px - X) / Scale)), 0, w - 1);
  y = std::clamp(static_cast<int>(std::floor((py - Y) / Scale)), 0, h - 1);
}
