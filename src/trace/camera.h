#pragma once
// The camera of a parallel projection: the centre pixel's ray starts at P, the columns
// advance along I, the rows along J (downwards), and every ray travels along K.
#include "math/point.h"
#include "math/vector.h"

class Camera {
public:
  Point P;
  Vector I{1, 0, 0};
  Vector J{0, -1, 0};
  Vector K{0, 0, 1};

  // Looking along +z, +x to the right, +y up on the screen.
  Camera() = default;
  // At p looking along Dir, with Up upwards on the screen; only the part of Up across Dir
  // matters, and an Up parallel to Dir leaves I and J zero.
  Camera(const Point& p, const Vector& Dir, const Vector& Up) : P(p), K(Normalize(Dir)) {
    I = Normalize(Up && Dir);
    J = -Normalize(K && I);
  }
  // The frame given directly; j points up and is stored pointing down.
  Camera(const Point& p, const Vector& i, const Vector& j, const Vector& k)
      : P(p), I(Normalize(i)), J(-Normalize(j)), K(Normalize(k)) {}
};
