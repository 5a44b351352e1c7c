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

void TRect::Border(int Active) {
  const int X = P.X, Y = P.Y, R = P.X + dX, B = P.Y + dY;
  const int c = Active ? 0 : 15;
  setcolor(c);
  line(X - 1, Y - 1, R + 1, Y - 1);
  line(X - 1, Y - 1, X - 1, B + 1);
  setcolor(15 - c);
  line(R + 1, Y - 1, R + 1, B + 1);
  line(X - 1, B + 1, R + 1, B + 1);
}

void TRect::Button(int Active) {
  const int X = P.X, Y = P.Y, R = P.X + dX, B = P.Y + dY;
  int c;
  setcolor(8);
  if (Active) {  // pressed: a dark inner top and left edge
    line(X, Y, R, Y);
    line(X, Y, X, B);
    c = 0;
  } else {  // released: a shadow just right of and below the rectangle
    line(R + 1, Y, R + 1, B);
    line(X, B + 1, R + 1, B + 1);
    c = 15;
  }
  setcolor(c);
  line(X - 1, Y - 1, R + 1, Y - 1);
  line(X - 1, Y - 1, X - 1, B + 1);
  setcolor(15 - c);
  line(R + 2, Y - 1, R + 2, B + 1);
  line(X - 1, B + 2, R + 2, B + 2);
}

void TRect::OutText(const char* str) {
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  outtextxy(P.X + dX / 2, P.Y + dY / 2, str);
}

signed char TRect::In(PointXY p) const {
  return P.X <= p.X && p.X <= P.X + dX && P.Y <= p.Y && p.Y <= P.Y + dY;
}
