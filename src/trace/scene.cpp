#include "trace/scene.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/error.h"

namespace {

#if defined(__x86_64__)
bool HasWideVectors() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool WideBoxes = HasWideVectors();
#endif

// The bits of the places that hold a box.
uint32_t Occupied(const Scene::Boxes& N) {
  return N.Count < Scene::Listed ? (uint32_t(1) << N.Count) - 1 : ~uint32_t(0);
}

}  // namespace

uint32_t Scene::MetBoxes(const Boxes& N, const Point& o, const Vector& r, double Entry[Listed]) {
  const Pair O[3] = {{o.X, o.X}, {o.Y, o.Y}, {o.Z, o.Z}};
  const Pair R[3] = {{r.X, r.X}, {r.Y, r.Y}, {r.Z, r.Z}};
  uint32_t met = 0;
  for (int k = 0; k < N.Count; k += 2) {
    Pair lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      std::memcpy(&lo[a], &N.Lo[a][k], sizeof lo[a]);
      std::memcpy(&hi[a], &N.Hi[a][k], sizeof hi[a]);
    }
    Pair entry;
    const auto passed = Misses(lo, hi, O, R, entry);
    std::memcpy(&Entry[k], &entry, sizeof entry);
    met |= uint32_t((~passed[0] & 1) | (~passed[1] & 2)) << k;
  }
  return met & Occupied(N);
}

#if defined(__x86_64__)
// The slab test of Misses for four boxes at once, in the same steps: the minimum and maximum
// instructions pick the first operand exactly when the comparison of the two-box test does.
__attribute__((target("avx2"))) uint32_t Scene::MetBoxesWide(const Boxes& N, const Point& o,
                                                             const Vector& r,
                                                             double Entry[Listed]) {
  const __m256d O[3] = {_mm256_set1_pd(o.X), _mm256_set1_pd(o.Y), _mm256_set1_pd(o.Z)};
  const __m256d R[3] = {_mm256_set1_pd(r.X), _mm256_set1_pd(r.Y), _mm256_set1_pd(r.Z)};
  uint32_t met = 0;
  for (int k = 0; k < N.Count; k += 4) {
    __m256d tnear = _mm256_setzero_pd(), tfar = _mm256_set1_pd(HUGE_VAL);
    for (int a = 0; a < 3; ++a) {
      const __m256d t1 = _mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(&N.Lo[a][k]), O[a]), R[a]);
      const __m256d t2 = _mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(&N.Hi[a][k]), O[a]), R[a]);
      tnear = _mm256_max_pd(_mm256_min_pd(t1, t2), tnear);
      tfar = _mm256_min_pd(_mm256_max_pd(t1, t2), tfar);
    }
    _mm256_storeu_pd(&Entry[k], tnear);
    const int passed = _mm256_movemask_pd(_mm256_cmp_pd(tnear, tfar, _CMP_GT_OQ));
    met |= uint32_t(~passed & 0xF) << k;
  }
  return met & Occupied(N);
}
#endif

Scene::~Scene() { _Check("Scene::~Scene"); }

Scene& Scene::operator<<(Light* L) {
  L->Next = Lights;
  Lights = L;
  return *this;
}

void Scene::Place(int k, Object* O) {
  Boxes& N = Near[k / Listed];
  const int i = k % Listed;
  const Box& B = O->Extent;
  N.Lo[0][i] = B.Lo.X, N.Lo[1][i] = B.Lo.Y, N.Lo[2][i] = B.Lo.Z;
  N.Hi[0][i] = B.Hi.X, N.Hi[1][i] = B.Hi.Y, N.Hi[2][i] = B.Hi.Z;
  N.Obj[i] = O;
}

Scene& Scene::operator<<(Object* G) {
  G->Extent = G->Bounds();
  Extent = Objects ? Union(Extent, G->Extent) : G->Extent;
  // The new object heads the list: the boxes of the others move one place on.
  if (Near.empty() || Near.back().Count == Listed) Near.emplace_back();
  const int count = int(Near.size() - 1) * Listed + ++Near.back().Count;
  for (int k = count - 1; k > 0; --k) Place(k, Near[(k - 1) / Listed].Obj[(k - 1) % Listed]);
  Place(0, G);
  G->Next = Objects;
  Objects = G;
  return *this;
}

Scene& Scene::operator<<(Camera cam) {
  Cam = cam;
  return *this;
}

Object* Scene::Intersect(const Ray& ray, double& d, Point& P) const {
  Object* Obj = nullptr;
  d = NoHit;
  Point p;
  double s = 0;
  const Vector inv = Reciprocal(ray.Dir);
  // Where there are several groups of boxes, a ray that passes the whole scene by is let go
  // at once.
  if (Near.size() > 1 && Misses(Extent, ray.P, inv)) return Obj;
  for (const Boxes& N : Near) {
    double entry[Listed];
#if defined(__x86_64__)
    uint32_t met = WideBoxes ? MetBoxesWide(N, ray.P, inv, entry) : MetBoxes(N, ray.P, inv, entry);
#else
    uint32_t met = MetBoxes(N, ray.P, inv, entry);
#endif
    for (; met; met &= met - 1) {
      const int k = __builtin_ctz(met);
      // A hit lies inside its box, so no nearer hit is found in a box that the ray enters
      // beyond the nearest hit so far.
      if (entry[k] > d) continue;
      // Only a strictly nearer hit replaces the current one; a rejected candidate's point
      // stays in p.
      if (N.Obj[k]->Intersect(ray, s, p) && d > s) {
        d = s;
        Obj = N.Obj[k];
        P = p;
      }
    }
  }
  return Obj;
}
