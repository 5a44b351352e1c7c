#include "objects/rectangle.h"

Rectangle::Rectangle(Point P1, Point P2, Point P3, Point P4) : Plane(P1, P2, P3) {
  h1 = P1.Y;
  h2 = P3.Y;
  double dy = h2 - h1;
  r0 = (P1, P2) / 2;
  kr = ((P3, P4) / 2 - r0) / dy;
  Point P12 = (P1 + P2) / 2, P34 = (P3 + P4) / 2;
  x0 = P12.X;
  z0 = P12.Z;
  kx = (P34.X - x0) / dy;
  kz = (P34.Z - z0) / dy;
}

Box Rectangle::Bounds() const {
  // A hit lies between the edge heights and within the half-width of the centre line; both
  // vary linearly with the height, so their extremes are at the edges.
  const double t = h2 - h1;
  const double w1 = std::fabs(r0), w2 = std::fabs(r0 + kr * t);
  const double xa = x0, xb = x0 + kx * t, za = z0, zb = z0 + kz * t;
  return Box(Point(std::fmin(xa - w1, xb - w2), std::fmin(h1, h2), std::fmin(za - w1, zb - w2)),
             Point(std::fmax(xa + w1, xb + w2), std::fmax(h1, h2), std::fmax(za + w1, zb + w2)));
}

signed char Rectangle::Intersect(const Ray& ray, double& d, Point& P) const {
  if (!Plane::Intersect(ray, d, P)) return 0;
  double y = P.Y;
  if (!(h1 < y && y < h2)) return 0;
  double t = y - h1;
  Point C(x0 + kx * t, y, z0 + kz * t);
  double w = r0 + kr * t;
  return (P, C) < w;
}
