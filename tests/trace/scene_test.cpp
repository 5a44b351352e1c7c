#include <gtest/gtest.h>

#include "objects/circle.h"
#include "objects/plane.h"
#include "support/near.h"
#include "support/print_math.h"
#include "trace/scene.h"

namespace {

void ExpectVector(const Vector& v, double x, double y, double z) {
  EXPECT_TRUE(Near(v, Vector(x, y, z), 1e-15));
}

TEST(Camera, DefaultLooksAlongZWithYUp) {
  Camera c;
  EXPECT_EQ(Vector(c.P), Vector(0, 0, 0));
  EXPECT_EQ(c.I, Vector(1, 0, 0));
  EXPECT_EQ(c.J, Vector(0, -1, 0));
  EXPECT_EQ(c.K, Vector(0, 0, 1));
}

TEST(Camera, FromDirectionAndUp) {
  Camera c(Point(0, 0, 0), Vector(0, 0, 5), Vector(0, 3, 0));
  EXPECT_EQ(c.I, Vector(1, 0, 0));
  EXPECT_EQ(c.J, Vector(0, -1, 0));
  EXPECT_EQ(c.K, Vector(0, 0, 1));
  // Looking down at 45 degrees from the side of negative z: only the part of Up across the
  // view matters, and J points down the screen.
  Camera down(Point(0, 10, -10), Vector(0, -1, 1), Vector(0, 1, 0));
  const double h = std::sqrt(0.5);
  ExpectVector(down.K, 0, -h, h);
  ExpectVector(down.I, 1, 0, 0);
  ExpectVector(down.J, 0, -h, -h);
}

TEST(Camera, UpAlongTheViewLeavesNoFrame) {
  Camera c(Point(1, 2, 3), Vector(0, 2, 0), Vector(0, 1, 0));
  EXPECT_EQ(c.I, Vector(0, 0, 0));
  EXPECT_EQ(c.J, Vector(0, 0, 0));
  EXPECT_EQ(c.K, Vector(0, 1, 0));
}

TEST(Camera, GivenFrameStoresJPointingDown) {
  Camera c(Point(0, 0, 0), Vector(2, 0, 0), Vector(0, 3, 0), Vector(0, 0, 4));
  EXPECT_EQ(c.I, Vector(1, 0, 0));
  EXPECT_EQ(c.J, Vector(0, -1, 0));
  EXPECT_EQ(c.K, Vector(0, 0, 1));
}

TEST(Light, PointLight) {
  Light dark;
  EXPECT_EQ(dark.I, Color());
  PointLight l(Point(100, 150, -100), Color(1, 1, 1));
  EXPECT_EQ(Vector(l.C), Vector(100, 150, -100));
  EXPECT_EQ(l.I, Color(1, 1, 1));
}

TEST(Scene, NewestLightAndObjectHeadTheirLists) {
  PointLight A(Point(1, 0, 0), Color(1, 0, 0)), B(Point(2, 0, 0), Color(0, 1, 0));
  Circle first(Point(0, 0, 0), Vector(0, 1, 0), 1), second(Point(0, 1, 0), Vector(0, 1, 0), 1);
  Scene S;
  EXPECT_EQ(S.Lights, nullptr);
  EXPECT_EQ(S.Objects, nullptr);
  S << Camera(Point(0, 5, 0), Vector(0, 0, 1), Vector(0, 1, 0)) << &A << &B << &first << &second;
  EXPECT_EQ(S.Cam.P.Y, 5);
  EXPECT_EQ(S.Lights, &B);
  EXPECT_EQ(B.Next, &A);
  EXPECT_EQ(A.Next, nullptr);
  EXPECT_EQ(S.Objects, &second);
  EXPECT_EQ(second.Next, &first);
  EXPECT_EQ(first.Next, nullptr);
}

TEST(Scene, EmptySceneMissesAndLeavesThePointAlone) {
  Scene S;
  double d = 0;
  Point P(1, 2, 3);
  EXPECT_EQ(S.Intersect(Ray(Point(0, 0, 0), Vector(0, 0, 1)), d, P), nullptr);
  EXPECT_EQ(d, NoHit);
  EXPECT_EQ(Vector(P), Vector(1, 2, 3));
}

TEST(Scene, NearestHitWinsWhateverTheListOrder) {
  Plane near(0, 0, 1, -5), far(0, 0, 1, -9);
  for (bool nearFirst : {true, false}) {
    Scene S;
    if (nearFirst)
      S << &far << &near;
    else
      S << &near << &far;
    double d;
    Point P;
    EXPECT_EQ(S.Intersect(Ray(Point(0, 0, 0), Vector(0, 0, 1)), d, P), &near);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(P.Z, 5);
  }
}

TEST(Scene, OfTwoEquallyNearHitsTheLastAddedWins) {
  Plane a(0, 0, 1, -5), b(0, 0, 2, -10);
  Scene S;
  S << &a << &b;
  double d;
  Point P;
  EXPECT_EQ(S.Intersect(Ray(Point(0, 0, 0), Vector(0, 0, 1)), d, P), &b);
}

TEST(Scene, RejectedCandidateDoesNotDisturbTheAcceptedPoint) {
  Circle hit(Point(0, 0, 10), Vector(0, 0, -1), 40);
  Circle small(Point(0, 0, 5), Vector(0, 0, -1), 1);  // its plane is met first, off the disc
  for (bool smallFirst : {true, false}) {
    Scene S;
    if (smallFirst)
      S << &hit << &small;
    else
      S << &small << &hit;
    double d;
    Point P;
    EXPECT_EQ(S.Intersect(Ray(Point(20, 0, 0), Vector(0, 0, 1)), d, P), &hit);
    EXPECT_EQ(d, 10);
    EXPECT_EQ(Vector(P), Vector(20, 0, 10));
  }
}

}  // namespace
