/*
 * Builds a ring on its plane with the radii put in ascending order, since the hit test R1 < r < R2
 * could never pass with them reversed.
 */
#include "objects/ring.h"

Ring::Ring(Plane Pl, Point c, double r1, double r2) : Plane(Pl), P(c), R1(r1), R2(r2) {
  if (R1 > R2) swap(R1, R2);
}

Ring::Ring(Point c, Vector v, double r1, double r2) : Plane(c, v), P(c), R1(r1), R2(r2) {
  if (R1 > R2) swap(R1, R2);
}

Box Ring::Bounds() const { return DiscBounds(*this, P, std::fmax(std::fabs(R1), std::fabs(R2))); }

signed char Ring::Intersect(const Ray& ray, double& d, Point& P1) const {
  if (!Plane::Intersect(ray, d, P1)) return 0;
  double r = (P, P1);
  return R1 < r && r < R2;
}
