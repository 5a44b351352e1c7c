/*
 * Checks the arithmetic of Vector, Point and Color, which is mostly written with overloaded
 * operators. For vectors, ! is the length, & the dot product, && the cross product, ^ the angle
 * and || the test for parallels; a comma between two points gives their distance. Results that may
 * be rounded go through EXPECT_DOUBLE_EQ, while properties that must hold exactly are compared
 * with EXPECT_EQ or bit by bit.
 */
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "math/color.h"
#include "math/point.h"
#include "math/vector.h"
#include "support/print_math.h"

namespace {

// Each component may differ by a few units in the last place, the tolerance of EXPECT_DOUBLE_EQ.
void ExpectVector(const Vector& v, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(v.X, x);
  EXPECT_DOUBLE_EQ(v.Y, y);
  EXPECT_DOUBLE_EQ(v.Z, z);
}

TEST(Vector, NormalizeGivesUnitLengthAndLeavesZeroAlone) {
  ExpectVector(Normalize(Vector(0, 3, 4)), 0, 0.6, 0.8);
  Vector zero = Normalize(Vector(0, 0, 0));
  EXPECT_EQ(zero.X, 0);
  EXPECT_EQ(zero.Y, 0);
  EXPECT_EQ(zero.Z, 0);
  EXPECT_FALSE(std::isnan(zero.X));
}

// Vectors within a few units in the last place of unit length, normalized and not, reflected
// ones and the axes: NormalizeUnit gives the bits of Normalize, also where the squared length
// lies right beside the two for which it skips the root.
TEST(Vector, NormalizeUnitGivesTheBitsOfNormalize) {
  // The fixed seed makes each run try the same vectors, so a failure can be repeated.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-1, 1);
  int kept = 0;
  for (int i = 0; i < 100000; ++i) {
    Vector v(coordinate(random), coordinate(random), coordinate(random));
    // A third of the vectors is normalized once, a third twice, and a third left at its random
    // length.
    if (i % 3 == 0) v = Normalize(v);
    if (i % 3 == 1) v = Normalize(Normalize(v));
    // Every fifth vector is scaled by the double next to 1, above it for odd i and below it for
    // even i, which moves unit vectors just off their length.
    if (i % 5 == 0) v = v * std::nextafter(1.0, i % 2 ? 2.0 : 0.0);
    const Vector want = Normalize(v), got = NormalizeUnit(v);
    // Comparing bytes also tells -0.0 from 0.0, which == would not.
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << testing::PrintToString(v);
    kept += std::memcmp(&got, &v, sizeof v) == 0;
  }
  // Makes sure that many vectors came back unchanged, so the loop has really tried those already
  // at unit length.
  EXPECT_GT(kept, 10000);
  // These must come back bit for bit, the zero vector included.
  for (const Vector& axis : {Vector(1, 0, 0), Vector(0, -1, 0), Vector(0, 0, 0)}) {
    const Vector got = NormalizeUnit(axis);
    EXPECT_EQ(std::memcmp(&got, &axis, sizeof got), 0) << testing::PrintToString(axis);
  }
}

TEST(Vector, TwoPointsGiveTheDisplacementFromTheFirstToTheSecond) {
  Point P1(1, 1, 1), P2(4, 5, 1);
  Vector v(P1, P2);
  ExpectVector(v, 3, 4, 0);
  EXPECT_DOUBLE_EQ(!v, 5);
  // The inner parentheses make this the overloaded comma operator; without them the macro would
  // take three arguments.
  EXPECT_DOUBLE_EQ((P1, P2), 5);
  EXPECT_DOUBLE_EQ((P2, P1), 5);
}

TEST(Vector, CrossProductFollowsTheRightHand) {
  ExpectVector(Vector(1, 0, 0) && Vector(0, 1, 0), 0, 0, 1);
  ExpectVector(Vector(0, 1, 0) && Vector(1, 0, 0), 0, 0, -1);
  // By components: 2 * 6 - 3 * 5 = -3, 3 * 4 - 1 * 6 = 6 and 1 * 5 - 2 * 4 = -3.
  ExpectVector(Vector(1, 2, 3) && Vector(4, 5, 6), -3, 6, -3);
}

TEST(Vector, DotAndComponentwiseProductsDiffer) {
  // 4 + 10 + 18 = 32, the sum of the components that * gives on the next line.
  EXPECT_DOUBLE_EQ(Vector(1, 2, 3) & Vector(4, 5, 6), 32);
  ExpectVector(Vector(1, 2, 3) * Vector(4, 5, 6), 4, 10, 18);
  ExpectVector(Vector(1, 2, 3) * 2.0, 2, 4, 6);
  ExpectVector(2.0 * Vector(1, 2, 3), 2, 4, 6);
  ExpectVector(Vector(1, 2, 3) / 2.0, 0.5, 1, 1.5);
  ExpectVector(-Vector(1, -2, 3), -1, 2, -3);
  ExpectVector(Vector(1, 2, 3) - Vector(3, 2, 1), -2, 0, 2);
}

TEST(Vector, AngleBetweenVectors) {
  EXPECT_DOUBLE_EQ(Vector(1, 0, 0) ^ Vector(0, 1, 0), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(Vector(1, 0, 0) ^ Vector(-2, 0, 0), std::numbers::pi);
  // Rounding puts this cosine just above 1; the angle is still 0, not NaN.
  Vector v(0.1, 0.1, 0.3);
  EXPECT_GT((v & v) / !v / !v, 1);
  EXPECT_EQ(v ^ v, 0);
  // A zero vector has no angle to anything. Whatever keeps the cosine within range must let this
  // NaN through and not turn it into an angle.
  EXPECT_TRUE(std::isnan(Vector(0, 0, 0) ^ Vector(1, 0, 0)));
}

struct ParallelCase {
  Vector V, W;
  signed char Parallel;
};

class Parallel : public testing::TestWithParam<ParallelCase> {};

// The operator allows no tolerance, and opposite directions count as parallel, as does a zero
// vector with any other.
TEST_P(Parallel, IsExact) { EXPECT_EQ(GetParam().V || GetParam().W, GetParam().Parallel); }

// In the last case the cross product has a single component of size 1e-300. It is not zero, but
// its square would underflow to 0, so a test on the squared length would call the two parallel.
INSTANTIATE_TEST_SUITE_P(Vector, Parallel,
                         testing::Values(ParallelCase{{1, 2, 3}, {-2, -4, -6}, 1},
                                         ParallelCase{{1, 2, 3}, {1, 2, 3.0000001}, 0},
                                         ParallelCase{{1, 2, 3}, {0, 0, 0}, 1},
                                         ParallelCase{{0, 0, 0}, {5, 0, 1}, 1},
                                         ParallelCase{{1, 0, 0}, {0, 1, 0}, 0},
                                         ParallelCase{{0, 0, 1}, {0, 1e-300, 1}, 0}));

TEST(Vector, EqualityIsExact) {
  EXPECT_EQ(Vector(1, 2, 3), Vector(1, 2, 3));
  EXPECT_EQ(Vector(1, 2, 3) == Vector(1, 2, 3.0000000001), 0);
  EXPECT_EQ(Vector(1, 2, 3) != Vector(1, 2, 3.0000000001), 1);
  // 0.1 + 0.2 is 0.30000000000000004 as a double, so even a difference from rounding makes vectors
  // unequal.
  EXPECT_EQ(Vector(0.1 + 0.2, 0, 0) == Vector(0.3, 0, 0), 0);
}

TEST(Point, ArithmeticStaysInPoints) {
  Point d = Point(5, 5, 5) - Point(1, 2, 3);
  EXPECT_EQ(d.X, 4);
  EXPECT_EQ(d.Y, 3);
  EXPECT_EQ(d.Z, 2);
  // The midpoint: the sum is (4, 6, 8), and halving it gives (2, 3, 4).
  Point m = (Point(1, 2, 3) + Point(3, 4, 5)) / 2;
  EXPECT_EQ(m.X, 2);
  EXPECT_EQ(m.Y, 3);
  EXPECT_EQ(m.Z, 4);
  Point moved = Point(1, 2, 3) + Vector(0, 0, -3);
  EXPECT_EQ(moved.Z, 0);
  ExpectVector(Vector(Point(7, 8, 9)), 7, 8, 9);
}

// The stream's default of six significant digits applies, so 0.1234567 is printed rounded and 1e7
// in exponent form.
TEST(Point, StreamsWithoutBlanksInTheDefaultFormat) {
  std::ostringstream os;
  os << Point(1, 2.5, -3) << Vector(0.1234567, 1e7, 0);
  EXPECT_EQ(os.str(), "(1,2.5,-3)(0.123457,1e+07,0)");
}

TEST(Color, DefaultsToBlackAndComponentsLeftOutAreZero) {
  Color colours[3];
  for (const Color& c : colours) EXPECT_EQ(c, Color(0, 0, 0));
  Color r(0.5);
  EXPECT_EQ(r, Color(0.5, 0, 0));
  EXPECT_EQ(Color(0.5, 0.25), Color(0.5, 0.25, 0));
}

// Sums and products may pass 1, as the 3 here does; limiting them is left to Clip.
TEST(Color, AlgebraIsComponentwiseAndUnclipped) {
  Color a(0.5, 0.8, 1), b(0.6, 0.5, 2);
  EXPECT_EQ(a + b, Color(1.1, 1.3, 3));
  EXPECT_EQ(a * b, Color(0.3, 0.4, 2));
  EXPECT_EQ(a * 2.0, Color(1, 1.6, 2));
  EXPECT_EQ(2.0 * a, Color(1, 1.6, 2));
  EXPECT_EQ(a / 2.0, Color(0.25, 0.4, 0.5));
  EXPECT_EQ(a != b, 1);
}

// Clip works on the object itself, so a caller who needs the unclipped colour must copy it first.
TEST(Color, ClipChangesTheColourAndReturnsTheClippedCopy) {
  Color c(-0.2, 0.5, 1.7);
  Color r = c.Clip();
  EXPECT_EQ(c, Color(0, 0.5, 1));
  EXPECT_EQ(r, Color(0, 0.5, 1));
  Color bounds(0, 1, 1);
  EXPECT_EQ(bounds.Clip(), Color(0, 1, 1));
}

// Every ordered comparison with NaN is false, so a clip that only asked for "above 1" and "below
// 0" would let NaN pass. The expected 1 fixes which end it goes to. Both infinities go to the end
// on their own side.
TEST(Color, ClipTurnsNotANumberIntoOne) {
  double values[] = {NAN, INFINITY, -INFINITY, -0.0, 1.0000001, 0.999};
  double expected[] = {1, 1, 0, -0.0, 1, 0.999};
  for (int i = 0; i < 6; ++i) {
    Color::Clip(values[i]);
    EXPECT_EQ(values[i], expected[i]) << i;
  }
}

}  // namespace
