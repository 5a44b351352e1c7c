#pragma once
// The lights of a scene, linked into its list through Next.
#include "math/color.h"
#include "math/point.h"

class Light {
public:
  Color I;                // intensity
  Point C;                // position
  Light* Next = nullptr;  // next light of the scene

  Light() = default;
};

class PointLight : public Light {
public:
  PointLight(const Point p, Color i) {
    C = p;
    I = i;
  }
};
