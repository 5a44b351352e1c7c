#include "objects/cone.h"

#include "objects/quadric.h"

Cone::Cone(double h1, double r1, double h2, double r2) {
  if (h1 > h2) {
    swap(h1, h2);
    swap(r1, r2);
  }
  Y0 = (r2 * h1 - r1 * h2) / (r2 - r1);
  H1 = h1;
  H2 = h2;
  K = sqr(r2 / (h2 - Y0));
}

Cone::Cone(double k, double h1, double h2) : H1(h1), H2(h2), Y0(0), K(k) {}

Box Cone::Bounds() const {
  // The squared radius K * (y - Y0)^2 is greatest at one of the heights.
  return BandBounds(std::fmax(K * sqr(H1 - Y0), K * sqr(H2 - Y0)), H1, H2);
}

signed char Cone::Intersect(const Ray& r, double& t, Point& P) const {
  // In a frame whose origin is the apex.
  const Ray ray = Lifted(r, Y0);
  const Point& Pr = ray.P;
  const Vector& D = ray.Dir;
  double A = sqr(D.X) + sqr(D.Z) - K * sqr(D.Y);
  double B = 2 * (Pr.X * D.X + Pr.Z * D.Z - K * Pr.Y * D.Y);
  double C = sqr(Pr.X) + sqr(Pr.Z) - K * sqr(Pr.Y);
  return BandHit(ray, A, B, C, Y0, H1, H2, t, P);
}

Vector Cone::Normal(const Point& P) const { return AxisNormal(P); }
