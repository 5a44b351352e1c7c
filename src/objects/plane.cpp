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

signed char Plane::Intersect(const Ray& ray, double& d, Point& P) const {
  double vd = n & ray.Dir;
  if (-0.01 < vd && vd < 0.01) return 0;
  d = -((n & Vector(ray.P)) + p) / vd;
  P = ray.P + ray.Dir * d;
  return d > 0.001;
}
