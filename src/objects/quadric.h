#pragma once
// What the vertical surfaces of revolution share: the roots of their quadratic along a ray,
// tried in the order SquareEq gives them and kept only within a band of heights, and the
// horizontal normal.
#include <cstring>

#include "math/box.h"
#include "math/numeric.h"
#include "math/ray.h"
#include "objects/object.h"

// The ray in the frame whose origin is lifted to the height Y0: the origin lowered by Y0 and
// the direction normalized once more, as Ray(point, direction) makes it. Every surface of
// revolution of a scene meets the same ray of a search in turn, so the direction normalized
// last is kept and given again for a direction with the same bits.
inline Ray Lifted(const Ray& r, double Y0) {
  thread_local Vector given, normalized;
  if (std::memcmp(&r.Dir, &given, sizeof given) != 0) {
    given = r.Dir;
    normalized = Normalize(r.Dir);
  }
  Ray ray;
  ray.P = Point(r.P.X, r.P.Y - Y0, r.P.Z);
  ray.Dir = normalized;
  return ray;
}

// The first root of A*t^2 + B*t + C = 0 along `ray` that lies beyond HitTolerance and whose
// point, lifted by Y0, lies strictly between the heights H1 and H2. P receives the point of every
// root tried; t only the accepted one.
inline signed char BandHit(const Ray& ray, double A, double B, double C, double Y0, double H1,
                           double H2, double& t, Point& P) {
  double roots[2];
  const signed char i = SquareEq(A, B, C, roots[0], roots[1]);
  for (int k = 0; k < i; ++k) {
    P = ray.P + roots[k] * ray.Dir;
    P.Y = P.Y + Y0;
    if (roots[k] > HitTolerance && H1 < P.Y && P.Y < H2) {
      t = roots[k];
      return 1;
    }
  }
  return 0;
}

// The box of a surface about the y axis whose squared radius reaches at most rr between the
// heights H1 and H2.
inline Box BandBounds(double rr, double H1, double H2) {
  const double r = std::sqrt(rr < 0 ? 0 : rr);
  return Box(Point(-r, H1, -r), Point(r, H2, r));
}

// The horizontal unit vector from the vertical axis towards P; the slope of the wall is not
// taken into account.
inline Vector AxisNormal(const Point& P) { return Normalize(Vector(P.X, 0, P.Z)); }
