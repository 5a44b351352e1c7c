#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "objects/circle.h"
#include "objects/cone.h"
#include "objects/cylinder.h"
#include "objects/paraboloid.h"
#include "objects/property.h"
#include "objects/rectangle.h"
#include "objects/ring.h"
#include "objects/sphere.h"
#include "platform/heap.h"
#include "support/near.h"
#include "support/print_math.h"
#include "trace/optics.h"
#include "trace/scene.h"

namespace {

void ExpectColor(const Color& c, double r, double g, double b) {
  EXPECT_TRUE(Near(c, Color(r, g, b), 1e-12));
}

TEST(Optics, Reflected) {
  EXPECT_EQ(Reflected(Vector(1, -1, 0), Vector(0, 1, 0)), Vector(1, 1, 0));
}

TEST(Optics, HeadOnRefractionGoesStraightOn) {
  for (double eta : {0.5, 1.0, 1.5 / 1.00029, 3.0}) {
    Vector p(9, 9, 9);
    EXPECT_EQ(Refracted(Vector(0, -1, 0), Vector(0, 1, 0), eta, p), 1);
    EXPECT_NEAR(p.X, 0, 1e-15);
    EXPECT_NEAR(p.Y, -1, 1e-15);
    EXPECT_NEAR(p.Z, 0, 1e-15);
  }
}

TEST(Optics, TotalInternalReflectionFromGlassIntoAir) {
  const double eta = 1.5 / 1.00029;
  const Vector n(0, 1, 0);
  // Incidence at 60 degrees: the cosine is 0.5.
  Vector v(std::sqrt(0.75), -0.5, 0), p(9, 9, 9);
  EXPECT_EQ(Refracted(v, n, eta, p), 0);
  EXPECT_EQ(p, Vector(9, 9, 9));
  // At a cosine of 0.9 the ray leaves, bent away from the normal by Snell's law.
  Vector w(std::sqrt(1 - 0.81), -0.9, 0);
  EXPECT_EQ(Refracted(w, n, eta, p), 1);
  EXPECT_NEAR(!p, 1, 1e-15);
  EXPECT_NEAR(p.X, eta * w.X, 1e-15);
  EXPECT_LT(p.Y, 0);
}

TEST(Optics, GrazingRefractionIsStillRefracted) {
  // Along the surface with equal indices: the squared cosine of refraction is exactly 0.
  Vector p;
  EXPECT_EQ(Refracted(Vector(1, 0, 0), Vector(0, 1, 0), 1.0, p), 1);
  EXPECT_EQ(p, Vector(1, 0, 0));
}

// Keeps the shared materials of a test to itself.
class Tracing : public testing::Test {
protected:
  void TearDown() override {
    m_Glass = glass;
    m_Water = water;
  }
  // A disc of the given look, owned by the fixture.
  Circle* Disc(Point c, Vector n, double r, Color I, signed char m1, signed char m2,
               SurfaceProperty sp) {
    auto disc = std::make_unique<Circle>(c, n, r);
    disc->Eigenschaft(I, m1, m2, sp);
    Circle* made = disc.get();
    objects.push_back(std::move(disc));
    return made;
  }
  // Four spheres about the origin, of radii 10 to 40, each between media 0 and m2.
  void Nest(Scene& S, signed char m2, SurfaceProperty sp) {
    for (double r : {10, 20, 30, 40}) {
      objects.push_back(std::make_unique<Sphere>(Point(0, 0, 0), r));
      objects.back()->Eigenschaft(Color(0.01, 0.02, 0.04), 0, m2, sp);
      S << objects.back().get();
    }
  }
  Color TraceZ(Scene& S) const { return S.Trace(Ray(Point(0, 0, 0), Vector(0, 0, 1))); }

