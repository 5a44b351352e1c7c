// Shading and tracing: the tree of reflected and refracted rays, walked with an explicit
// stack, each hit shaded after both of its children (post-order).
#include <cmath>
#include <cstring>

#include "objects/property.h"
#include "trace/optics.h"
#include "trace/scene.h"

namespace {

// The direction of the primary rays, the camera's, the same for every pixel of a frame: its
// unit form (as Ray(P, Dir) normalizes it) and its component reciprocals, made again only when
// the direction changes.
struct PrimaryDirection {
  Vector Given, Unit, Inv = Reciprocal(Vector());
  void Take(const Vector& dir) {
    if (std::memcmp(&dir, &Given, sizeof dir) == 0) return;
    Given = dir;
    Unit = NormalizeUnit(dir);
    Inv = Reciprocal(Unit);
  }
};
thread_local PrimaryDirection primary;

}  // namespace

Color Scene::Trace(Ray R) const {
  // Intersects the pending ray of record X along dir, X.Dir normalized as Ray(X.P, X.Dir)
  // would: on a hit X holds the hit and the normal there, turned against the ray.
  auto Expand = [this](StackItem& X, const Vector& dir) {
    Ray ray;
    ray.P = X.P;
    ray.Dir = dir;
    X.Obj = Intersect(ray, X.d, X.P);
    if (X.Obj == nullptr) return false;
    X.n = X.Obj->Normal(X.P);
    if ((X.n & X.Dir) > 0) X.n = -X.n;
    return true;
  };
  // The same for a ray of the tree, whose direction, reflected or refracted, is of about unit
  // length already.
  auto ExpandChild = [&Expand](StackItem& X) { return Expand(X, NormalizeUnit(X.Dir)); };
  // The refracted child of the expanded record Base, pending in X; false on total internal
  // reflection, which makes none.
  auto RefractedChild = [](const StackItem& Base, StackItem& X) {
    const auto m = static_cast<signed char>(Base.Obj->M12 - Base.M);
    double eta = Material(Base.M).Eta / Material(m).Eta;
    if (!Refracted(Base.Dir, Base.n, eta, X.Dir)) return false;
    X.Type = RayType::p;
    X.Obj = nullptr;
    X.P = Base.P;
    X.d = 0;
    X.It = X.Is = Color();
    X.M = m;
    return true;
  };

  // A primary ray that passes the box around the whole scene by hits nothing: black.
  primary.Take(R.Dir);
  if (Misses(Extent, R.P, primary.Inv)) return Color();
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
  // A ray is intersected before its record is pushed: the record of a ray that hits nothing
  // would be pushed and popped again with nothing done between, and leave black. And the top
  // record is worked on where it lies: the record of a finished reflected ray becomes its
  // refracted sibling, which stands for a pop and a push of the same record. So the heap
  // changes (and is checked) only where a ray that hits gets a record, or a record is freed.
  if (!Expand(SI, primary.Unit)) return Color();
  S << SI;
  // The top record has just been expanded: its children are due. Otherwise they are done.
  signed char fNew = 1;
  while (!S.Empty()) {
    StackItem& T = *S.Look();
    if (fNew) {
      // On a full stack the record gets no children at all.
      fNew = 0;
      if (S.Full()) continue;
      SI.Type = RayType::r;
      SI.Obj = nullptr;
      SI.Dir = Reflected(T.Dir, T.n);
      SI.P = T.P;
      SI.d = 0;
      SI.It = SI.Is = Color();
      SI.M = T.M;
      // A reflected ray that hits nothing leaves black; its refracted sibling is due at once.
      // (The stack has room for either.)
      fNew = ExpandChild(SI) || (RefractedChild(T, SI) && ExpandChild(SI));
      if (fNew) S << SI;
      continue;
    }
    // Both children are done: shade the record and report to its parent.
    I = GetI(T);
    if (T.Type == RayType::r) {
      T.Link->Is = I;
      // The refracted sibling takes the record over.
      fNew = RefractedChild(*T.Link, T) && ExpandChild(T);
      if (fNew) continue;
    } else if (T.Type == RayType::p) {
      T.Link->It = I;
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
    const Vector toLight(SI.P, L->C);
    Vector Lj = Normalize(toLight);
    Color Ij = L->I;
    signed char flag = 1;
    // The shadow path, from the light to the point through the media on the way. The path's
    // direction never changes, so its ray is built once and only its origin moves on. That
    // direction, Vector(L->C, SI.P) normalized, is -Lj to the bit: the vector is toLight with
    // every component negated, of the same length dt, and Normalize divides by the length. (A
    // path of length 0 is not followed.)
    double dt = !toLight;
    signed char m = 0;
    Ray path;
    path.P = L->C;
    path.Dir = -Lj;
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
