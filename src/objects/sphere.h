#pragma once
#include "objects/object.h"

class Sphere final : public virtual Object {
public:
  Point C;        // centre
  double R = 0;   // radius
  double RR = 0;  // R * R

  Sphere(const Point& P, double r);

  // The nearer root ahead of the origin; from inside, the exit point.
  signed char Intersect(const Ray& ray, double& t, Point& P) const override;
  // The outward normal.
  Vector Normal(const Point& P) const override { return Vector((P - C) / R); }
  Box Bounds() const override;
};
