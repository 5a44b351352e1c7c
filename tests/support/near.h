#pragma once
// Comparisons of vectors and colours within a tolerance, for results that rounding may move
// by a few units in the last place: a failure shows both values whole.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "support/print_math.h"

inline std::array<double, 3> Components(const Vector& V) { return {V.X, V.Y, V.Z}; }
inline std::array<double, 3> Components(const Color& C) { return {C.R, C.G, C.B}; }

// Whether every component of `value` lies within `tolerance` of that of `want`.
template <class T>
testing::AssertionResult Near(const T& value, const T& want, double tolerance) {
  const std::array<double, 3> a = Components(value), b = Components(want);
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(a[i] - b[i]) <= tolerance))
      return testing::AssertionFailure() << testing::PrintToString(value) << " is not within "
                                         << tolerance << " of " << testing::PrintToString(want);
  return testing::AssertionSuccess();
}
