#include "objects/plane.h"

Plane::Plane(double A, double B, double C, double D) {
  double len = !Vector(A, B, C);
  n = Vector(A, B, C) / len;
  p = D / len;
}

// The normal is (P2 - P1) x (P3 - P1); the plane passes through P1.
Plane::Plane(Point P1, Point P2, Point P3) : Plane(P1, Vector(P1, P2) && Vector(P1, P3)) {}

Plane::Plane(Point P, Vector V) {
  double len = !V;
  n = V / len;
  p = -(Vector(P) & V) / len;
}

Box DiscBounds(const Plane& Pl, const Point& c, double R) {
  // Such points lie on the circle of the plane about the foot of c; along an axis it reaches
  // R * sqrt(1 - n_i^2) from the foot, which lies s * n_i from c.
  const Vector& n = Pl.n;
  const double s = std::fabs((n & Vector(c)) + Pl.p);
  const double r = std::fabs(R);
  const Vector e(r * std::sqrt(std::fmax(0.0, 1 - sqr(n.X))) + s * std::fabs(n.X),
                 r * std::sqrt(std::fmax(0.0, 1 - sqr(n.Y))) + s * std::fabs(n.Y),
                 r * std::sqrt(std::fmax(0.0, 1 - sqr(n.Z))) + s * std::fabs(n.Z));
  return Box(Point(c.X - e.X, c.Y - e.Y, c.Z - e.Z), Point(c.X + e.X, c.Y + e.Y, c.Z + e.Z));
}

signed char Plane::Intersect(const Ray& ray, double& d, Point& P) const {
  double vd = n & ray.Dir;
  if (-0.01 < vd && vd < 0.01) return 0;
  d = -((n & Vector(ray.P)) + p) / vd;
  P = ray.P + ray.Dir * d;
  return d > HitTolerance;
}
