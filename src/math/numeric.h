#pragma once
// Small numeric helpers of the geometry: squares, determinants, the real roots of a
// quadratic equation.
#include <cmath>

inline double sqr(double x) { return x * x; }

// The 2x2 determinant |a11 a12; a21 a22|.
inline double det(double a11, double a12, double a21, double a22) { return a11 * a22 - a12 * a21; }

// The 3x3 determinant by the rule of Sarrus.
inline double det(double a11, double a12, double a13, double a21, double a22, double a23,
                  double a31, double a32, double a33) {
  return a11 * a22 * a33 + a12 * a23 * a31 + a13 * a21 * a32 - a13 * a22 * a31 - a11 * a23 * a32 -
         a12 * a21 * a33;
}

inline void swap(double& A, double& B) {
  double C = A;
  A = B;
  B = C;
}

// The real roots of A*x^2 + B*x + C = 0; returns how many there are (0, 1 or 2). The root
// with the smaller numerator, (-B - sqrt(D)), goes to X1, so for A > 0 X1 is the smaller one.
// Roots that do not exist are not written. The tests against zero are exact.
inline signed char SquareEq(double A, double B, double C, double& X1, double& X2) {
  if (A == 0) {
    if (B == 0) return 0;
    X1 = -C / B;
    return 1;
  }
  double D = sqr(B) - 4 * A * C;
  if (D < 0) return 0;
  if (D == 0) {
    X1 = -B / 2 / A;
    return 1;
  }
  double s = std::sqrt(D);
  X1 = (-B - s) / 2 / A;
  X2 = (-B + s) / 2 / A;
  return 2;
}

inline signed char sign(double x) {
  if (x > 0) return 1;
  if (x < 0) return -1;
  return 0;
}
