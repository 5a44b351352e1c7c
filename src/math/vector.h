#pragma once
// A direction or a displacement, with the algebra of the tracer: & is the dot product,
// && the cross product, ! the length, ^ the angle, || the exact parallel test.
#include <cmath>
#include <iosfwd>

#include "math/point.h"

class Vector {
public:
  double X = 0, Y = 0, Z = 0;

  constexpr Vector() = default;
  constexpr Vector(double x, double y, double z) : X(x), Y(y), Z(z) {}
  // The position vector of a point.
  constexpr explicit Vector(const Point& P) : X(P.X), Y(P.Y), Z(P.Z) {}
  // The displacement from P1 to P2.
  constexpr Vector(const Point& P1, const Point& P2)
      : X(P2.X - P1.X), Y(P2.Y - P1.Y), Z(P2.Z - P1.Z) {}
};

inline Vector operator-(const Vector& V) { return Vector(-V.X, -V.Y, -V.Z); }
inline Vector operator+(const Vector& V, const Vector& W) {
  return Vector(V.X + W.X, V.Y + W.Y, V.Z + W.Z);
}
inline Vector operator-(const Vector& V, const Vector& W) {
  return Vector(V.X - W.X, V.Y - W.Y, V.Z - W.Z);
}
// Componentwise product, not a dot product.
inline Vector operator*(const Vector& V, const Vector& W) {
  return Vector(V.X * W.X, V.Y * W.Y, V.Z * W.Z);
}
inline Vector operator*(const Vector& V, double k) { return Vector(V.X * k, V.Y * k, V.Z * k); }
inline Vector operator*(double k, const Vector& V) { return Vector(k * V.X, k * V.Y, k * V.Z); }
inline Vector operator/(const Vector& V, double k) { return Vector(V.X / k, V.Y / k, V.Z / k); }

inline double operator&(const Vector& V, const Vector& W) {
  return V.X * W.X + V.Y * W.Y + V.Z * W.Z;
}
inline Vector operator&&(const Vector& V, const Vector& W) {
  return Vector(V.Y * W.Z - V.Z * W.Y, V.Z * W.X - V.X * W.Z, V.X * W.Y - V.Y * W.X);
}
inline double operator!(const Vector& V) { return std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z); }
// The angle between two vectors in radians, in [0, pi]. A cosine that rounding puts outside
// [-1, 1] is taken as -1 or 1; a zero vector gives NaN.
inline double operator^(const Vector& V, const Vector& W) {
  double c = (V & W) / !V / !W;
  if (c < -1) c = -1;
  if (c > 1) c = 1;
  return std::acos(c);
}
// 1 when the cross product is exactly zero: parallel, antiparallel or a zero vector.
inline signed char operator||(const Vector& V, const Vector& W) {
  return W.Y * V.X - V.Y * W.X == 0 && W.Z * V.X - V.Z * W.X == 0 && V.Y * W.Z - V.Z * W.Y == 0;
}
inline signed char operator==(const Vector& V, const Vector& W) {
  return V.X == W.X && V.Y == W.Y && V.Z == W.Z;
}
inline signed char operator!=(const Vector& V, const Vector& W) { return !(V == W); }

inline Point operator+(const Point& P, const Vector& V) {
  return Point(P.X + V.X, P.Y + V.Y, P.Z + V.Z);
}

// The unit vector along V; the zero vector comes back unchanged.
inline Vector Normalize(const Vector& V) {
  double len = !V;
  return V / (len == 0 ? 1 : len);
}

// Normalize for a vector of about unit length, such as a direction normalized before: the
// same bits, and no root and no division where the length comes out exactly 1 (the square
// root rounds to 1 for the squared lengths 1 and 1 + 2^-52 alone, and V / 1 is V).
inline Vector NormalizeUnit(const Vector& V) {
  const double squared = V.X * V.X + V.Y * V.Y + V.Z * V.Z;
  if (squared == 1 || squared == 1 + 0x1p-52) return V;
  return Normalize(V);
}

// Writes "(X,Y,Z)" in the stream's current number format.
std::ostream& operator<<(std::ostream& os, const Vector& V);
