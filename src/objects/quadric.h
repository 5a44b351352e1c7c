#pragma once
// What the vertical surfaces of revolution share: the roots of their quadratic along a ray,
// tried in the order SquareEq gives them and kept only within a band of heights, and the
// horizontal normal.
#include <cmath>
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
// point, lifted by Y0, lies strictly between the heights H1 and H2, the roots tried in the
// order SquareEq gives them. t receives the accepted root; P the point of the last root tried,
// as if each were tried in turn. Both roots and both heights are computed side by side, with
// the rounding of SquareEq, before the branch that picks the root: a negative discriminant
// gives roots that are not numbers and pass no test, a zero one the same root twice.
inline signed char BandHit(const Ray& ray, double A, double B, double C, double Y0, double H1,
                           double H2, double& t, Point& P) {
  auto PointOf = [&](double root) {
    P = ray.P + root * ray.Dir;
    P.Y = P.Y + Y0;
  };
  auto Accept = [&](double root) -> signed char {
    PointOf(root);
    t = root;
    return 1;
  };
  if (A == 0) {
    double root;
    if (SquareEq(A, B, C, root, root) == 0) return 0;
    const double y = (ray.P.Y + root * ray.Dir.Y) + Y0;
    if (root > HitTolerance && H1 < y && y < H2) return Accept(root);
    PointOf(root);
    return 0;
  }
  const double D = sqr(B) - 4 * A * C;
  const double s = std::sqrt(D);
  const Pair roots = Pair{-B - s, -B + s} / 2 / A;
  const Pair y = (ray.P.Y + roots * ray.Dir.Y) + Y0;
  const auto in = (roots > HitTolerance) & (H1 < y) & (y < H2);
  if (in[0]) return Accept(roots[0]);
  if (in[1]) return Accept(roots[1]);
  // A miss leaves the point of the last root tried: the second of two, the only one.
  if (D > 0)
    PointOf(roots[1]);
  else if (D == 0)
    PointOf(roots[0]);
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
