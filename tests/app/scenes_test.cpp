#include <cmath>
#include <cstring>
#include <random>
#include <utility>

#include "app/application.h"
#include "app/scenes.h"
#include "fixture.h"
#include "objects/circle.h"
#include "objects/cone.h"
#include "objects/cylinder.h"
#include "objects/paraboloid.h"
#include "objects/rectangle.h"
#include "objects/ring.h"
#include "platform/heap.h"
#include "support/print_math.h"
#include "trace/scene.h"

namespace {

class ScenesTest : public AppTest {};

double ConeRadius(const Object* o, double y) {
  const auto* c = dynamic_cast<const Cone*>(o);
  return c ? std::sqrt(c->K) * std::fabs(y - c->Y0) : NAN;
}

double ParaboloidRadius(const Object* o, double y) {
  const auto* p = dynamic_cast<const Paraboloid*>(o);
  return p ? std::sqrt(p->K * (y - p->Y0)) : NAN;
}

// What each object of a vessel is: its kind, its look and the media on its two sides.
enum Kind { ConeK, CircleK, RingK, ParaboloidK, CylinderK };
struct Part {
  Kind What;
  bool Liquid;  // the liquid's look, else the glass's
  signed char M, M12;
};

Kind KindOf(const Object* o) {
  if (dynamic_cast<const Cone*>(o)) return ConeK;
  if (dynamic_cast<const Circle*>(o)) return CircleK;
  if (dynamic_cast<const Ring*>(o)) return RingK;
  if (dynamic_cast<const Paraboloid*>(o)) return ParaboloidK;
  return CylinderK;
}

void ExpectParts(const Vessel& v, const std::vector<Part>& parts) {
  ASSERT_EQ(v.Objects.size(), parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    const Object* o = v.Objects[i];
    EXPECT_EQ(KindOf(o), parts[i].What) << "object " << i + 1;
    EXPECT_EQ(o->I, parts[i].Liquid ? Color_Water : Color_Glass) << "object " << i + 1;
    EXPECT_EQ(o->SP.Kt, parts[i].Liquid ? Surf_Water.Kt : Surf_Glass.Kt) << "object " << i + 1;
    EXPECT_EQ(o->M, parts[i].M) << "object " << i + 1;
    EXPECT_EQ(o->M12, parts[i].M12) << "object " << i + 1;
  }
}

TEST_F(ScenesTest, TumblerWithTheStartValues) {
  const Vessel v = Tumbler();
  ExpectParts(v, {{ConeK, false, 0, 2},
                  {ConeK, true, 2, 3},
                  {ConeK, false, 0, 2},
                  {CircleK, false, 0, 2},
                  {CircleK, true, 2, 3},
                  {CircleK, true, 0, 1},
                  {RingK, false, 0, 2}});
  EXPECT_TRUE(v.Facets.empty());
  const auto* surface = dynamic_cast<const Circle*>(v.Objects[5]);
  ASSERT_NE(surface, nullptr);
  EXPECT_NEAR(surface->R, 45.6667, 1e-4);
  EXPECT_EQ(surface->P.Y, 80);
  EXPECT_NEAR(ConeRadius(v.Objects[0], 150), 60, 1e-9);
  EXPECT_NEAR(ConeRadius(v.Objects[1], 10), 36.3333, 1e-4);
  EXPECT_NEAR(ConeRadius(v.Objects[2], 150), 55, 1e-9);
  // The glass starts blue with Kd 0.2, the liquid green with Kd 0 and Kt 1.
  EXPECT_EQ(v.Objects[0]->I, Color(0, 0, 0.3));
  EXPECT_EQ(v.Objects[0]->SP.Kd, 0.2);
  EXPECT_EQ(v.Objects[1]->I, Color(0, 1, 0));
  EXPECT_EQ(v.Objects[1]->SP.Kd, 0);
  EXPECT_EQ(v.h, 150);
  EXPECT_EQ(v.d, 150);
}

TEST_F(ScenesTest, TumblerCameraEye) {
  Application A{WithoutDesktop()};
  const Camera c = A.UserCamera(150, 150);
  EXPECT_NEAR(c.P.X, 0, 1e-12);
  EXPECT_NEAR(c.P.Y, 104.417, 1e-3);
  EXPECT_NEAR(c.P.Z, -147.087, 1e-3);
  // Looking at the middle of the axis, rows running down the screen.
  EXPECT_NEAR(c.K.Y, -std::sin(A.Alfa), 1e-12);
  EXPECT_NEAR(c.K.Z, std::cos(A.Alfa), 1e-12);
  EXPECT_NEAR(c.I.X, 1, 1e-12);
  EXPECT_LT(c.J.Y, 0);
}

TEST_F(ScenesTest, WineGlassLiquidFitsTheInnerBowl) {
  const Vessel v = WineGlass();
  ExpectParts(v, {{ParaboloidK, false, 0, 2},
                  {ParaboloidK, true, 1, 3},
                  {ParaboloidK, false, 0, 2},
                  {CylinderK, false, 0, 2},
                  {ConeK, false, 0, 2},
                  {CircleK, true, 0, 1},
                  {CircleK, false, 0, 2},
                  {RingK, false, 0, 2}});
  const auto* bowl = dynamic_cast<const Paraboloid*>(v.Objects[1]);
  ASSERT_NE(bowl, nullptr);
  EXPECT_NEAR(bowl->Y0, 105, 1e-9);
  const auto* surface = dynamic_cast<const Circle*>(v.Objects[5]);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->P.Y, 152.5);
  EXPECT_NEAR(surface->R, 45.9619, 1e-4);
  EXPECT_NEAR(ParaboloidRadius(bowl, 152.5), surface->R, 1e-9);
  EXPECT_NEAR(ParaboloidRadius(v.Objects[0], 200), 70, 1e-9);
  EXPECT_EQ(v.d, 200);
}

