// The tracer's hot path: one primary ray through the conical tumbler, with and without the
// heap checks of the ray stack, and one Intersect of each primitive.
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "objects/circle.h"
#include "objects/cone.h"
#include "objects/cylinder.h"
#include "objects/paraboloid.h"
#include "objects/plane.h"
#include "objects/rectangle.h"
#include "objects/ring.h"
#include "objects/sphere.h"
#include "platform/heap.h"
#include "trace/scene.h"

namespace {

// The conical tumbler filled half-way with liquid, seen from the start-up angle under the
// start-up light.
class Tumbler {
public:
  Tumbler() {
    const double h = 150, r = 60, r1 = 40, h2 = 10, h3 = (h + h2) / 2, dr = 5;
    const double k = (r - r1) / h;
    const double r2 = (r - dr) - (h - h2) * k, r3 = (r - dr) - (h - h3) * k;
    Add(new Cone(h, r, 0, r1), Color_Glass, 0, 2, Surf_Glass);
    Add(new Cone(h2, r2, h3, r3), Color_Water, 2, 1, Surf_Water);
    Add(new Cone(h3, r3, h, r - dr), Color_Glass, 0, 2, Surf_Glass);
    Add(new Circle(Point(0, 0, 0), Vector(0, 1, 0), r1), Color_Glass, 0, 2, Surf_Glass);
    Add(new Circle(Point(0, h2, 0), Vector(0, 1, 0), r2), Color_Water, 2, 1, Surf_Water);
    Add(new Circle(Point(0, h3, 0), Vector(0, 1, 0), r3), Color_Water, 0, 1, Surf_Water);
    Add(new Ring(Point(0, h, 0), Vector(0, 1, 0), r, r - dr), Color_Glass, 0, 2, Surf_Glass);
    const double alfa = std::atan2(1, 5), d = h;
    const Point eye(0, h / 2 + d * std::sin(alfa), -d * std::cos(alfa));
    S << Camera(eye, Vector(eye, Point(0, h / 2, 0)), Vector(0, 1, 0)) << &L;
    for (auto& o : Objects) S << o.get();
  }

  // The primary ray of pixel (x, y) of the picture band, columns 200..399 of rows 0..479.
  Ray PixelRay(int x, int y) const {
    Ray R;
    R.Dir = S.Cam.K;
    R.P = (S.Cam.P + (x - 300) * S.Cam.I) + (y - 240) * S.Cam.J;
    return R;
  }

  Scene S;

private:
  void Add(Object* o, const Color& c, signed char m1, signed char m2, const SurfaceProperty& sp) {
    o->Eigenschaft(c, m1, m2, sp);
    Objects.emplace_back(o);
  }
  PointLight L{Point(100, 150, -100), Color(1, 1, 1)};
  std::vector<std::unique_ptr<Object>> Objects;
};

// Walks the pixels of the whole picture, one primary ray per iteration.
void TracePrimaryRay(benchmark::State& state) {
  SetHeapChecks(state.range(0) != 0);
  Tumbler t;
  int x = 200, y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.S.Trace(t.PixelRay(x, y)));
    if (++x == 400) {
      x = 200;
      if (++y == 480) y = 0;
    }
  }
  SetHeapChecks(true);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "heap checks on" : "heap checks off");
}
BENCHMARK(TracePrimaryRay)->Arg(1)->Arg(0);

// One Intersect of a primitive by a ray that hits it.
void IntersectOnce(benchmark::State& state, const Object& o, Ray ray) {
  double d;
  Point P;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.Intersect(ray, d, P));
    benchmark::DoNotOptimize(d);
    benchmark::ClobberMemory();
  }
}

const Ray Across(Point(-100, 75, 3), Vector(1, 0.01, 0.02));
const Ray Down(Point(3, 300, 2), Vector(0.01, -1, 0.02));

BENCHMARK_CAPTURE(IntersectOnce, Plane, Plane(0, 1, 0, -10), Down);
BENCHMARK_CAPTURE(IntersectOnce, Circle, Circle(Point(0, 10, 0), Vector(0, 1, 0), 40), Down);
BENCHMARK_CAPTURE(IntersectOnce, Ring, Ring(Point(0, 10, 0), Vector(0, 1, 0), 1, 40), Down);
BENCHMARK_CAPTURE(IntersectOnce, Rectangle,
                  Rectangle(Point(-40, 0, 0), Point(0, 0, -40), Point(-60, 150, 0),
                            Point(0, 150, -60)),
                  Ray(Point(-100, 75, -100), Vector(1, 0, 1)));
BENCHMARK_CAPTURE(IntersectOnce, Sphere, Sphere(Point(0, 75, 0), 40), Across);
BENCHMARK_CAPTURE(IntersectOnce, Cylinder, Cylinder(40, 0, 150), Across);
BENCHMARK_CAPTURE(IntersectOnce, Cone, Cone(150, 60, 0, 40), Across);
BENCHMARK_CAPTURE(IntersectOnce, Paraboloid, Paraboloid(0, 0, 150, 60), Across);

}  // namespace