  Material glass = m_Glass, water = m_Water;
  std::vector<std::unique_ptr<Object>> objects;
};

TEST_F(Tracing, EmptySceneIsBlack) {
  Scene S;
  PointLight L(Point(0, 0, 0), Color(1, 1, 1));
  S << &L;
  ExpectColor(TraceZ(S), 0, 0, 0);
}

// The disc's own normal may face the viewer or away: it is turned against the ray.
class HeadOn : public Tracing, public testing::WithParamInterface<double> {};

TEST_P(HeadOn, DiscUnderOneLight) {
  Scene S;
  S << Disc(Point(0, 0, 10), Vector(0, 0, GetParam()), 5, Color(1, 0.5, 0.25), 0, 0,
            SurfaceProperty(0.1, 0.5, 0.2, 0, 2));
  // The light is clipped to (1, 1, 0.5) before it shades.
  PointLight L(Point(0, 10, 0), Color(2, 1, 0.5));
  S << &L;
  // Towards the light at 45 degrees: n.Lj = cos 45; the mirror direction of the light is 45
  // degrees off the view, so the highlight is Ks * cos^2 45.
  const double c = std::sqrt(0.5);
  ExpectColor(TraceZ(S), 0.1 * 1 + 1 * 0.5 * 1 * c + 0.2 * 1 * 0.5,
              0.1 * 0.5 + 0.5 * 0.5 * 1 * c + 0.2 * 1 * 0.5,
              0.1 * 0.25 + 0.25 * 0.5 * 0.5 * c + 0.2 * 0.5 * 0.5);
}

INSTANTIATE_TEST_SUITE_P(Tracing, HeadOn, testing::Values(-1.0, 1.0),
                         [](const testing::TestParamInfo<double>& i) {
                           return i.param < 0 ? "NormalTowardsTheViewer" : "NormalAway";
                         });

TEST_F(Tracing, FaintLightLightsNothing) {
  Scene S;
  S << Disc(Point(0, 0, 10), Vector(0, 0, -1), 5, Color(1, 0.5, 0.25), 0, 0,
            SurfaceProperty(0.1, 0.5, 0.2, 0, 2));
  PointLight L(Point(0, 0, 0), Color(0.04, 0.04, 0.04));
  S << &L;
  ExpectColor(TraceZ(S), 0.1, 0.05, 0.025);
}

// A light behind the disc: the diffuse term is negative, and the mirror direction of the
// light points away from the viewer (cosine -1).
TEST_F(Tracing, LightBehindTheSurface) {
  for (double p : {2.0, 3.0, 2.5}) {
    Scene S;
    S << Disc(Point(0, 0, 10), Vector(0, 0, -1), 5, Color(1, 1, 1), 0, 0,
              SurfaceProperty(0.5, 0.1, 0.2, 0, p));
    PointLight L(Point(0, 0, 20), Color(1, 1, 1));
    S << &L;
    // Whole exponents keep the sign of the power; a fractional one has no real power of a
    // negative cosine, and the highlight is left out rather than turning the colour white.
    const double highlight = p == 2.0 ? 0.2 : p == 3.0 ? -0.2 : 0;
    Color c = TraceZ(S);
    ExpectColor(c, 0.4 + highlight, 0.4 + highlight, 0.4 + highlight);
  }
}

TEST_F(Tracing, NoLightsLeaveAmbientAndTheChildrenAbsorbed) {
  m_Glass = Material(1.5, 0.1);
  Scene S;
  Circle* d = Disc(Point(0, 0, 10), Vector(0, 0, -1), 5, Color(0.4, 0.2, 0.8), 2, 0,
                   SurfaceProperty(0.5, 1, 0.5, 0.25, 10));
  StackItem SI;
  SI.Obj = d;
  SI.P = Point(0, 0, 10);
  SI.n = Vector(0, 0, -1);
  SI.Dir = Vector(0, 0, 1);
  SI.d = 10;
  SI.M = 2;
  SI.Is = Color(0.2, 0.4, 0.6);
  SI.It = Color(0.8, 0.4, 0);
  const double a = std::exp(-1.0);
  ExpectColor(S.GetI(SI), a * (0.2 + 0.1 + 0.2), a * (0.1 + 0.2 + 0.1), a * (0.4 + 0.3 + 0));
}

// A glass plate of thickness 10 in front of a backdrop, seen head-on without lights: the
// backdrop's colour comes back through the glass, absorbed over the 10 units inside it.
TEST_F(Tracing, AbsorptionOverAKnownDistance) {
  m_Glass = Material(1.5, 0.05);
  const SurfaceProperty clear(0, 0, 0, 1, 1);
  Scene S;
  S << Disc(Point(0, 0, 10), Vector(0, 0, -1), 5, Color(), 0, 2, clear)
    << Disc(Point(0, 0, 20), Vector(0, 0, -1), 5, Color(0.3, 0.6, 0.9), 2, 2,
            SurfaceProperty(1, 0, 0, 0, 1));
  const double a = std::exp(-0.05 * 10);
  ExpectColor(TraceZ(S), 0.3 * a, 0.6 * a, 0.9 * a);
}

// The ray enters a glass plate head-on and meets its tilted back face. At 60 degrees the
// back face reflects totally and only its reflection, weighted by Ks, reaches the viewer; at
// 30 degrees the ray leaves through it and reaches the backdrop.
class BackFace : public Tracing, public testing::WithParamInterface<double> {};

TEST_P(BackFace, TotalInternalReflectionDropsTheRefractedRay) {
  m_Glass = Material(1.5, 0);
  const double tilt = GetParam() * M_PI / 180;
  Scene S;
  S << Disc(Point(0, 0, 40), Vector(0, 0, -1), 100, Color(0.2, 0.4, 0.6), 0, 0,
            SurfaceProperty(1, 0, 0, 0, 1))
    << Disc(Point(0, 0, 20), Vector(std::sin(tilt), 0, -std::cos(tilt)), 5, Color(), 2, 0,
            SurfaceProperty(0, 0, 0.5, 1, 1))
    << Disc(Point(0, 0, 10), Vector(0, 0, -1), 5, Color(), 0, 2, SurfaceProperty(0, 0, 0, 1, 1));
  // At 60 degrees the reflection runs on to the backdrop; at 30 degrees it falls back past
  // the front face and hits nothing.
  if (GetParam() == 60)
    ExpectColor(TraceZ(S), 0.5 * 0.2, 0.5 * 0.4, 0.5 * 0.6);
  else
    ExpectColor(TraceZ(S), 0.2, 0.4, 0.6);
}

INSTANTIATE_TEST_SUITE_P(Tracing, BackFace, testing::Values(30.0, 60.0),
                         [](const testing::TestParamInfo<double>& i) {
                           return "Tilted" + std::to_string(int(i.param));
                         });

// A backdrop lit through a glass plate that lies across the path of the light but not across
// the view. The plate is 10*sqrt(2) thick along that path.
class Shadow : public Tracing, public testing::WithParamInterface<double> {};

TEST_P(Shadow, LightIsAbsorbedOnItsWayThroughTheGlass) {
  const double kabs = GetParam();
  m_Glass = Material(1.5, kabs);
  Scene S;
  const SurfaceProperty glassy(0, 0, 0, 1, 1);
  S << Disc(Point(0, 0, 0), Vector(0, 0, -1), 100, Color(1, 1, 1), 0, 0,
            SurfaceProperty(0, 1, 0, 0, 1))
    << Disc(Point(0, 30, -30), Vector(0, -1, 1), 3, Color(), 0, 2, glassy)
    << Disc(Point(0, 20, -20), Vector(0, -1, 1), 3, Color(), 2, 0, glassy);
  PointLight L(Point(0, 40, -40), Color(1, 1, 1));
  S << &L;
  Color c = S.Trace(Ray(Point(0, 0, -50), Vector(0, 0, 1)));
  const double arrives = std::exp(-kabs * 10 * std::sqrt(2.0));
  // Blocked when every component of the light is at or below 0.05.
  const double lit = arrives > 0.05 ? arrives * std::sqrt(0.5) : 0;
  ExpectColor(c, lit, lit, lit);
}

// 0: no absorption, no shadow; 0.1: e^-1.41 = 0.24 arrives; 0.3: e^-4.24 = 0.014 is blocked.
INSTANTIATE_TEST_SUITE_P(Tracing, Shadow, testing::Values(0.0, 0.1, 0.3),
                         [](const testing::TestParamInfo<double>& i) {
                           return "KabsTenths" + std::to_string(int(std::lround(i.param * 10)));
                         });

// Four nested spheres seen from their centre: every ray of the tree hits one of them. Each
// record adds its own 0.01 and passes its children on unweighted, so the picture counts the
// shaded records: 15, the four at level 3 with black children.
TEST_F(Tracing, EveryRayHitsAndFifteenRecordsAreShaded) {
  Scene S;
  Nest(S, 0, SurfaceProperty(1, 0, 1, 1, 1));
  ExpectColor(S.Trace(Ray(Point(0, 0, 0), Vector(1, 0, 0))), 0.15, 0.30, 0.60);
}

// Runs f with `room` more bytes allowed on the heap; whether an allocation was refused.
template <class F>
bool Refused(std::size_t room, F f) {
  SetHeapLimit(HeapInUse() + room);
  bool refused = false;
  try {
    f();
  } catch (const std::bad_alloc&) {
    refused = true;
  }
  SetHeapLimit(HeapUnlimited);
  return refused;
}

// With room for the four stack records and nothing more, the deepest ray tree is traced: a
// trace allocates nothing but its records.
TEST_F(Tracing, OnlyTheStackRecordsAreAllocated) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build has no memory limit";
  Scene S;
  Nest(S, 2, SurfaceProperty(1, 0.5, 1, 1, 1));
  PointLight L(Point(5, 5, 5), Color(1, 1, 1));
  S << &L;
  Color c;
  EXPECT_FALSE(Refused(4 * sizeof(StackItem),
                       [&] { c = S.Trace(Ray(Point(0, 0, 0), Normalize(Vector(1, 0.2, 0.1)))); }));
  EXPECT_GT(c.R, 0);
}

