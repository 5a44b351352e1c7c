#pragma once
// Screen geometry of the desktop: a pixel position and a rectangle with inclusive extents,
// which also draws itself in the desktop's styles.

struct PointXY {
  int X = 0, Y = 0;  // column and row, (0, 0) at the top left

  PointXY() = default;
  PointXY(int x, int y) : X(x), Y(y) {}
  void Assign(int x, int y) { X = x, Y = y; }
  void Draw(int color);
  // Writes str here with the text justification that is current.
  void OutText(const char* str);
  PointXY operator+(PointXY p) const { return {X + p.X, Y + p.Y}; }
  signed char operator==(PointXY p) const { return X == p.X && Y == p.Y; }
  signed char operator!=(PointXY p) const { return !(*this == p); }
};

// Covers the columns P.X ... P.X + dX and the rows P.Y ... P.Y + dY, both ends included.
struct TRect {
  PointXY P;
  int dX = 0, dY = 0;

  TRect() = default;
  TRect(PointXY p, int dx, int dy) : P(p), dX(dx), dY(dy) {}
  TRect(int x, int y, int dx, int dy) : P(x, y), dX(dx), dY(dy) {}
  void Assign(PointXY p, int dx, int dy) { P = p, dX = dx, dY = dy; }
  void Assign(int x, int y, int dx, int dy) { P.Assign(x, y), dX = dx, dY = dy; }
  TRect operator+(PointXY p) const { return {P + p, dX, dY}; }

  // The outline in the current colour (or `color`), line style and write mode.
  void Rectangle(int color);
  void Rectangle();
  // The filled area, solid in `color` or with the current fill style.
  void Bar(int color);
  void Bar();
  // A one-pixel 3-D frame just outside the rectangle: raised for 0, sunken otherwise.
  void Border(int Active);
  // A two-pixel 3-D button frame: released for 0, pressed otherwise.
  void Button(int Active);
  // str centred in the rectangle, in the current font and colour.
  void OutText(const char* str);
  signed char In(PointXY p) const;
};
