#pragma once
// The disc: the part of a plane less than R from the centre P.
#include "objects/plane.h"

class Circle final : public virtual Plane, public virtual Object {
public:
  Point P;       // centre, a point of the plane
  double R = 0;  // radius

  // The disc of the plane Pl about p (p is taken to lie in Pl).
  Circle(Plane Pl, Point p, double r);
  // The circle through three points that are not collinear.
  Circle(Point P1, Point P2, Point P3);
  // The disc about p in the plane through p with the normal direction v.
  Circle(Point p, Vector v, double r);

  signed char Intersect(const Ray& ray, double& d, Point& P1) const override;
  Vector Normal(const Point&) const override { return n; }
  Box Bounds() const override;
};
