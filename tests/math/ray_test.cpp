/*
 * Pins down the number helpers and the Ray type by small cases with known results. SquareEq is run
 * over a table of coefficients that covers each count of roots, and the helpers and rays are
 * checked directly. Most results are compared exactly, since the inputs are small whole numbers
 * that doubles hold without rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "math/numeric.h"
#include "math/ray.h"
#include "support/print_math.h"

namespace {

struct QuadraticCase {
  double A, B, C;
  signed char Roots;
  double X1, X2;  // 99 marks a root that must stay unwritten
};

class Quadratic : public testing::TestWithParam<QuadraticCase> {};

// Both roots start at 99, so a root that SquareEq should not touch is seen to keep that value.
TEST_P(Quadratic, RootsInOrderAndUnwrittenWhenAbsent) {
  const QuadraticCase& q = GetParam();
  double X1 = 99, X2 = 99;
  EXPECT_EQ(SquareEq(q.A, q.B, q.C, X1, X2), q.Roots);
  EXPECT_DOUBLE_EQ(X1, q.X1);
  EXPECT_DOUBLE_EQ(X2, q.X2);
}

// The order is that of (-B - sqrt(D)) / 2A before (-B + sqrt(D)) / 2A. For -1, 3, -2 the
// discriminant is 1, so the first is -4 / -2 = 2 and the second -2 / -2 = 1.
INSTANTIATE_TEST_SUITE_P(
    SquareEq, Quadratic,
    testing::Values(QuadraticCase{1, -3, 2, 2, 1, 2},   // smaller root first for A > 0
                    QuadraticCase{-1, 3, -2, 2, 2, 1},  // larger root first for A < 0
                    QuadraticCase{1, 2, 1, 1, -1, 99},  // double root
                    QuadraticCase{1, 0, 1, 0, 99, 99},  // no real root
                    QuadraticCase{0, 2, -4, 1, 2, 99},  // linear
                    QuadraticCase{0, 0, 0, 0, 99, 99},  // every x, still no root
                    QuadraticCase{0, 0, 5, 0, 99, 99}, QuadraticCase{2, -4, 0, 2, 0, 2}),
    // The coefficients, "m" for a minus: A1Bm3C2 is x² - 3x + 2.
    [](const testing::TestParamInfo<QuadraticCase>& i) {
      std::string name;
      const QuadraticCase& q = i.param;
      // Test names must be unique, and the cast drops fractions: coefficients of 0.5 and 0 would
      // both be written as 0.
      for (const auto& [letter, k] : {std::pair{"A", q.A}, {"B", q.B}, {"C", q.C}})
        name += letter + std::string(k < 0 ? "m" : "") + std::to_string(int(std::fabs(k)));
      return name;
    });

TEST(SquareEq, TinyPositiveDiscriminantGivesTwoCloseRoots) {
  double X1 = 0, X2 = 0;
  // D = 1e-20 - 0: no tolerance turns it into a double root.
  EXPECT_EQ(SquareEq(1, 1e-10, 0, X1, X2), 2);
  // The roots are -1e-10 and 0.
  EXPECT_LT(X1, X2);
}

TEST(Numeric, Determinants) {
  EXPECT_EQ(det(1, 2, 3, 4), -2);
  EXPECT_EQ(det(2, 0, 0, 0, 3, 0, 0, 0, 4), 24);
  EXPECT_EQ(det(1, 2, 3, 4, 5, 6, 7, 8, 9), 0);
  EXPECT_EQ(det(0, 1, 0, 1, 0, 0, 0, 0, 1), -1);
  // Expanded along the first row: 1 * (1 * 1 - 3 * 0) - 2 * (0 * 1 - 3 * 4) = 1 + 24 = 25. The
  // case above it swaps two rows of the unit matrix, which turns the sign.
  EXPECT_EQ(det(1, 2, 0, 0, 1, 3, 4, 0, 1), 25);
}

TEST(Numeric, SignSqrSwap) {
  // A fraction must not be cut to 0 before its sign is taken.
  EXPECT_EQ(sign(-0.5), -1);
  EXPECT_EQ(sign(0), 0);
  EXPECT_EQ(sign(-0.0), 0);
  EXPECT_EQ(sign(7), 1);
  EXPECT_EQ(sqr(-3), 9);
  double a = 1, b = 2;
  swap(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

TEST(Ray, NormalizesItsDirection) {
  Ray r(Point(1, 2, 3), Vector(0, 0, 10));
  EXPECT_EQ(r.Dir, Vector(0, 0, 1));
  // A zero direction has no length to divide by and stays zero instead of becoming NaN.
  Ray z(Point(1, 2, 3), Vector(0, 0, 0));
  EXPECT_EQ(z.Dir, Vector(0, 0, 0));
  Ray d;
  EXPECT_EQ(Vector(d.P), Vector(0, 0, 0));
  EXPECT_EQ(d.Dir, Vector(0, 0, 0));
}

// The step is measured in units of length, since the direction was normalized first: Z goes from 3
// to 8, not to 53.
TEST(Ray, PlusMovesTheOriginAlongTheDirection) {
  Ray r = Ray(Point(1, 2, 3), Vector(0, 0, 10)) + 5;
  EXPECT_EQ(Vector(r.P), Vector(1, 2, 8));
  EXPECT_EQ(r.Dir, Vector(0, 0, 1));
}

}  // namespace
