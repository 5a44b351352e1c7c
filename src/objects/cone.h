#pragma once
// The double cone x^2 + z^2 = K * (y - Y0)^2 about the y axis, kept between two heights.
#include "objects/object.h"

class Cone final : public virtual Object {
public:
  double H1 = 0;  // lower height bound
  double H2 = 0;  // upper height bound
  double Y0 = 0;  // height of the apex
  double K = 0;   // squared slope

  // The cone of radius r1 at height h1 and r2 at height h2; the pairs may come in either
  // order of height.
  Cone(double h1, double r1, double h2, double r2);
  // Apex at the origin, K = k.
  Cone(double k, double h1, double h2);

  signed char Intersect(const Ray& r, double& t, Point& P) const override;
  // Horizontal, away from the axis.
  Vector Normal(const Point& P) const override;
  Box Bounds() const override;
};
