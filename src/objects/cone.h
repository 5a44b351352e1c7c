#pragma once
// The double cone x^2 + z^2 = K * (y - Y0)^2 about the y axis, kept between two heights.
#include "math/numeric.h"
#include "objects/revolution.h"

class Cone final : public Revolution<Cone> {
public:
  // The cone of radius r1 at height h1 and r2 at height h2; the pairs may come in either
  // order of height.
  Cone(double h1, double r1, double h2, double r2);
  // Apex at the origin, K = k.
  Cone(double k, double h1, double h2) : Revolution(k, h1, h2) {}

  double SquaredRadius(double y) const { return K * sqr(y); }
  // In the frame whose origin is the apex.
  void Coefficients(const Ray& ray, double& A, double& B, double& C) const {
    const Point& Pr = ray.P;
    const Vector& D = ray.Dir;
    A = sqr(D.X) + sqr(D.Z) - K * sqr(D.Y);
    B = 2 * (Pr.X * D.X + Pr.Z * D.Z - K * Pr.Y * D.Y);
    C = sqr(Pr.X) + sqr(Pr.Z) - K * sqr(Pr.Y);
  }
};
