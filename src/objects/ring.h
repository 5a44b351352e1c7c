#pragma once
// The annulus: the part of a plane between the radii R1 and R2 about the centre P.
#include "objects/plane.h"

class Ring final : public virtual Plane, public virtual Object {
public:
  Point P;        // centre, a point of the plane
  double R1 = 0;  // inner radius, R1 <= R2
  double R2 = 0;  // outer radius

  // The radii may come in either order.
  Ring(Plane Pl, Point c, double r1, double r2);
  Ring(Point c, Vector v, double r1, double r2);

  signed char Intersect(const Ray& ray, double& d, Point& P1) const override;
  Vector Normal(const Point&) const override { return n; }
  Box Bounds() const override;
};
