#include "objects/circle.h"

Circle::Circle(Plane Pl, Point c, double r) : Plane(Pl), P(c), R(r) {}

Circle::Circle(Point P1, Point P2, Point P3) : Plane(P1, P2, P3) {
  // The centre lies on the bisector planes n1.X = d1 of P1P2 and n2.X = d2 of P2P3 and on the
  // circle's own plane n.X = d; Cramer's rule solves the three.
  Vector n1(P1, P2), n2(P2, P3);
  double d1 = n1 & Vector((P1 + P2) / 2);
  double d2 = n2 & Vector((P2 + P3) / 2);
  double d = -p;
  double D = det(n1.X, n1.Y, n1.Z, n2.X, n2.Y, n2.Z, n.X, n.Y, n.Z);
  P.X = det(d1, n1.Y, n1.Z, d2, n2.Y, n2.Z, d, n.Y, n.Z) / D;
  P.Y = det(n1.X, d1, n1.Z, n2.X, d2, n2.Z, n.X, d, n.Z) / D;
  P.Z = det(n1.X, n1.Y, d1, n2.X, n2.Y, d2, n.X, n.Y, d) / D;
  R = (P, P1);
}

Circle::Circle(Point c, Vector v, double r) : Plane(c, v), P(c), R(r) {}

Box Circle::Bounds() const { return DiscBounds(*this, P, R); }

signed char Circle::Intersect(const Ray& ray, double& d, Point& P1) const {
  if (!Plane::Intersect(ray, d, P1)) return 0;
  return (P, P1) < R;
}
