/*
 * Intersects rays with a sphere, a cylinder, a cone and a paraboloid and checks the parameter,
 * point and normal of the root that is accepted. One table drives these cases over shared constant
 * solids, and separate tests cover the constructors and the outputs after a miss. The solids other
 * than the sphere stand around the y axis and are cut to an open band of heights, so a root on
 * either limit is rejected.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "objects/cone.h"
#include "objects/cylinder.h"
#include "objects/paraboloid.h"
#include "objects/sphere.h"
#include "support/print_math.h"

namespace {

const Sphere ball(Point(0, 0, 0), 10);
const Cylinder stem(5, 20, 100);
// Radius 60 at height 150 and 40 at height 0, so the radius at height 75 is 50.
const Cone wall(150, 60, 0, 40);
// Radius 0 at height 100 and 50 at height 200. The squared radius grows evenly with height, so at
// 164 it is 1600 and the radius 40.
const Paraboloid bowl(100, 0, 200, 50);
const Cone hourglass(0.25, -10, 10);  // both nappes inside the band

struct HitCase {
  const char* Name;
  const Object* Obj;
  Point O;
  Vector D;
  signed char Hit;
  double T;  // expected parameter on a hit
  Point P;   // expected hit point
  Vector N;  // expected normal at the hit
};

class Hit : public testing::TestWithParam<HitCase> {};

TEST_P(Hit, FirstAcceptedRoot) {
  const HitCase& c = GetParam();
  // No accepted hit has a negative parameter, so -1 shows whether t was written.
  double t = -1;
  Point P;
  ASSERT_EQ(c.Obj->Intersect(Ray(c.O, c.D), t, P), c.Hit);
  if (!c.Hit) {
    EXPECT_EQ(t, -1);  // the parameter is written only on a hit
    return;
  }
  EXPECT_NEAR(t, c.T, 1e-9);
  EXPECT_NEAR(P.X, c.P.X, 1e-9);
  EXPECT_NEAR(P.Y, c.P.Y, 1e-9);
  EXPECT_NEAR(P.Z, c.P.Z, 1e-9);
  // The normal is taken at the computed point, as a caller would do. In the cylinder, cone and
  // paraboloid rows it is expected to be horizontal, pointing straight away from the axis.
  Vector n = c.Obj->Normal(P);
  EXPECT_NEAR(n.X, c.N.X, 1e-12);
  EXPECT_EQ(n.Y, c.N.Y);
  EXPECT_NEAR(n.Z, c.N.Z, 1e-12);
}

// The length of the direction (1, 2, 0). The ray from (-10, 5, 0) enters the tube at height 15,
// below the band, and reaches the far wall after 15 steps in x, at height 35 and distance 15 *
// sqrt(5).
const double Root5 = std::sqrt(5.0);

// ConeSteep: radius 45 occurs at heights 37.5 and -637.5, and only the first is in the band, at
// 200 - 37.5 = 162.5. ConeBothNappes: radius 1 occurs at heights 2 and -2, so both 18 and 22 are
// valid and 22 is expected. ParaboloidVertical: 20 * 20 / 25 = 16 above the vertex gives height
// 116 and distance 184.
INSTANTIATE_TEST_SUITE_P(
    Quadric, Hit,
    testing::Values(
        HitCase{"SphereFromOutside", &ball, {-20, 0, 0}, {1, 0, 0}, 1, 10, {-10, 0, 0}, {-1, 0, 0}},
        HitCase{"SphereFromInsideExits", &ball, {0, 0, 0}, {1, 0, 0}, 1, 10, {10, 0, 0}, {1, 0, 0}},
        HitCase{"SphereTangentAhead", &ball, {-20, 10, 0}, {1, 0, 0}, 1, 20, {0, 10, 0}, {0, 1, 0}},
        HitCase{"SphereTangentBehind", &ball, {20, 10, 0}, {1, 0, 0}, 0, 0, {}, {}},
        HitCase{"SphereBehind", &ball, {20, 0, 0}, {1, 0, 0}, 0, 0, {}, {}},
        HitCase{"SphereMissed", &ball, {-20, 10.001, 0}, {1, 0, 0}, 0, 0, {}, {}},
        HitCase{"CylinderOutside", &stem, {-10, 50, 0}, {1, 0, 0}, 1, 5, {-5, 50, 0}, {-1, 0, 0}},
        HitCase{"CylinderInside", &stem, {0, 50, 0}, {1, 0, 0}, 1, 5, {5, 50, 0}, {1, 0, 0}},
        HitCase{"CylinderAtH1", &stem, {-10, 20, 0}, {1, 0, 0}, 0, 0, {}, {}},
        HitCase{"CylinderAtH2", &stem, {-10, 100, 0}, {1, 0, 0}, 0, 0, {}, {}},
        HitCase{"CylinderVerticalInWall", &stem, {5, 0, 0}, {0, 1, 0}, 0, 0, {}, {}},
        // In below the band, out through the far wall inside it.
        HitCase{
            "CylinderFarWall", &stem, {-10, 5, 0}, {1, 2, 0}, 1, 15 * Root5, {5, 35, 0}, {1, 0, 0}},
        HitCase{"ConeWall", &wall, {-100, 75, 0}, {1, 0, 0}, 1, 50, {-50, 75, 0}, {-1, 0, 0}},
        // Steeper than the wall: the first root is the farther one, on the lower nappe.
        HitCase{"ConeSteep", &wall, {45, 200, 0}, {0, -1, 0}, 1, 162.5, {45, 37.5, 0}, {1, 0, 0}},
        // With both nappes in the band the farther root, tried first, is the one reported.
        HitCase{"ConeBothNappes", &hourglass, {1, 20, 0}, {0, -1, 0}, 1, 22, {1, -2, 0}, {1, 0, 0}},
        HitCase{"ConeAtRim", &wall, {-100, 150, 0}, {1, 0, 0}, 0, 0, {}, {}},
        HitCase{
            "ParaboloidWall", &bowl, {-100, 164, 0}, {1, 0, 0}, 1, 60, {-40, 164, 0}, {-1, 0, 0}},
        HitCase{
            "ParaboloidFromInside", &bowl, {0, 164, 0}, {1, 0, 0}, 1, 40, {40, 164, 0}, {1, 0, 0}},
        HitCase{"ParaboloidVertexIsH1", &bowl, {0, 300, 0}, {0, -1, 0}, 0, 0, {}, {}},
        HitCase{
            "ParaboloidVertical", &bowl, {20, 300, 0}, {0, -1, 0}, 1, 184, {20, 116, 0}, {1, 0, 0}},
        HitCase{"ParaboloidAtRim", &bowl, {-100, 200, 0}, {1, 0, 0}, 0, 0, {}, {}}),
    [](const testing::TestParamInfo<HitCase>& i) { return std::string(i.param.Name); });

TEST(Quadric, RejectedRootLeavesItsPoint) {
  double t = -1;
  Point P;
  // Meets the tube at height 150, above the band: both roots rejected.
  EXPECT_EQ(stem.Intersect(Ray(Point(-10, 150, 0), Vector(1, 0, 0)), t, P), 0);
  EXPECT_EQ(t, -1);
  // The wall is crossed at x = -5 and then at x = 5, so P keeps the point of the root tried last.
  // Callers must not read P as a hit when the result is 0.
  EXPECT_DOUBLE_EQ(P.X, 5);
  EXPECT_EQ(P.Y, 150);
}

TEST(Sphere, Members) {
  EXPECT_EQ(ball.R, 10);
  EXPECT_EQ(ball.RR, 100);
  EXPECT_EQ(ball.Normal(Point(0, 0, -10)), Vector(0, 0, -1));
}

TEST(Cylinder, HeightsComeInOrder) {
  Cylinder c(5, 100, 20);
  EXPECT_EQ(c.H1, 20);
  EXPECT_EQ(c.H2, 100);
  EXPECT_EQ(c.R, 5);
  EXPECT_EQ(c.RR, 25);
}

TEST(Cone, EitherOrderOfHeightsBuildsTheSameCone) {
  for (const Cone& c : {Cone(150, 60, 0, 40), Cone(0, 40, 150, 60)}) {
    EXPECT_EQ(c.H1, 0);
    EXPECT_EQ(c.H2, 150);
    // The radius falls by 20 over 150 units of height, so it reaches zero 450 below the upper rim:
    // 150 - 450 = -300.
    EXPECT_EQ(c.Y0, -300);
    EXPECT_DOUBLE_EQ(c.K, sqr(60.0 / 450));
  }
}

TEST(Cone, SlopeGivenDirectly) {
  Cone c(0.25, 10, -10);
  EXPECT_EQ(c.Y0, 0);
  EXPECT_EQ(c.H1, 10);  // not reordered: no height lies between
  EXPECT_EQ(c.H2, -10);
  EXPECT_EQ(c.K, 0.25);
  double t;
  Point P;
  EXPECT_EQ(c.Intersect(Ray(Point(-10, 4, 0), Vector(1, 0, 0)), t, P), 0);
  // The same slope with the lower height first is hit by the same ray. At height 4 the radius is
  // sqrt(0.25) * 4 = 2, hence x = -2.
  Cone up(0.25, 1, 10);
  EXPECT_EQ(up.Intersect(Ray(Point(-10, 4, 0), Vector(1, 0, 0)), t, P), 1);
  EXPECT_DOUBLE_EQ(P.X, -2);
}

TEST(Paraboloid, Constructors) {
  for (const Paraboloid& p : {Paraboloid(100, 0, 200, 50), Paraboloid(200, 50, 100, 0)}) {
    EXPECT_EQ(p.H1, 100);
    EXPECT_EQ(p.H2, 200);
    EXPECT_EQ(p.Y0, 100);
    // K is the squared radius per unit of height above the vertex: 50 * 50 / (200 - 100) = 25.
    EXPECT_EQ(p.K, 25);
  }
  Paraboloid direct(4, 0, 50);
  EXPECT_EQ(direct.Y0, 0);
  EXPECT_EQ(direct.K, 4);
  double t;
  Point P;
  EXPECT_EQ(direct.Intersect(Ray(Point(-10, 9, 0), Vector(1, 0, 0)), t, P), 1);
  // With K = 4 and the vertex at 0, the squared radius at height 9 is 36, so the near wall is at x
  // = -6.
  EXPECT_DOUBLE_EQ(P.X, -6);
}

}  // namespace
