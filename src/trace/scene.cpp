#include "trace/scene.h"

#include "app/error.h"

Scene::~Scene() { _Check("Scene::~Scene"); }

Scene& Scene::operator<<(Light* L) {
  L->Next = Lights;
  Lights = L;
  return *this;
}

Scene& Scene::operator<<(Object* G) {
  G->Extent = G->Bounds();
  Extent = Objects ? Union(Extent, G->Extent) : G->Extent;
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
  d = 1.797693e+308;
  Point p;
  double s = 0;
  const Vector inv = Reciprocal(ray.Dir);
  if (Misses(Extent, ray.P, inv)) return Obj;
  for (Object* T = Objects; T; T = T->Next) {
    // A ray that passes an object's box by cannot hit it.
    if (Misses(T->Extent, ray.P, inv)) continue;
    // Only a strictly nearer hit replaces the current one; a rejected candidate's point stays
    // in p.
    if (T->Intersect(ray, s, p) && d > s) {
      d = s;
      Obj = T;
      P = p;
    }
  }
  return Obj;
}
