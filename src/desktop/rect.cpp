#include "desktop/rect.h"

#include "platform/graphics.h"

void PointXY::Draw(int color) { putpixel(X, Y, color); }

void PointXY::OutText(const char* str) { outtextxy(X, Y, str); }

void TRect::Rectangle(int color) {
  setcolor(color);
  Rectangle();
}

void TRect::Rectangle() { rectangle(P.X, P.Y, P.X + dX, P.Y + dY); }

void TRect::Bar(int color) {
  setfillstyle(SOLID_FILL, color);
  Bar();
}

void TRect::Bar() { bar(P.X, P.Y, P.X + dX, P.Y + dY); }

namespace {

// The outer 3-D edges around (X, Y)-(R, B): top and left one pixel out in colour c, right and
// bottom `out` pixels out in colour 15 - c.
void Edges(int X, int Y, int R, int B, int c, int out) {
  setcolor(c);
  line(X - 1, Y - 1, R + 1, Y - 1);
  line(X - 1, Y - 1, X - 1, B + 1);
  setcolor(15 - c);
  line(R + out, Y - 1, R + out, B + 1);
  line(X - 1, B + out, R + out, B + out);
}

}  // namespace

void TRect::Border(int Active) { Edges(P.X, P.Y, P.X + dX, P.Y + dY, Active ? 0 : 15, 1); }

void TRect::Button(int Active) {
  const int X = P.X, Y = P.Y, R = P.X + dX, B = P.Y + dY;
  setcolor(8);
  if (Active) {  // pressed: a dark inner top and left edge
    line(X, Y, R, Y);
    line(X, Y, X, B);
  } else {  // released: a shadow just right of and below the rectangle
    line(R + 1, Y, R + 1, B);
    line(X, B + 1, R + 1, B + 1);
  }
  Edges(X, Y, R, B, Active ? 0 : 15, 2);
}

void TRect::OutText(const char* str) {
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  outtextxy(P.X + dX / 2, P.Y + dY / 2, str);
}

signed char TRect::In(PointXY p) const {
  return P.X <= p.X && p.X <= P.X + dX && P.Y <= p.Y && p.Y <= P.Y + dY;
}