TEST_F(ScenesTest, CocktailGlassBowlAndCamera) {
  const Vessel v = CocktailGlass();
  ExpectParts(v, {{ConeK, false, 0, 2},
                  {ConeK, false, 0, 2},
                  {ConeK, true, 2, 3},
                  {ConeK, false, 2, 2},
                  {CylinderK, false, 0, 2},
                  {CircleK, true, 0, 1},
                  {RingK, false, 0, 2}});
  const auto* outer = dynamic_cast<const Cone*>(v.Objects[1]);
  const auto* inner = dynamic_cast<const Cone*>(v.Objects[2]);
  ASSERT_TRUE(outer && inner);
  EXPECT_NEAR(inner->Y0, outer->H1, 1e-9) << "the inner apex lies on the outer bowl's lower end";
  EXPECT_NEAR(inner->Y0, 66.6667, 1e-4);
  EXPECT_NEAR(ConeRadius(inner, 133.333333), 22.5, 1e-4);
  EXPECT_EQ(v.d, 4000);
}

TEST_F(ScenesTest, FacetedTumbler) {
  struct Case {
    signed char Facets;
    double r2, r3;  // inner radii at the bottom and at the liquid level
  };
  for (const Case& c : {Case{10, 34.3103, 43.1869}, Case{6, 30.7957, 38.8786}}) {
    const Vessel v = FacetedTumbler(c.Facets);
    ExpectParts(v, {{ConeK, true, 2, 3},
                    {ConeK, false, 0, 2},
                    {CircleK, false, 0, 2},
                    {CircleK, true, 2, 3},
                    {CircleK, true, 0, 1}});
    ASSERT_EQ(v.Facets.size(), size_t(c.Facets));
    EXPECT_NEAR(dynamic_cast<const Circle*>(v.Objects[3])->R, c.r2, 1e-4);
    EXPECT_NEAR(dynamic_cast<const Circle*>(v.Objects[4])->R, c.r3, 1e-4);
    EXPECT_NEAR(ConeRadius(v.Objects[1], 150), 55, 1e-9)
        << "the top of the inner wall is not narrowed";
    // Facet i spans the angles i·dalfa to (i + 1)·dalfa: its lower edge is a chord of the
    // foot circle, its upper edge one of the rim circle.
    const double dalfa = 2 * M_PI / c.Facets;
    for (size_t i = 0; i < v.Facets.size(); ++i) {
      const auto* f = dynamic_cast<const Rectangle*>(v.Facets[i]);
      ASSERT_NE(f, nullptr);
      const double mid = (i + 0.5) * dalfa;
      EXPECT_NEAR(f->x0, 40 * std::cos(dalfa / 2) * std::cos(mid), 1e-9) << i;
      EXPECT_NEAR(f->z0, 40 * std::cos(dalfa / 2) * std::sin(mid), 1e-9) << i;
      EXPECT_NEAR(f->r0, 40 * std::sin(dalfa / 2), 1e-9) << i;
      EXPECT_EQ(f->M12, 2);
    }
  }
  const Vessel ten = FacetedTumbler(10);
  const auto* first = dynamic_cast<const Rectangle*>(ten.Facets[0]);
  EXPECT_NEAR(first->x0, (40 + 32.3607) / 2, 1e-4);
  EXPECT_NEAR(first->z0, 23.5114 / 2, 1e-4);
  EXPECT_TRUE(FacetedTumbler(-1).Facets.empty()) << "a negative count makes no facets";
}

