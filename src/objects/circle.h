#pragma once
// The disc: the part of a plane less than R from the centre P.
#include "objects/plane.h"

class Circle final : public virtual Plane, public virtual Object {
public:
  Point P;       // centre, a point of the plane
  double R = 0;  // radius

  // The disc of the plane Pl about c (c is taken to lie in Pl).
  Circle(Plane Pl, Point c, double r);
  // The circle through three points that are not collinear.
  Circle(Point P1, Point P2, Point P3);
  // The disc about c in the plane through c with the normal direction v.
  Circle(Point c, Vector v, double r);

  signed char Intersect(const Ray& ray, double& d, Point& P1) const override;
  Vector Normal(const Point&) const override { return n; }
  Box Bounds() const override;
};
