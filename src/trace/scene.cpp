#include "trace/scene.h"

#include <cstdint>
#include <cstring>

#include "platform/error.h"

Scene::~Scene() { _Check("Scene::~Scene"); }

Scene& Scene::operator<<(Light* L) {
  L->Next = Lights;
  Lights = L;
  return *this;
}

Scene& Scene::operator<<(Object* G) {
  G->Extent = G->Bounds();
  Extent = Objects ? Union(Extent, G->Extent) : G->Extent;
  // The new object heads the list: the boxes of the others move one place on.
  if (++Near.Count <= Listed) {
    for (int k = Near.Count - 1; k > 0; --k) {
      for (int a = 0; a < 3; ++a) {
        Near.Lo[a][k] = Near.Lo[a][k - 1];
        Near.Hi[a][k] = Near.Hi[a][k - 1];
      }
      Near.Obj[k] = Near.Obj[k - 1];
    }
    const Box& B = G->Extent;
    Near.Lo[0][0] = B.Lo.X, Near.Lo[1][0] = B.Lo.Y, Near.Lo[2][0] = B.Lo.Z;
    Near.Hi[0][0] = B.Hi.X, Near.Hi[1][0] = B.Hi.Y, Near.Hi[2][0] = B.Hi.Z;
    Near.Obj[0] = G;
  }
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
  if (Misses(Extent, ray.P, inv)) return Obj;
  // Only a strictly nearer hit replaces the current one; a rejected candidate's point stays
  // in p.
  auto Try = [&](Object* T) {
    if (T->Intersect(ray, s, p) && d > s) {
      d = s;
      Obj = T;
      P = p;
    }
  };
  if (Near.Count > Listed) {
    for (Object* T = Objects; T; T = T->Next)
      // A ray that passes an object's box by cannot hit it.
      if (!Misses(T->Extent, ray.P, inv)) Try(T);
    return Obj;
  }
  // The boxes two at a time: a bit for each box that the ray meets.
  const Pair o[3] = {{ray.P.X, ray.P.X}, {ray.P.Y, ray.P.Y}, {ray.P.Z, ray.P.Z}};
  const Pair r[3] = {{inv.X, inv.X}, {inv.Y, inv.Y}, {inv.Z, inv.Z}};
  uint32_t met = 0;
  for (int k = 0; k < Near.Count; k += 2) {
    Pair lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      std::memcpy(&lo[a], &Near.Lo[a][k], sizeof lo[a]);
      std::memcpy(&hi[a], &Near.Hi[a][k], sizeof hi[a]);
    }
    const auto passed = Misses(lo, hi, o, r);
    met |= uint32_t((~passed[0] & 1) | (~passed[1] & 2)) << k;
  }
  // A last odd place holds no box.
  if (Near.Count < Listed) met &= (uint32_t(1) << Near.Count) - 1;
  for (; met; met &= met - 1) Try(Near.Obj[__builtin_ctz(met)]);
  return Obj;
}
