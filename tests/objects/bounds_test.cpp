// An object's box must hold every point where a ray can hit it, or the scene would skip a
// real hit. Random rays, many of them aimed at the surface, are tried on ordinary and on
// degenerate shapes.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "math/box.h"
#include "objects/circle.h"
#include "objects/cone.h"
#include "objects/cylinder.h"
#include "objects/paraboloid.h"
#include "objects/plane.h"
#include "objects/rectangle.h"
#include "objects/ring.h"
#include "objects/sphere.h"

namespace {

// The faces belong to the box and there is no tolerance; a NaN coordinate fails, as its
// comparisons are false.
bool Inside(const Box& B, const Point& P) {
  return B.Lo.X <= P.X && P.X <= B.Hi.X && B.Lo.Y <= P.Y && P.Y <= B.Hi.Y && B.Lo.Z <= P.Z &&
         P.Z <= B.Hi.Z;
}

struct Shape {
  const char* Name;
  // Points to one of the constants below, which live as long as the program, so copies of a Shape
  // own nothing.
  const Object* Obj;
  Point Centre;  // where the aimed rays go, give or take the spread
  double Spread;
  bool EverHit;  // false for shapes that no ray can hit
};

const Sphere ball(Point(5, -3, 2), 10);
// The axis of these solids is Y. In the cones given by four numbers, the first and third are
// heights and the second and fourth the radii there.
const Cylinder stem(5, 20, 100);
const Cone wall(150, 60, 0, 40);
const Cone foot(0, 40, 200.0 / 12, 5);
const Cone hourglass(0.25, -10, 10);
const Cone flatK(0, -10, 10);       // the axis only
const Cone negativeK(-0.5, 5, 10);  // no real surface
const Cone straight(10, 5, 20, 5);  // equal radii: the apex at infinity
const Paraboloid bowl(100, 5, 200, 70);
const Paraboloid downward(-2, -50, 0);
const Circle level(Point(0, 100, 0), Vector(0, 1, 0), 45);
const Circle tilted(Point(10, 20, 30), Vector(1, 2, -1), 25);
const Circle offPlane(Plane(0, 1, 1, -5), Point(3, 3, 3), 10);  // centre off its plane
const Ring rim(Point(0, 200, 0), Vector(0, 1, 0), 70, 65);
const Ring slanted(Point(-5, 0, 7), Vector(0.3, 1, 0.2), 20, 8);
// One side of a tapering many-sided wall: the lower corners lie at radius 40, the upper ones at
// radius 60 and height 150, both pairs 0.6 radians apart.
const Rectangle facet(Point(40, 0, 0), Point(40 * std::cos(0.6), 0, 40 * std::sin(0.6)),
                      Point(60, 150, 0), Point(60 * std::cos(0.6), 150, 60 * std::sin(0.6)));
// These corners do not lie in one plane: the fourth is about 6 units off the plane through the
// other three.
const Rectangle leaning(Point(-10, -5, 3), Point(12, -5, -4), Point(-30, 40, 20), Point(25, 40, 9));

class Bounds : public testing::TestWithParam<Shape> {};

// Fires 40000 rays, a quarter of them in any direction, a quarter along an axis and half aimed at
// the shape. The box may let a ray through that then misses the shape, but it must not turn away
// one that hits, and the point of the hit must lie inside it.
TEST_P(Bounds, EveryHitLiesInTheBox) {
  const Shape& s = GetParam();
  const Box B = s.Obj->Bounds();
  // A fixed seed, so the ray number in a failure message leads to the same ray again.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> far(-400, 400), near(-1, 1);
  int hits = 0, passed = 0;
  for (int i = 0; i < 40000; ++i) {
    Point O(far(gen), far(gen), far(gen));
    Vector D;
    switch (i % 4) {
      case 0:  // anywhere
        D = Vector(near(gen), near(gen), near(gen));
        break;
      case 1:  // along an axis: reciprocals with infinities
        // Here i % 4 is 1, so i % 12 is 1, 5 or 9 and picks +X, -Y or +Z in turn. The other two
        // components are zero.
        D = Vector(i % 12 == 1 ? 1 : 0, i % 12 == 5 ? -1 : 0, i % 12 == 9 ? 1 : 0);
        O = Point(s.Centre.X + s.Spread * near(gen), s.Centre.Y + s.Spread * near(gen),
                  s.Centre.Z + s.Spread * near(gen));
        // Only the coordinate along the ray is spread widely. The other two stay near the shape,
        // since a ray parallel to an axis never changes them and would otherwise seldom hit.
        if (i % 12 == 1) O.X = far(gen);
        if (i % 12 == 5) O.Y = far(gen);
        if (i % 12 == 9) O.Z = far(gen);
        break;
      default:  // towards the shape, from outside and from inside
        const Point T(s.Centre.X + s.Spread * near(gen), s.Centre.Y + s.Spread * near(gen),
                      s.Centre.Z + s.Spread * near(gen));
        // Half of the aimed rays start within half the spread of the centre, which puts many
        // origins inside the shape or its box.
        if (i % 4 == 3)
          O = Point(s.Centre.X + s.Spread * near(gen) / 2, s.Centre.Y + s.Spread * near(gen) / 2,
                    s.Centre.Z + s.Spread * near(gen) / 2);
        // The displacement from O to T, so the ray passes through the target point.
        D = Vector(O, T);
    }
    const Ray R(O, D);
    double t = 0;
    Point P;
    // The ray's own normalized direction is used, the same that Intersect gets, not the raw D.
    const bool missed = Misses(B, R.P, Reciprocal(R.Dir));
    if (!missed) ++passed;
    // A ray that misses the shape proves nothing about the box, whichever way the box decided. P
    // is looked at only after a hit.
    if (!s.Obj->Intersect(R, t, P)) continue;
    ++hits;
    EXPECT_FALSE(missed) << s.Name << " ray " << i << " from " << O << " along " << R.Dir;
    EXPECT_TRUE(Inside(B, P)) << s.Name << " hit " << P;
  }
  if (s.EverHit) {
    // Without enough hits the checks in the loop would pass without having tested anything.
    EXPECT_GT(hits, 100) << s.Name;
    // The box is of use: it turns away a part of the rays.
    EXPECT_LT(passed, 40000) << s.Name;
  }
}

// The spread is about the size of the shape or a little more, as 12 for the ball of radius 10, so
// that aimed rays also pass close by its edge.
INSTANTIATE_TEST_SUITE_P(Shapes, Bounds,
                         testing::Values(Shape{"Ball", &ball, {5, -3, 2}, 12, true},
                                         Shape{"Stem", &stem, {0, 60, 0}, 45, true},
                                         Shape{"Wall", &wall, {0, 75, 0}, 75, true},
                                         Shape{"Foot", &foot, {0, 8, 0}, 40, true},
                                         Shape{"Hourglass", &hourglass, {0, 0, 0}, 10, true},
                                         Shape{"FlatK", &flatK, {0, 0, 0}, 10, false},
                                         Shape{"NegativeK", &negativeK, {0, 7, 0}, 10, false},
                                         Shape{"Straight", &straight, {0, 12, 0}, 10, false},
                                         Shape{"Bowl", &bowl, {0, 150, 0}, 70, true},
                                         Shape{"Downward", &downward, {0, -25, 0}, 25, true},
                                         Shape{"Level", &level, {0, 100, 0}, 45, true},
                                         Shape{"Tilted", &tilted, {10, 20, 30}, 25, true},
                                         Shape{"OffPlane", &offPlane, {3, 3, 3}, 12, true},
                                         Shape{"Rim", &rim, {0, 200, 0}, 70, true},
                                         Shape{"Slanted", &slanted, {-5, 0, 7}, 20, true},
                                         Shape{"Facet", &facet, {45, 75, 15}, 60, true},
                                         Shape{"Leaning", &leaning, {0, 17, 7}, 30, true}),
                         [](const testing::TestParamInfo<Shape>& i) {
                           return std::string(i.param.Name);
                         });

// A plane has no finite box, so its bounds must let every ray through, even from an origin at
// 1e300 or with a zero direction, whose reciprocals are not finite.
TEST(Box, AnUnboundedObjectIsNeverPassedBy) {
  const Plane floor(0, 1, 0, 0);
  const Box B = floor.Bounds();
  EXPECT_FALSE(Misses(B, Point(1e300, -1e300, 3), Reciprocal(Vector(0, 0, 1))));
  EXPECT_FALSE(Misses(B, Point(0, 0, 0), Reciprocal(Vector(0, 0, 0))));
}

TEST(Box, BoundsThatAreNotNumbersLeaveTheirAxisOpen) {
  const Box B(Point(NAN, 0, 0), Point(1, NAN, 1));
  EXPECT_EQ(B.Lo.X, -HUGE_VAL);
  EXPECT_EQ(B.Hi.Y, HUGE_VAL);
  // The origin lies far out on just the two sides given as NaN, below in X and above in Y, and the
  // ray never moves along these axes. It passes only if both sides are really open.
  EXPECT_FALSE(Misses(B, Point(-1e6, 1e6, 0.5), Reciprocal(Vector(0, 0, 1))));
}

struct SlabCase {
  const char* Name;
  Point O;
  Vector D;
  bool Missed;
};

class Slabs : public testing::TestWithParam<SlabCase> {};

// Each axis gives an interval of distances between its two faces. The ray meets the box if the
// three intervals overlap at some distance that is not behind the origin.
TEST_P(Slabs, HalfLineAgainstTheUnitBox) {
  const Box B(Point(0, 0, 0), Point(1, 1, 1));
  const SlabCase& c = GetParam();
  EXPECT_EQ(Misses(B, c.O, Reciprocal(c.D)), c.Missed) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Box, Slabs,
    testing::Values(SlabCase{"Through", {-5, 0.5, 0.5}, {1, 0, 0}, false},
                    SlabCase{"AwayFrom", {-5, 0.5, 0.5}, {-1, 0, 0}, true},
                    SlabCase{"FromInside", {0.5, 0.5, 0.5}, {0, -1, 0}, false},
                    SlabCase{"Beside", {-5, 2, 0.5}, {1, 0, 0}, true},
                    SlabCase{"InTheMargin", {-5, 1.0005, 0.5}, {1, 0, 0}, false},
                    SlabCase{"PastACorner", {-1, -1, 0.5}, {1, -1, 0}, true},
                    SlabCase{"IntoACorner", {-1, -1, 0.5}, {1, 1.01, 0}, false},
                    SlabCase{"NegativeZero", {0.5, 0.5, 3}, {-0.0, -0.0, -1}, false}),
    [](const testing::TestParamInfo<SlabCase>& i) { return std::string(i.param.Name); });

}  // namespace
