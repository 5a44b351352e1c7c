#include "objects/sphere.h"

Sphere::Sphere(const Point& P, double r) : C(P), R(r), RR(r * r) {}

Box Sphere::Bounds() const {
  // The hit points satisfy |P - C|^2 = RR.
  const double r = std::sqrt(std::fmax(0.0, RR));
  return Box(Point(C.X - r, C.Y - r, C.Z - r), Point(C.X + r, C.Y + r, C.Z + r));
}

signed char Sphere::Intersect(const Ray& ray, double& t, Point& P) const {
  const Point& O = ray.P;
  const Vector& D = ray.Dir;
  Vector Q(O - C);
  double A = sqr(D.X) + sqr(D.Y) + sqr(D.Z);
  double B = 2 * (Q & D);
  double Cq = sqr(Q.X) + sqr(Q.Y) + sqr(Q.Z) - RR;
  double roots[2];
  const signed char i = SquareEq(A, B, Cq, roots[0], roots[1]);
  // The nearer root first; from inside the sphere only the farther one lies ahead.
  for (int k = 0; k < i; ++k) {
    P = O + roots[k] * D;
    if (roots[k] > HitTolerance) {
      t = roots[k];
      return 1;
    }
  }
  return 0;
}
