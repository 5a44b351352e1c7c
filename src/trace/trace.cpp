// Shading and tracing: the tree of reflected and refracted rays, walked with an explicit
// stack, each hit shaded after both of its children (post-order).
#include <cmath>

#include "objects/property.h"
#include "trace/optics.h"
#include "trace/scene.h"

Color Scene::Trace(Ray R) const {
  Stack S;
  Color I;
  StackItem SI;
  SI.Type = RayType::v;
  SI.Obj = nullptr;
  SI.Dir = R.Dir;
  SI.P = R.P;
  SI.d = 0;
  SI.It = SI.Is = Color();
  SI.M = 0;
  S << SI;
  // The top record is worked on where it lies: a pending ray is expanded in its own record,
  // and the record of a finished reflected ray becomes its refracted sibling. Either step
  // stands for a pop and a push of the same record (the pop always leaves room for the push),
  // so the heap changes (and is checked) only where a record is made or freed.
  while (!S.Empty()) {
    StackItem& T = *S.Look();
    signed char fReflected = 0;
    if (T.Obj == nullptr) {
      // A pending ray: find what it hits.
      T.Obj = Intersect(Ray(T.P, T.Dir), T.d, T.P);
      if (T.Obj == nullptr) {
        // A miss leaves black in the parent; a missed reflected ray lets its sibling start.
        if (T.Type == RayType::v)
          I = Color();
        else if (T.Type == RayType::r)
          fReflected = 1;
      } else {
        T.n = T.Obj->Normal(T.P);
        if ((T.n & T.Dir) > 0) T.n = -T.n;
        // On a full stack the record gets no children at all.
        if (!S.Full()) {
          SI.Type = RayType::r;
          SI.Obj = nullptr;
          SI.Dir = Reflected(T.Dir, T.n);
          SI.P = T.P;
          SI.d = 0;
          SI.It = SI.Is = Color();
          SI.M = T.M;
          S << SI;
        }
        continue;
      }
    } else {
      // Both children are done: shade the record and report to its parent.
      I = GetI(T);
      if (T.Type == RayType::r) {
        T.Link->Is = I;
        fReflected = 1;
      } else if (T.Type == RayType::p) {
        T.Link->It = I;
      }
    }
    if (fReflected) {
      // The reflected child of the record below is done; its refracted sibling is due.
      const StackItem& Base = *T.Link;
      const auto m = static_cast<signed char>(Base.Obj->M12 - Base.M);
      double eta = Material(Base.M).Eta / Material(m).Eta;
      // Total internal reflection makes no refracted child.
      if (Refracted(Base.Dir, Base.n, eta, T.Dir)) {
        T.Type = RayType::p;
        T.Obj = nullptr;
        T.P = Base.P;
        T.d = 0;
        T.It = T.Is = Color();
        T.M = m;
        continue;
      }
    }
    S.Drop();
  }
  return I.Clip();
}

namespace {

// The highlight (S.Rj)^p. A negative cosine with an exponent that is not a whole number has no
// real power: such a highlight is left out instead of turning the colour into NaN (which Clip
// would make white).
double Highlight(double cosine, double p) {
  if (cosine < 0 && p != std::floor(p)) return 0;
  return std::pow(cosine, p);
}

}  // namespace

Color Scene::GetI(const StackItem& SI) const {
  Color I;
  const SurfaceProperty SP = SI.Obj->SP;
  const Color& Ic = SI.Obj->I;
  for (const Light* L = Lights; L; L = L->Next) {
    Vector Lj = Normalize(Vector(SI.P, L->C));
    Color Ij = L->I;
    signed char flag = 1;
    // The shadow path, from the light to the point through the media on the way. The path's
    // direction never changes, so its ray is built once and only its origin moves on.
    Vector V(L->C, SI.P);
    double dt = !V;
    signed char m = 0;
    Ray path(L->C, V);
    double d;
    Point P;
    // The light arrives when the path runs out of surfaces or of distance; the remaining
    // distance is tested before the search, which gives the same result with one search less.
    while (dt > HitTolerance) {
      const Object* Obj = Intersect(path, d, P);
      if (Obj == nullptr) break;
      path.P = P;
      // Absorption in medium m over the segment just crossed; without absorption the factor
      // is exactly 1.
      const double kabs = Material(m).Kabs;
      if (kabs != 0) Ij = Ij * std::exp(kabs * (-d));
      if (!(Ij.R > 0.05 || Ij.G > 0.05 || Ij.B > 0.05)) {
        flag = 0;
        break;
      }
      m = static_cast<signed char>(Obj->M12 - m);
      dt = dt - d;
    }
    if (!flag) continue;
    Ij.Clip();
    Vector S = -SI.Dir;
    Vector Rj = Reflected(-Lj, SI.n);
    // Diffuse and highlight; neither cosine is clamped, so a light behind the surface darkens.
    I = I + ((Ic * SP.Kd) * Ij) * (SI.n & Lj);
    I = I + (SP.Ks * Ij) * Highlight(S & Rj, SP.p);
  }
  I = ((I + (SP.Ka * Color(1, 1, 1)) * Ic) + SP.Ks * SI.Is) + SP.Kt * SI.It;
  // Absorption along the ray that reached this point, which is nothing in a clear medium.
  const double kabs = Material(SI.M).Kabs;
  if (kabs != 0) I = I * std::exp(kabs * (-SI.d));
  I.Clip();
  return I;
}
