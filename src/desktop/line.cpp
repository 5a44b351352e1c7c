#include "desktop/line.h"

#include "platform/graphics.h"

void TLine::Draw(TRect R, char) {
  int X = R.P.X, Y = R.P.Y;
  setcolor(56);
  line(X, Y, X + R.dX, Y + R.dY);
  setcolor(63);
  // Shifted right, a level line would mostly cover the first one, so its white copy goes below.
  if (R.dY == 0)
    line(X, Y + 1, X + R.dX, Y + 1);
  else
    line(X + 1, Y, X + R.dX + 1, Y + R.dY);
}
