#pragma once
// Where the screen appears in the window: the largest whole scale that fits the drawable
// area (in real pixels, so high-DPI screens work), centred, black bars around it.

struct Layout {
  int Scale = 1;
  int X = 0, Y = 0;  // the drawable pixel of the screen's top left corner

  // The screen pixel under a drawable pixel, kept on a w x h screen.
  void ToScreen(double px, double py, int w, int h, int& x, int& y) const;
  // The drawable pixel in the middle of screen pixel (x, y).
  void ToDrawable(int x, int y, int& px, int& py) const;
};

Layout Fit(int drawableW, int drawableH, int w, int h);
