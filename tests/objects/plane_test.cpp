/*
 * Checks how a plane is normalised from coefficients, from a point with a normal and from three
 * points, and then how Intersect treats distance and direction. A near-parallel ray returns before
 * the outputs are written, while a crossing behind the ray or too close to its start is written
 * and then rejected.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "objects/plane.h"
#include "support/print_math.h"

namespace {

void ExpectPlane(const Plane& pl, Vector n, double p) {
  EXPECT_DOUBLE_EQ(pl.n.X, n.X);
  EXPECT_DOUBLE_EQ(pl.n.Y, n.Y);
  EXPECT_DOUBLE_EQ(pl.n.Z, n.Z);
  EXPECT_DOUBLE_EQ(pl.p, p);
}

TEST(Plane, Constructors) {
  ExpectPlane(Plane(0, 0, 1, -5), Vector(0, 0, 1), -5);
  // The length of the normal divides the constant too: (0, 0, 2) with -10 is the same plane z = 5
  // as (0, 0, 1) with -5.
  ExpectPlane(Plane(0, 0, 2, -10), Vector(0, 0, 1), -5);
  ExpectPlane(Plane(Point(0, 0, 5), Vector(0, 0, -3)), Vector(0, 0, -1), 5);
  ExpectPlane(Plane(Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)), Vector(0, 0, 1), 0);
  // Swapping the last two points turns the normal round, so their order decides which side it
  // faces.
  ExpectPlane(Plane(Point(0, 0, 0), Point(0, 1, 0), Point(1, 0, 0)), Vector(0, 0, -1), 0);
  ExpectPlane(Plane(Point(0, 2, 0), Point(1, 2, 0), Point(0, 2, -1)), Vector(0, 1, 0), -2);
}

// A ray whose direction has exactly the given component along z; the plane is z = 5.
Ray Towards(double vz) {
  // The fields are set directly because the Ray constructor normalises its direction, and that
  // could change the last bits of vz and spoil the test at exactly 0.01.
  Ray r;
  r.P = Point(0, 0, 0);
  r.Dir = Vector(std::sqrt(1 - vz * vz), 0, vz);
  return r;
}

TEST(Plane, ParallelWithinTheToleranceMissesAndWritesNothing) {
  Plane pl(0, 0, 1, -5);
  // At 0.0099999 the plane lies about 500 units ahead, so only the tolerance turns that ray into a
  // miss.
  for (double vz : {0.0099999, -0.0099999, 0.0}) {
    double d = 7;
    Point P(1, 2, 3);
    EXPECT_EQ(pl.Intersect(Towards(vz), d, P), 0) << vz;
    EXPECT_EQ(d, 7);
    EXPECT_EQ(Vector(P), Vector(1, 2, 3));
  }
}

TEST(Plane, AtExactlyTheToleranceIsIntersected) {
  Plane pl(0, 0, 1, -5);
  double d = 0;
  Point P;
  EXPECT_EQ(pl.Intersect(Towards(0.01), d, P), 1);
  EXPECT_DOUBLE_EQ(d, 500);
  EXPECT_DOUBLE_EQ(P.Z, 5);
  // At -0.01 the plane lies behind the ray.
  EXPECT_EQ(pl.Intersect(Towards(-0.01), d, P), 0);
  EXPECT_DOUBLE_EQ(d, -500);
}

TEST(Plane, HitsAtOrBelowTheLowerBoundAreRejectedButWritten) {
  Plane pl(0, 0, 1, -5);
  double d = 7;
  Point P;
  EXPECT_EQ(pl.Intersect(Ray(Point(1, 1, 5), Vector(0, 0, 1)), d, P), 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(Vector(P), Vector(1, 1, 5));
  // The start is 0.0005 short of the plane and is rejected, while 0.002 short is accepted below.
  EXPECT_EQ(pl.Intersect(Ray(Point(1, 1, 4.9995), Vector(0, 0, 1)), d, P), 0);
  EXPECT_NEAR(d, 0.0005, 1e-12);
  EXPECT_EQ(pl.Intersect(Ray(Point(1, 1, 4.998), Vector(0, 0, 1)), d, P), 1);
  EXPECT_NEAR(d, 0.002, 1e-12);
}

TEST(Plane, HitFromEitherSideKeepsTheNormal) {
  Plane pl(0, 0, 1, -5);
  double d;
  Point P;
  EXPECT_EQ(pl.Intersect(Ray(Point(0, 0, 0), Vector(0, 0, 1)), d, P), 1);
  EXPECT_EQ(d, 5);
  // The direction has length 2, yet d is 5 and not 2.5: distances are measured along the
  // normalised direction.
  EXPECT_EQ(pl.Intersect(Ray(Point(2, 3, 10), Vector(0, 0, -2)), d, P), 1);
  EXPECT_EQ(d, 5);
  EXPECT_EQ(Vector(P), Vector(2, 3, 5));
  EXPECT_EQ(pl.Normal(P), Vector(0, 0, 1));
}

TEST(Plane, DegeneratePlaneIsNeverHit) {
  // Three ways to get a normal of length zero. The points of the second lie on one line, so the
  // cross product of their differences vanishes.
  const Plane planes[] = {Plane(0, 0, 0, 1), Plane(Point(0, 0, 0), Point(1, 1, 1), Point(2, 2, 2)),
                          Plane(Point(1, 2, 3), Vector(0, 0, 0))};
  for (const Plane& pl : planes) {
    double d = 0;
    Point P;
    for (const Vector& dir : {Vector(0, 0, 1), Vector(1, 0, 0), Vector(0, -1, 0)})
      EXPECT_EQ(pl.Intersect(Ray(Point(5, 5, -5), dir), d, P), 0);
  }
}

}  // namespace
