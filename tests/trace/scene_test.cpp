#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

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

// Scenes of one object to several groups of boxes: discs across the ray, each one in turn the
// nearest, or all of them equally near, when the one added last wins.
TEST(Scene, NearestHitOfManyObjects) {
  for (int n : {1, 2, Scene::Listed, Scene::Listed + 1, 2 * Scene::Listed + 1, 100}) {
    for (int nearest = -1; nearest < n; ++nearest) {  // -1: all equally near
      std::vector<std::unique_ptr<Circle>> discs;
      Scene S;
      for (int i = 0; i < n; ++i) {
        const double z = nearest < 0 || i == nearest ? 10 : 20 + i;
        discs.push_back(std::make_unique<Circle>(Point(0, 0, z), Vector(0, 0, 1), 5));
        S << discs.back().get();
      }
      double d;
      Point P;
      const Object* want = nearest < 0 ? discs.back().get() : discs[nearest].get();
      ASSERT_EQ(S.Intersect(Ray(Point(1, 1, 0), Vector(0, 0, 1)), d, P), want)
          << n << " objects, the nearest added as number " << nearest;
      EXPECT_EQ(d, 10);
      EXPECT_EQ(Vector(P), Vector(1, 1, 10));
    }
  }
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

// Whether P lies in the box, widened by a little for the rounding of P.
bool Inside(const Box& B, const Point& P) {
  const double lo[] = {B.Lo.X, B.Lo.Y, B.Lo.Z}, hi[] = {B.Hi.X, B.Hi.Y, B.Hi.Z};
  const double p[] = {P.X, P.Y, P.Z};
  for (int a = 0; a < 3; ++a)
    if (!(lo[a] - 1e-9 <= p[a] && p[a] <= hi[a] + 1e-9)) return false;
  return true;
}

// Boxes of every kind of extent (flat, unbounded on an axis, far away, around the origin) and
// rays from inside, from outside, along an axis, from a corner: a bit of the two-box test is
// set exactly when the one-box test meets the box, the ray enters a box it meets at the entry
// given (at 0 from inside), and where the processor has AVX2 the four-box test gives the same
// bits and entries.
TEST(Scene, BoxesSideBySideMeetWhatOneAtATimeMeets) {
#if defined(__x86_64__)
  const bool wide = __builtin_cpu_supports("avx2");
#endif
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-50, 50);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  for (int round = 0; round < 200; ++round) {
    Scene::Boxes N;
    N.Count = 1 + pick(Scene::Listed);
    Box boxes[Scene::Listed];
    for (int k = 0; k < N.Count; ++k) {
      Point lo(coordinate(random), coordinate(random), coordinate(random));
      Point hi = lo;
      for (double* c : {&hi.X, &hi.Y, &hi.Z}) *c += pick(3) == 0 ? 0 : 20 * (pick(4) + 1);
      Box& B = boxes[k] = pick(8) == 0 ? Box() : Box(lo, hi);
      const double lows[] = {B.Lo.X, B.Lo.Y, B.Lo.Z}, highs[] = {B.Hi.X, B.Hi.Y, B.Hi.Z};
      for (int a = 0; a < 3; ++a) N.Lo[a][k] = lows[a], N.Hi[a][k] = highs[a];
    }
    for (int ray = 0; ray < 50; ++ray) {
      Point o(coordinate(random), coordinate(random), coordinate(random));
      const bool onCorner = pick(4) == 0;
      if (onCorner) o = boxes[pick(N.Count)].Lo;
      Vector d(coordinate(random), coordinate(random), coordinate(random));
      const bool alongAxes = pick(3) == 0;
      if (alongAxes) (pick(2) ? d.X : d.Z) = 0;
      const Vector dir = Normalize(d), inv = Reciprocal(dir);
      double entry[Scene::Listed];
      const uint32_t two = Scene::MetBoxes(N, o, inv, entry);
#if defined(__x86_64__)
      if (wide) {
        double wideEntry[Scene::Listed];
        ASSERT_EQ(Scene::MetBoxesWide(N, o, inv, wideEntry), two)
            << "round " << round << " ray " << ray;
        for (int k = 0; k < N.Count; ++k) {
          if (two >> k & 1) {
            ASSERT_EQ(std::memcmp(&wideEntry[k], &entry[k], sizeof(double)), 0) << "box " << k;
          }
        }
      }
#endif
      // From a face along it, 0 * infinity is not a number, and either outcome is right.
      if (onCorner && alongAxes) continue;
      for (int k = 0; k < N.Count; ++k) {
        ASSERT_EQ((two >> k & 1) != 0, !Misses(boxes[k], o, inv)) << "box " << k;
        if (!(two >> k & 1) || std::isinf(entry[k])) continue;
        ASSERT_GE(entry[k], 0);
        EXPECT_TRUE(Inside(boxes[k], o + entry[k] * dir)) << "round " << round << " box " << k;
        if (entry[k] > 0) {
          EXPECT_FALSE(Inside(boxes[k], o + (entry[k] - 1e-6) * dir)) << "box " << k;
        }
      }
    }
  }
}
