#pragma once
// A half-line: origin P and unit direction Dir, so that the ray parameter is the distance
// from the origin.
#include "math/point.h"
#include "math/vector.h"

class Ray {
public:
  Point P;
  Vector Dir;

  constexpr Ray() = default;
  Ray(const Point& p, const Vector& v) : P(p), Dir(Normalize(v)) {}
};

// The ray with its origin moved by d along its direction.
inline Ray operator+(const Ray& ray, const double d) { return Ray(ray.P + ray.Dir * d, ray.Dir); }
