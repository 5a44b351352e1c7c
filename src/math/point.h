#pragma once
// A position in space.
#include <cmath>
#include <iosfwd>

#include "math/numeric.h"

class Point {
public:
  double X = 0, Y = 0, Z = 0;

  constexpr Point() = default;
  constexpr Point(double x, double y, double z) : X(x), Y(y), Z(z) {}
};

inline Point operator-(const Point& P, const Point& Q) {
  return Point(P.X - Q.X, P.Y - Q.Y, P.Z - Q.Z);
}
inline Point operator+(const Point& P, const Point& Q) {
  return Point(P.X + Q.X, P.Y + Q.Y, P.Z + Q.Z);
}
inline Point operator/(const Point& P, double k) { return Point(P.X / k, P.Y / k, P.Z / k); }

// The distance of two points, written (P , Q).
inline double operator,(const Point& P, const Point& Q) {
  return std::sqrt(sqr(Q.X - P.X) + sqr(Q.Y - P.Y) + sqr(Q.Z - P.Z));
}

// Writes "(X,Y,Z)" in the stream's current number format.
std::ostream& operator<<(std::ostream& os, const Point& V);
