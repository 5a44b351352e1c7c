/*
 * Fills a rectangle unless it lies wholly beyond one screen edge.
 */
#include "desktop/fill.h"

#include <algorithm>
#include <cstdint>

#include "platform/graphics.h"

void Fill(TRect R, int color) {
  // The graphics library takes coordinates as 16-bit values.
  auto at = [](int v) { return static_cast<int>(static_cast<int16_t>(v)); };
  // A corner may wrap (40000 becomes -25536), so the tests below accept either order.
  int x1 = at(R.P.X), x2 = at(R.P.X + R.dX), y1 = at(R.P.Y), y2 = at(R.P.Y + R.dY);
  if (std::max(x1, x2) < 0 || std::min(x1, x2) > getmaxx()) return;
  if (std::max(y1, y2) < 0 || std::min(y1, y2) > getmaxy()) return;
  R.Bar(color);
}
