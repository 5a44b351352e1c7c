#pragma once
// A planar trapezoid with horizontal lower and upper edges (one facet of a faceted glass).
// Between the edges its centre line and its half-width vary linearly with the height y.
#include "objects/plane.h"

class Rectangle final : public virtual Plane, public virtual Object {
public:
  double h1 = 0;  // height of the lower edge
  double h2 = 0;  // height of the upper edge
  double r0 = 0;  // half-length of the lower edge
  double kr = 0;  // change of the half-length per unit of height
  double x0 = 0;  // x of the midpoint of the lower edge
  double z0 = 0;  // z of the midpoint of the lower edge
  double kx = 0;  // change of the centre line's x per unit of height
  double kz = 0;  // change of the centre line's z per unit of height

  // P1, P2: the ends of the lower edge; P3, P4: the ends of the upper edge, P3 above the side
  // of P1. The edge heights are read from P1 and P3.
  Rectangle(Point P1, Point P2, Point P3, Point P4);

  signed char Intersect(const Ray& ray, double& d, Point& P) const override;
  Vector Normal(const Point&) const override { return n; }
  Box Bounds() const override;
};
