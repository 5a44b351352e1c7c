/*
 * Shoots rays at the flat primitives and checks the hit flag, distance and point that Intersect
 * hands back. Outline cases run from a table over shared constant objects, while the facet tests
 * build their rays in a fixture that knows the facet's geometry. Two kinds of miss are told apart:
 * a ray nearly parallel to the plane leaves the outputs untouched, but one that meets the plane
 * outside the outline still writes them.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "objects/circle.h"
#include "objects/rectangle.h"
#include "objects/ring.h"
#include "support/print_math.h"

namespace {

// A ray straight down onto the plane y = 0 at (x, 0, z).
Ray Down(double x, double z) { return Ray(Point(x, 10, z), Vector(0, -1, 0)); }

// The test table stores the addresses of these objects, so they need static lifetime to outlast
// the parameterised tests.
const Circle disc(Point(0, 0, 0), Vector(0, 1, 0), 40);
const Ring ring(Point(0, 0, 0), Vector(0, 1, 0), 3, 5);
const Ring swapped(Point(0, 0, 0), Vector(0, 1, 0), 5, 3);
const Ring open(Point(0, 0, 0), Vector(0, 1, 0), 0, 5);

struct OutlineCase {
  const char* Name;
  const Object* Obj;
  double X, Z;
  signed char Hit;
};

class Outline : public testing::TestWithParam<OutlineCase> {};

// The plane's hit is written whether or not it lies inside the outline.
TEST_P(Outline, KeepsOnlyTheInsideAndAlwaysWritesTheHit) {
  const OutlineCase& c = GetParam();
  double d = 0;
  Point P;
  EXPECT_EQ(c.Obj->Intersect(Down(c.X, c.Z), d, P), c.Hit);
  EXPECT_EQ(d, 10);
  EXPECT_EQ(Vector(P), Vector(c.X, 0, c.Z));
}

// A boundary counts as outside: distance 39.999 hits the disc and exactly 40 misses, and the ring
// from 3 to 5 misses at both 3 and 5. With an inner radius of 0 the hole shrinks to a single
// point, so distance 0 misses and 0.001 hits.
INSTANTIATE_TEST_SUITE_P(Flat, Outline,
                         testing::Values(OutlineCase{"DiscInside", &disc, 39.999, 0, 1},
                                         OutlineCase{"DiscAtTheRadius", &disc, 40, 0, 0},
                                         OutlineCase{"DiscOutside", &disc, 0, -41, 0},
                                         OutlineCase{"RingBetween", &ring, 0, 4, 1},
                                         OutlineCase{"RingAtInner", &ring, 3, 0, 0},
                                         OutlineCase{"RingAtOuter", &ring, 0, -5, 0},
                                         OutlineCase{"RingInTheHole", &ring, 1, 1, 0},
                                         OutlineCase{"SwappedRingBetween", &swapped, 0, 4, 1},
                                         OutlineCase{"SwappedRingAtInner", &swapped, 3, 0, 0},
                                         OutlineCase{"OpenRingAtTheCentre", &open, 0, 0, 0},
                                         OutlineCase{"OpenRingNearTheCentre", &open, 0.001, 0, 1}),
                         [](const testing::TestParamInfo<OutlineCase>& i) {
                           return std::string(i.param.Name);
                         });

TEST(Ring, RadiiComeInOrder) {
  EXPECT_EQ(swapped.R1, 3);
  EXPECT_EQ(swapped.R2, 5);
  Ring fromPlane(Plane(0, 1, 0, 0), Point(0, 0, 0), 9, 2);
  EXPECT_EQ(fromPlane.R1, 2);
  EXPECT_EQ(fromPlane.R2, 9);
}

TEST(Flat, ParallelRayMissesAndWritesNothing) {
  const Rectangle facet(Point(40, 0, 0), Point(0, 0, 40), Point(60, 150, 0), Point(0, 150, 60));
  const Circle upright(Point(0, 0, 0), Vector(1, 0, 0), 40);
  const Ring uprightRing(Point(0, 0, 0), Vector(1, 0, 0), 1, 40);
  const Plane* planes[] = {&facet, &upright, &uprightRing};
  for (const Plane* pl : planes) {
    // Along the plane, tilted towards its normal by a little less than the tolerance.
    Vector along = Normalize(pl->n && Vector(0, 0, 1));
    // The upright disc's ray starts 10 behind the plane and gains about 0.0099 per unit, so it
    // would cross some 1010 units ahead. Only the parallel tolerance makes it a miss.
    Ray r(Point(0, 20, 0) + pl->n * -10.0, along + pl->n * 0.0099);
    ASSERT_LT(pl->n & r.Dir, 0.01);
    double d = 7;
    Point P(1, 2, 3);
    EXPECT_EQ(pl->Intersect(r, d, P), 0);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(Vector(P), Vector(1, 2, 3));
  }
}

TEST(Circle, ThroughThreePoints) {
  Circle c(Point(1, 0, 0), Point(0, 1, 0), Point(-1, 0, 0));
  // The expected value is zero, where the few units in the last place that EXPECT_DOUBLE_EQ allows
  // are practically nothing, hence an absolute tolerance.
  EXPECT_NEAR(c.P.X, 0, 1e-15);
  EXPECT_NEAR(c.P.Y, 0, 1e-15);
  EXPECT_NEAR(c.P.Z, 0, 1e-15);
  EXPECT_DOUBLE_EQ(c.R, 1);
  EXPECT_EQ(c.Normal(c.P), Vector(0, 0, 1));
  Circle off(Point(4, 3, 7), Point(2, 5, 7), Point(0, 3, 7));
  EXPECT_DOUBLE_EQ(off.P.X, 2);
  EXPECT_DOUBLE_EQ(off.P.Y, 3);
  EXPECT_DOUBLE_EQ(off.P.Z, 7);
  EXPECT_DOUBLE_EQ(off.R, 2);
}

TEST(Circle, FromAPlaneTakesItsNormal) {
  Circle c(Plane(Point(0, 80, 0), Vector(0, 2, 0)), Point(0, 80, 0), 45);
  EXPECT_EQ(c.n, Vector(0, 1, 0));
  // Points on the plane satisfy n & P + p = 0, so a unit normal (0, 1, 0) at height 80 gives -80.
  EXPECT_EQ(c.p, -80);
  EXPECT_EQ(c.R, 45);
  double d;
  Point P;
  EXPECT_EQ(c.Intersect(Ray(Point(10, 100, 10), Vector(0, -1, 0)), d, P), 1);
  EXPECT_EQ(d, 20);
}

TEST(Circle, CallsThroughTheBasesReachTheDisc) {
  Circle c(Point(0, 0, 0), Vector(0, 1, 0), 1);
  Plane& asPlane = c;
  Object& asObject = c;
  double d;
  Point P;
  // The ray meets the plane 5 from the centre of a disc of radius 1. The plain plane test would
  // report a hit, so 0 shows that the disc's own Intersect ran.
  EXPECT_EQ(asPlane.Intersect(Down(5, 0), d, P), 0);
  EXPECT_EQ(asObject.Intersect(Down(5, 0), d, P), 0);
  EXPECT_EQ(asObject.Intersect(Down(0.5, 0), d, P), 1);
  // One Object part, whichever way it is reached.
  asObject.Eigenschaft(Color(1, 0, 0), 0, 2, SurfaceProperty(1, 0, 0, 0, 1));
  EXPECT_EQ(static_cast<Object&>(asPlane).M12, 2);
  EXPECT_EQ(c.I, Color(1, 0, 0));
}

class Facet : public testing::Test {
protected:
  // Its lower edge is 40 * sqrt(2) long and its upper edge 60 * sqrt(2), so the width depends on
  // the height.
  const Rectangle R{Point(40, 0, 0), Point(0, 0, 40), Point(60, 150, 0), Point(0, 150, 60)};
  // A ray along the facet's normal that meets its plane at height y, `across` off the centre
  // line along the edges' direction (1, 0, -1)/sqrt(2).
  Ray At(double y, double across) const {
    double t = y / 150;
    Point centre(20 + 10 * t, y, 20 + 10 * t);
    Point on = centre + Vector(1, 0, -1) * (across / std::sqrt(2.0));
    return Ray(on + R.n * -30.0, R.n);
  }
};

TEST_F(Facet, Members) {
  EXPECT_EQ(R.h1, 0);
  EXPECT_EQ(R.h2, 150);
  // The half-width starts at r0 and grows by kr per unit of height: at 75 it is 20 * sqrt(2) + 5 *
  // sqrt(2) = 25 * sqrt(2).
  EXPECT_DOUBLE_EQ(R.r0, 20 * std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(R.kr, (30 * std::sqrt(2.0) - 20 * std::sqrt(2.0)) / 150);
  EXPECT_EQ(R.x0, 20);
  EXPECT_EQ(R.z0, 20);
  EXPECT_DOUBLE_EQ(R.kx, 10.0 / 150);
  EXPECT_DOUBLE_EQ(R.kz, 10.0 / 150);
}

TEST_F(Facet, HitOnlyWithinTheHalfWidthAtThatHeight) {
  double d;
  Point P;
  const double w = 25 * std::sqrt(2.0);
  EXPECT_EQ(R.Intersect(At(75, 0), d, P), 1);
  EXPECT_NEAR(d, 30, 1e-9);
  EXPECT_EQ(R.Intersect(At(75, w - 1e-6), d, P), 1);
  EXPECT_EQ(R.Intersect(At(75, -(w - 1e-6)), d, P), 1);
  // The probes stay 1e-6 away from the edge because At() goes through square roots, and rounding
  // could put a point exactly on it to either side.
  EXPECT_EQ(R.Intersect(At(75, w + 1e-6), d, P), 0);
  EXPECT_NEAR(d, 30, 1e-9);
}

TEST_F(Facet, EdgeHeightsAreMisses) {
  double d;
  Point P;
  // The heights of the hits are exact here: the ray runs horizontally.
  Ray low(Point(0, 0, 0), Vector(1, 0, 1)), high(Point(0, 150, 0), Vector(1, 0, 1));
  // This ray passes through (20, 0, 20), the middle of the lower edge, so the width cannot be what
  // rejects it.
  EXPECT_EQ(R.Intersect(low, d, P), 0);
  EXPECT_EQ(P.Y, 0);
  EXPECT_EQ(R.Intersect(high, d, P), 0);
  EXPECT_EQ(P.Y, 150);
  EXPECT_EQ(R.Intersect(Ray(Point(0, 0.5, 0), Vector(1, 0, 1)), d, P), 1);
}

TEST(Rectangle, UpsideDownIsNeverHit) {
  // The same corners as in Facet, but with the upper pair first. The ray would pass through the
  // middle of the facet at (25, 75, 25), yet it misses, so callers must give the lower pair first.
  Rectangle r(Point(60, 150, 0), Point(0, 150, 60), Point(40, 0, 0), Point(0, 0, 40));
  double d;
  Point P;
  EXPECT_EQ(r.Intersect(Ray(Point(0, 75, 0), Vector(1, 0, 1)), d, P), 0);
}

}  // namespace
