#pragma once
// What the vertical surfaces of revolution share: the roots of their quadratic along a ray,
// tried in the order SquareEq gives them and kept only within a band of heights, and the
// horizontal normal.
#include "math/numeric.h"
#include "math/ray.h"

// The first root of A*t^2 + B*t + C = 0 along `ray` that lies beyond 0.001 and whose point,
// lifted by Y0, lies strictly between the heights H1 and H2. P receives the point of every
// root tried; t only the accepted one.
inline signed char BandHit(const Ray& ray, double A, double B, double C, double Y0, double H1,
                           double H2, double& t, Point& P) {
  double roots[2];
  const signed char i = SquareEq(A, B, C, roots[0], roots[1]);
  for (int k = 0; k < i; ++k) {
    P = ray.P + roots[k] * ray.Dir;
    P.Y = P.Y + Y0;
    if (roots[k] > 0.001 && H1 < P.Y && P.Y < H2) {
      t = roots[k];
      return 1;
    }
  }
  return 0;
}

// The horizontal unit vector from the vertical axis towards P; the slope of the wall is not
// taken into account.
inline Vector AxisNormal(const Point& P) { return Normalize(Vector(P.X, 0, P.Z)); }