// A ray gets a record only where it hits: a ray that hits nothing is traced without any, and
// a ray through a lone disc (whose children leave it and hit nothing) with one.
TEST_F(Tracing, OnlyARayThatHitsGetsARecord) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build has no memory limit";
  Scene S;
  S << Disc(Point(0, 0, 5), Vector(0, 0, -1), 2, Color(0.5, 0.5, 0.5), 0, 2,
            SurfaceProperty(0.4, 0, 0.3, 0.3, 10));
  Color missed(1, 1, 1), hit;
  EXPECT_FALSE(Refused(0, [&] { missed = S.Trace(Ray(Point(3, 0, 0), Vector(0, 0, 1))); }));
  EXPECT_FALSE(Refused(sizeof(StackItem), [&] { hit = TraceZ(S); }));
  ExpectColor(missed, 0, 0, 0);
  ExpectColor(hit, 0.2, 0.2, 0.2);
}

// The tracer as plainly as it can be written: every search tries every object in list order,
// every record moves through the stack whole, and the shading takes every exponential. The
// tracer must give the same bits.
Object* PlainIntersect(const Scene& S, const Ray& ray, double& d, Point& P) {
  Object* Obj = nullptr;
  d = NoHit;
  Point p;
  double s;
  for (Object* T = S.Objects; T; T = T->Next)
    if (T->Intersect(ray, s, p) && d > s) {
      d = s;
      Obj = T;
      P = p;
    }
  return Obj;
}

