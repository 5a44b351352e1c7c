#pragma once
// The side of a vertical tube about the y axis, open at both ends.
#include "objects/object.h"

class Cylinder final : public virtual Object {
public:
  double H1 = 0;  // lower height bound, H1 <= H2
  double H2 = 0;  // upper height bound
  double R = 0;   // radius
  double RR = 0;  // R * R

  // Radius first; the heights may come in either order.
  Cylinder(double r, double h1, double h2);

  signed char Intersect(const Ray& ray, double& t, Point& P) const override;
  Vector Normal(const Point& P) const override;
  Box Bounds() const override;
};
