#include "objects/sphere.h"

Sphere::Sphere(const Point& P, double r) : C(P), R(r), RR(r * r) {}

signed char Sphere::Intersect(const Ray& ray, double& t, Point& P) const {
  const Point& O = ray.P;
  const Vector& D = ray.Dir;
  Vector Q(O - C);
  double A = sqr(D.X) + sqr(D.Y) + sqr(D.Z);
  double B = 2 * (Q & D);
  double Cq = sqr(Q.X) + sqr(Q.Y) + sqr(Q.Z) - RR;
  double t1, t2;
  signed char i = SquareEq(A, B, Cq, t1, t2);
  if (i == 0) return 0;
  P = O + t1 * D;
  if (t1 > 0.001) {
    t = t1;
    return 1;
  }
  if (i == 1) return 0;
  P = O + t2 * D;
  if (t2 > 0.001) {
    t = t2;
    return 1;
  }
  return 0;
}