Color PlainGetI(const Scene& S, const StackItem& SI) {
  Color I;
  const SurfaceProperty SP = SI.Obj->SP;
  const Color Ic = SI.Obj->I;
  for (const Light* L = S.Lights; L; L = L->Next) {
    Vector Lj = Normalize(Vector(SI.P, L->C));
    Color Ij = L->I;
    signed char flag = 1;
    Point P = L->C;
    Vector V(P, SI.P);
    double dt = !V;
    signed char m = 0;
    for (;;) {
      double d;
      const Object* Obj = PlainIntersect(S, Ray(P, V), d, P);
      if (Obj == nullptr || dt <= HitTolerance) break;
      Ij = Ij * std::exp(Material(m).Kabs * (-d));
      if (!(Ij.R > 0.05 || Ij.G > 0.05 || Ij.B > 0.05)) {
        flag = 0;
        break;
      }
      m = static_cast<signed char>(Obj->M12 - m);
      dt = dt - d;
    }
    if (!flag) continue;
    Ij.Clip();
    Vector Sv = -SI.Dir;
    Vector Rj = Reflected(-Lj, SI.n);
    I = I + ((Ic * SP.Kd) * Ij) * (SI.n & Lj);
    const double cosine = Sv & Rj;
    I = I + (SP.Ks * Ij) * (cosine < 0 && SP.p != std::floor(SP.p) ? 0 : std::pow(cosine, SP.p));
  }
  I = ((I + (SP.Ka * Color(1, 1, 1)) * Ic) + SP.Ks * SI.Is) + SP.Kt * SI.It;
  I = I * std::exp(Material(SI.M).Kabs * (-SI.d));
  I.Clip();
  return I;
}

