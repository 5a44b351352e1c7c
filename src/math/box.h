#pragma once
// An axis-aligned box around every point where an object can be hit. A search of the scene
// passes over an object whose box the ray does not reach, which saves the object's own test
// and changes no result: the box is widened beyond the surface by more than any rounding of a
// computed hit point.
#include <cmath>
#include <cstring>

#include "math/point.h"
#include "math/vector.h"

class Box {
public:
  // Unbounded: every ray reaches it.
  Point Lo{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  Point Hi{HUGE_VAL, HUGE_VAL, HUGE_VAL};

  Box() = default;
  // The box from lo to hi, widened on every side by a margin; a bound that is not a number
  // leaves its axis unbounded.
  Box(const Point& lo, const Point& hi)
      : Lo(Widened(lo.X, -1), Widened(lo.Y, -1), Widened(lo.Z, -1)),
        Hi(Widened(hi.X, 1), Widened(hi.Y, 1), Widened(hi.Z, 1)) {}

private:
  static double Widened(double bound, double side) {
    if (std::isnan(bound)) return side * HUGE_VAL;
    return bound + side * (1e-3 + 1e-6 * std::fabs(bound));
  }
};

// The smallest box around both.
inline Box Union(const Box& A, const Box& B) {
  Box U;
  U.Lo = Point(std::fmin(A.Lo.X, B.Lo.X), std::fmin(A.Lo.Y, B.Lo.Y), std::fmin(A.Lo.Z, B.Lo.Z));
  U.Hi = Point(std::fmax(A.Hi.X, B.Hi.X), std::fmax(A.Hi.Y, B.Hi.Y), std::fmax(A.Hi.Z, B.Hi.Z));
  return U;
}

// The reciprocals of a direction's components, computed once for the boxes of one search. A
// zero component gives an infinity, for which the slab tests below still hold.
inline Vector Reciprocal(const Vector& D) { return Vector(1 / D.X, 1 / D.Y, 1 / D.Z); }

inline double Least(double a, double b) { return a < b ? a : b; }
inline double Greatest(double a, double b) { return a > b ? a : b; }

// Two numbers side by side, each operation done on both at once.
using Pair = double __attribute__((vector_size(16)));

// The ray parameters at which a half-line enters (t1 < t2) and leaves the slab lo .. hi of
// one axis: o the origin's coordinate, r the reciprocal of the direction's. For pairs, two
// slabs at once.
template <class T>
struct Slab {
  T In, Out;
  Slab(T lo, T hi, T o, T r) {
    const T t1 = (lo - o) * r, t2 = (hi - o) * r;
    In = t1 < t2 ? t1 : t2;
    Out = t1 > t2 ? t1 : t2;
  }
};

// Whether the half-line from P along the direction with the component reciprocals Inv passes
// the box by: the ray parameters within the three slabs of the box and ahead of P have no
// common value. The x and y slabs are computed side by side as one pair of numbers. An origin
// on a slab's face with a direction along it gives a product 0 * infinity that is not a
// number; the ray then runs in the widened face, outside the object, and either outcome is
// right.
inline bool Misses(const Box& B, const Point& P, const Vector& Inv) {
  Pair lo, hi, p, inv;
  std::memcpy(&lo, &B.Lo.X, sizeof lo);
  std::memcpy(&hi, &B.Hi.X, sizeof hi);
  std::memcpy(&p, &P.X, sizeof p);
  std::memcpy(&inv, &Inv.X, sizeof inv);
  const Slab<Pair> xy(lo, hi, p, inv);
  const Slab<double> z(B.Lo.Z, B.Hi.Z, P.Z, Inv.Z);
  const double tnear = Greatest(Greatest(xy.In[0], xy.In[1]), Greatest(z.In, 0.0));
  const double tfar = Least(Least(xy.Out[0], xy.Out[1]), z.Out);
  return tnear > tfar;
}

// The same test for two boxes at once, their bounds side by side by axis, the origin's and
// the reciprocals' components each repeated in a pair: all ones in the place of a box that
// the half-line passes by, zero in the place of one it meets. Entry receives the ray
// parameters at which the half-line enters the boxes it meets (0 for an origin inside).
inline auto Misses(const Pair Lo[3], const Pair Hi[3], const Pair P[3], const Pair Inv[3],
                   Pair& Entry) {
  Pair tnear = {0, 0}, tfar = {HUGE_VAL, HUGE_VAL};
  for (int a = 0; a < 3; ++a) {
    const Slab<Pair> s(Lo[a], Hi[a], P[a], Inv[a]);
    tnear = s.In > tnear ? s.In : tnear;
    tfar = s.Out < tfar ? s.Out : tfar;
  }
  Entry = tnear;
  return tnear > tfar;
}
