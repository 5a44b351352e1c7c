#pragma once
// The directions of the reflected and the refracted ray at a surface.
#include <cmath>

#include "math/numeric.h"
#include "math/vector.h"

// The mirror direction of v about the unit normal n.
inline Vector Reflected(const Vector& v, const Vector& n) { return v - (2.0 * (v & n)) * n; }

// The direction of v refracted at a surface whose unit normal n faces against v; eta is the
// refractive index of the incident medium over that of the transmitting one. Returns 0 and
// leaves p alone on total internal reflection.
inline signed char Refracted(const Vector& v, const Vector& n, double eta, Vector& p) {
  // Cosine of the angle of incidence.
  double c = (-v) & n;
  // Squared cosine of the angle of refraction, by Snell's law.
  double d = 1 + sqr(eta) * (sqr(c) - 1);
  // Total internal reflection.
  if (d < 0) return 0;
  p = Normalize((eta * c - std::sqrt(d)) * n + eta * v);
  return 1;
}
