#include "objects/paraboloid.h"

#include "objects/quadric.h"

Paraboloid::Paraboloid(double h1, double r1, double h2, double r2) {
  if (h1 > h2) {
    swap(h1, h2);
    swap(r1, r2);
  }
  Y0 = (sqr(r2) * h1 - sqr(r1) * h2) / (sqr(r2) - sqr(r1));
  H1 = h1;
  H2 = h2;
  K = sqr(r2) / (h2 - Y0);
}

Paraboloid::Paraboloid(double k, double h1, double h2) : H1(h1), H2(h2), Y0(0), K(k) {}

Box Paraboloid::Bounds() const {
  // The squared radius K * (y - Y0) is greatest at one of the heights.
  return BandBounds(std::fmax(K * (H1 - Y0), K * (H2 - Y0)), H1, H2);
}

signed char Paraboloid::Intersect(const Ray& r, double& t, Point& P) const {
  // In a frame whose origin is the vertex.
  const Ray ray = Lifted(r, Y0);
  const Point& Pr = ray.P;
  const Vector& D = ray.Dir;
  double A = sqr(D.X) + sqr(D.Z);
  double B = 2 * (Pr.X * D.X + Pr.Z * D.Z) - K * D.Y;
  double C = sqr(Pr.X) + sqr(Pr.Z) - K * Pr.Y;
  return BandHit(ray, A, B, C, Y0, H1, H2, t, P);
}

Vector Paraboloid::Normal(const Point& P) const { return AxisNormal(P); }
