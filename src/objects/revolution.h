#pragma once
// A surface of revolution about the y axis whose squared radius is K times a function of the
// height above Y0, kept between two heights: the base of the cone and the paraboloid. The
// shape gives that function (SquaredRadius) and the coefficients of its quadratic along a
// ray (Coefficients), both in the frame whose origin is lifted to Y0.
#include <cmath>

#include "objects/object.h"
#include "objects/quadric.h"

template <class Shape>
class Revolution : public virtual Object {
public:
  double H1 = 0;  // lower height bound
  double H2 = 0;  // upper height bound
  double Y0 = 0;  // height of the apex or the vertex
  double K = 0;   // shape constant

  signed char Intersect(const Ray& r, double& t, Point& P) const override {
    const Ray ray = Lifted(r, Y0);
    double A, B, C;
    Self().Coefficients(ray, A, B, C);
    return BandHit(ray, A, B, C, Y0, H1, H2, t, P);
  }
  // Horizontal, away from the axis.
  Vector Normal(const Point& P) const override { return AxisNormal(P); }
  Box Bounds() const override {
    // The squared radius is greatest at one of the heights.
    return BandBounds(std::fmax(Self().SquaredRadius(H1 - Y0), Self().SquaredRadius(H2 - Y0)), H1,
                      H2);
  }

protected:
  Revolution() = default;
  // Apex or vertex at the origin.
  Revolution(double k, double h1, double h2) : H1(h1), H2(h2), K(k) {}

  // The two heights in order, each with its radius.
  static void Order(double& h1, double& r1, double& h2, double& r2) {
    if (h1 > h2) {
      swap(h1, h2);
      swap(r1, r2);
    }
  }

private:
  const Shape& Self() const { return static_cast<const Shape&>(*this); }
};
