#pragma once
// The infinite plane n.X + p = 0: the base of the bounded flat primitives.
#include "objects/object.h"

// A degenerate plane (a zero normal, collinear points) gets a normal that is not a number and
// is never hit.
class Plane : public virtual Object {
public:
  Vector n;      // unit normal
  double p = 0;  // constant term: -p is the distance of the plane from the origin along n

  // The plane A*x + B*y + C*z + D = 0.
  Plane(double A, double B, double C, double D);
  // The plane through three points; n faces the side from which P1, P2, P3 run
  // counter-clockwise.
  Plane(Point P1, Point P2, Point P3);
  // The plane through P with the normal direction V.
  Plane(Point P, Vector V);

  // Rays within 0.01 of parallel to the plane (|n.Dir| < 0.01) miss and leave d and P alone.
  signed char Intersect(const Ray& ray, double& d, Point& P) const override;
  Vector Normal(const Point&) const override { return n; }
};

// The box around the points of the plane Pl that lie within R of the point c.
Box DiscBounds(const Plane& Pl, const Point& c, double R);
