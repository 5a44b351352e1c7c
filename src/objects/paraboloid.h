#pragma once
// The paraboloid x^2 + z^2 = K * (y - Y0) about the y axis, kept between two heights.
#include "math/numeric.h"
#include "objects/revolution.h"

class Paraboloid final : public Revolution<Paraboloid> {
public:
  // The paraboloid of radius r1 at height h1 and r2 at height h2; r1 = 0 puts the vertex at
  // h1. The pairs may come in either order of height.
  Paraboloid(double h1, double r1, double h2, double r2);
  // Vertex at the origin, K = k.
  Paraboloid(double k, double h1, double h2) : Revolution(k, h1, h2) {}

  double SquaredRadius(double y) const { return K * y; }
  // In the frame whose origin is the vertex.
  void Coefficients(const Ray& ray, double& A, double& B, double& C) const {
    const Point& Pr = ray.P;
    const Vector& D = ray.Dir;
    A = sqr(D.X) + sqr(D.Z);
    B = 2 * (Pr.X * D.X + Pr.Z * D.Z) - K * D.Y;
    C = sqr(Pr.X) + sqr(Pr.Z) - K * Pr.Y;
  }
};
