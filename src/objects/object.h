#pragma once
// The abstract scene object. Every primitive derives from it as a virtual base, so an object
// reached through two paths holds one Object part.
#include "math/box.h"
#include "math/color.h"
#include "math/point.h"
#include "math/ray.h"
#include "math/vector.h"
#include "objects/property.h"

// The least ray parameter at which a surface counts as hit: a ray leaving a surface must not
// find it again at distance zero.
constexpr double HitTolerance = 0.001;

class Object {
public:
  Color I;                 // own colour: scales the ambient and the diffuse terms
  SurfaceProperty SP;      // shading coefficients
  signed char M = 0;       // medium code of the first side
  signed char M12 = 0;     // sum of the medium codes of both sides: crossing from m enters M12 - m
  Object* Next = nullptr;  // next object of the scene's list
  Box Extent;              // where the object can be hit: its Bounds, taken when it joins a scene

  virtual ~Object() = default;

  // Whether the ray meets the surface at a ray parameter beyond HitTolerance. On a hit, d is
  // the parameter (the distance, the direction being a unit vector) and P the hit point; a
  // miss may leave the values of a rejected candidate in them.
  virtual signed char Intersect(const Ray& ray, double& d, Point& P) const = 0;
  // The unit normal at a point of the surface, in either orientation.
  virtual Vector Normal(const Point& P) const = 0;
  // A box around every point where the object can be hit; unbounded unless the shape says
  // otherwise. The shape must not change after the object joined a scene.
  virtual Box Bounds() const { return Box(); }
  // Gives the object its colour, coefficients and the media on its two sides.
  virtual void Eigenschaft(const Color& c, signed char m1, signed char m2,
                           const SurfaceProperty& sp) {
    M = m1;
    M12 = static_cast<signed char>(m1 + m2);
    I = c;
    SP = sp;
  }
};
