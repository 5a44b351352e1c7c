/*
 * Reduces a ray's hit on the tube to a quadratic in t, which BandHit solves within the heights.
 */
#include "objects/cylinder.h"

#include "objects/quadric.h"

Cylinder::Cylinder(double r, double h1, double h2) : H1(h1), H2(h2), R(r), RR(r * r) {
  if (H1 > H2) swap(H1, H2);
}

Box Cylinder::Bounds() const { return BandBounds(RR, H1, H2); }

signed char Cylinder::Intersect(const Ray& ray, double& t, Point& P) const {
  const Point& O = ray.P;
  const Vector& D = ray.Dir;
  // A vertical ray gives A = B = 0, which BandHit counts as a miss.
  double A = sqr(D.X) + sqr(D.Z);
  double B = 2 * (O.Z * D.Z + O.X * D.X);
  double Cq = sqr(O.X) + sqr(O.Z) - RR;
  return BandHit(ray, A, B, Cq, 0, H1, H2, t, P);
}

Vector Cylinder::Normal(const Point& P) const { return AxisNormal(P); }