Color PlainTrace(const Scene& Sc, Ray R) {
  signed char fReflected = 0;
  Stack S;
  Color I;
  StackItem SI;
  SI.Dir = R.Dir;
  SI.P = R.P;
  S << SI;
  while (!S.Empty()) {
    S >> SI;
    if (SI.Obj == nullptr) {
      SI.Obj = PlainIntersect(Sc, Ray(SI.P, SI.Dir), SI.d, SI.P);
      if (SI.Obj == nullptr) {
        if (SI.Type == RayType::v)
          I = Color();
        else if (SI.Type == RayType::r)
          fReflected = 1;
      } else {
        SI.n = SI.Obj->Normal(SI.P);
        if ((SI.n & SI.Dir) > 0) SI.n = -SI.n;
        S << SI;
        if (!S.Full()) {
          SI.Type = RayType::r;
          SI.Dir = Reflected(SI.Dir, SI.n);
          SI.Obj = nullptr;
          SI.d = 0;
          SI.It = SI.Is = Color();
          S << SI;
        }
      }
    } else {
      I = PlainGetI(Sc, SI);
      if (SI.Type == RayType::r) {
        S.Look()->Is = I;
        fReflected = 1;
      } else if (SI.Type == RayType::p) {
        S.Look()->It = I;
      }
    }
    if (fReflected) {
      if (!S.Full()) {
        StackItem* Base = S.Look();
        SI.M = static_cast<signed char>(Base->Obj->M12 - Base->M);
        double eta = Material(Base->M).Eta / Material(SI.M).Eta;
        if (Refracted(Base->Dir, Base->n, eta, SI.Dir)) {
          SI.Type = RayType::p;
          SI.Obj = nullptr;
          SI.P = Base->P;
          SI.d = 0;
          SI.It = SI.Is = Color();
          S << SI;
        }
      }
      fReflected = 0;
    }
  }
  return I.Clip();
}