// The blocks alive on the heap and their bytes.
std::pair<int, size_t> LiveBlocks() {
  std::pair<int, size_t> live{0, 0};
  heapinfo hi;
  while (heapwalk(&hi) == HEAP_OK) {
    ++live.first;
    live.second += hi.size;
  }
  return live;
}

TEST_F(ScenesTest, NoObjectIsLeftAllocatedAfterABuilder) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer's heap cannot be walked";
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  // Each rendering is broken off after its first row: the objects are made and deleted all
  // the same.
  for (const VesselKind& kind : Vessels) {
    A.Type = kind.Type;
    A.fgr = kind.Faceted;
    Host.Key(27);
    const std::pair<int, size_t> before = LiveBlocks();
    RenderVessel(A);
    EXPECT_EQ(LiveBlocks(), before) << kind.Name;
  }
}

// The search of a scene skips the objects whose boxes a ray passes by; it must find exactly
// what trying every object finds, to the last bit of the distance and the point.
TEST_F(ScenesTest, TheSearchFindsWhatTryingEveryObjectFinds) {
  // The faceted tumblers with 27 and 40 facets have 32 and 45 objects: as many boxes as the
  // scene keeps side by side, and more.
  for (int kind : {1, 2, 3, 4, 6, 27, 40}) {
    Vessel v = kind == 1   ? Tumbler()
               : kind == 2 ? WineGlass()
               : kind == 3 ? CocktailGlass()
                           : FacetedTumbler(static_cast<signed char>(kind == 4 ? 10 : kind));
    Scene S;
    for (Object* f : v.Facets) S << f;
    for (Object* o : v.Objects) S << o;
    std::mt19937 gen(kind);
    std::uniform_real_distribution<double> wide(-300, 300), inner(-80, 80), height(-10, 210);
    int hits = 0;
    for (int i = 0; i < 30000; ++i) {
      // From far away or from within the vessel, towards a point of the vessel.
      const Point O = i % 2 ? Point(wide(gen), wide(gen), wide(gen))
                            : Point(inner(gen) / 2, height(gen), inner(gen) / 2);
      const Point T(inner(gen), height(gen), inner(gen));
      const Ray R(O, Vector(O, T));
      double d = 0, dAll = NoHit, s = 0;
      Point P(-1, -1, -1), PAll(-1, -1, -1), p;
      const Object* found = S.Intersect(R, d, P);
      const Object* all = nullptr;
      for (Object* o = S.Objects; o; o = o->Next)
        if (o->Intersect(R, s, p) && dAll > s) {
          dAll = s;
          all = o;
          PAll = p;
        }
      ASSERT_EQ(found, all) << "vessel " << kind << " ray " << i;
      EXPECT_EQ(std::memcmp(&d, &dAll, sizeof d), 0);
      EXPECT_EQ(std::memcmp(&P, &PAll, sizeof P), 0);
      hits += found != nullptr;
    }
    EXPECT_GT(hits, 10000) << "vessel " << kind;
  }
}

}  // namespace