// Vessels of random shape, walls, bottoms and facets of random look between random media,
// glass and liquid with and without absorption, one or two lights: the tracer gives the bits
// of the plain tracer on rays through the vessel from every side. Scenes of more than
// Scene::Listed objects are among them.
TEST_F(Tracing, GivesTheBitsOfThePlainTracer) {
  std::mt19937_64 random(19);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  int lit = 0;
  for (int round = 0; round < 40; ++round) {
    const double kabs[] = {0, 0.01, 0.2};
    m_Glass = Material(uniform(1.3, 1.7), kabs[pick(3)]);
    m_Water = Material(uniform(1.1, 1.4), kabs[pick(3)]);
    Scene S;
    auto add = [&](Object* o) {
      o->Eigenschaft(Color(uniform(0, 1), uniform(0, 1), uniform(0, 1)),
                     static_cast<signed char>(pick(3)), static_cast<signed char>(pick(3)),
                     SurfaceProperty(uniform(0, 1), uniform(0, 1), uniform(0, 1), uniform(0, 1),
                                     pick(4) ? 10 : uniform(1, 20)));
      objects.emplace_back(o);
      S << o;
    };
    const double h = uniform(100, 200), r = uniform(40, 70), r1 = uniform(20, 40);
    add(new Cone(h, r, 0, r1));
    add(new Cone(h * 0.6, r * 0.8, 5, r1 * 0.8));
    add(new Paraboloid(h * 0.3, 0, h, r * 0.9));
    add(new Cylinder(r1 * 0.3, -50, 0));
    add(new Circle(Point(0, 0, 0), Vector(0, 1, 0), r1));
    add(new Circle(Point(0, h * 0.6, 0), Vector(0, 1, 0), r * 0.8));
    add(new Ring(Point(0, h, 0), Vector(0, 1, 0), r, r * 0.9));
    add(new Sphere(Point(uniform(-30, 30), uniform(20, 100), uniform(-30, 30)), uniform(5, 20)));
    const int facets = pick(3) == 0 ? 0 : 3 + pick(70);
    for (int i = 0; i < facets; ++i) {
      const double a = 2 * M_PI * i / facets, b = 2 * M_PI * (i + 1) / facets, R1 = r1 * 1.1,
                   R = r * 1.1;
      add(new Rectangle(Point(R1 * std::cos(a), 0, R1 * std::sin(a)),
                        Point(R1 * std::cos(b), 0, R1 * std::sin(b)),
                        Point(R * std::cos(a), h, R * std::sin(a)),
                        Point(R * std::cos(b), h, R * std::sin(b))));
    }
    std::vector<std::unique_ptr<PointLight>> lights;
    for (int i = 0, n = 1 + pick(2); i < n; ++i) {
      lights.push_back(std::make_unique<PointLight>(
          Point(uniform(-300, 300), uniform(0, 400), uniform(-300, 300)),
          Color(uniform(0, 1.5), uniform(0, 1.5), uniform(0, 1.5))));
      S << lights.back().get();
    }
    for (int ray = 0; ray < 150; ++ray) {
      const double around = uniform(0, 2 * M_PI);
      const Point o(400 * std::cos(around), uniform(-50, 300), 400 * std::sin(around));
      const Point aim(uniform(-r, r), uniform(0, h), uniform(-r, r));
      const Ray R(o, Vector(o, aim));
      const Color want = PlainTrace(S, R), got = S.Trace(R);
      ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
          << "round " << round << " ray " << ray << ": " << testing::PrintToString(got)
          << " instead of " << testing::PrintToString(want);
      lit += want != Color();
    }
  }
  EXPECT_GT(lit, 40 * 150 / 2);
}

TEST(Primitives, IntersectAndNormalAllocateNothing) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build has no memory limit";
  const Plane plane(0, 1, 0, -10);
  const Circle circle(Point(0, 10, 0), Vector(0, 1, 0), 40);
  const Ring ring(Point(0, 10, 0), Vector(0, 1, 0), 1, 40);
  const Rectangle facet(Point(40, 0, 0), Point(0, 0, 40), Point(60, 150, 0), Point(0, 150, 60));
  const Sphere sphere(Point(0, 75, 0), 40);
  const Cylinder cylinder(40, 0, 150);
  const Cone cone(150, 60, 0, 40);
  const Paraboloid paraboloid(0, 0, 150, 60);
  const Object* all[] = {&plane, &circle, &ring, &facet, &sphere, &cylinder, &cone, &paraboloid};
  const Ray rays[] = {Ray(Point(3, 300, 2), Vector(0.01, -1, 0.02)),
                      Ray(Point(-100, 75, 3), Vector(1, 0.01, 0.02))};
  int hits = 0;
  double lengths = 0;
  EXPECT_FALSE(Refused(0, [&] {
    for (const Object* o : all) {
      for (const Ray& r : rays) {
        double d;
        Point P;
        if (o->Intersect(r, d, P)) {
          ++hits;
          lengths += !o->Normal(P);
        }
      }
    }
  }));
  EXPECT_GE(hits, 8);
  EXPECT_NEAR(lengths, hits, 1e-12);
}

TEST_F(Tracing, ColourIsClipped) {
  Scene S;
  S << Disc(Point(0, 0, 10), Vector(0, 0, -1), 5, Color(3, 0.5, -1), 0, 0,
            SurfaceProperty(1, 0, 0, 0, 1));
  ExpectColor(TraceZ(S), 1, 0.5, 0);
}

}  // namespace
