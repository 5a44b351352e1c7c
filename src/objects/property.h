#pragma once
// The look of a surface and the optical constants of a medium. Media are named by codes:
// 0 air, 1 liquid, 2 glass; any other code is empty space.
#include "math/color.h"

// Shading coefficients of a surface.
class SurfaceProperty {
public:
  double Ka = 0;  // ambient: Ka * I under white ambient light
  double Kd = 0;  // diffuse (Lambert) term of each light, applied to I
  double Ks = 0;  // highlight of each light and the colour of the reflected ray
  double Kt = 0;  // colour of the refracted ray
  double p = 0;   // exponent of the highlight

  constexpr SurfaceProperty() = default;
  constexpr SurfaceProperty(double ka, double kd, double ks, double kt, double P)
      : Ka(ka), Kd(kd), Ks(ks), Kt(kt), p(P) {}
};

// Optical constants of a medium.
class Material {
public:
  double Eta = 1;   // refractive index
  double Kabs = 0;  // light that travels d in the medium is multiplied by exp(-Kabs * d)

  constexpr Material() = default;
  constexpr Material(double eta, double kabs) : Eta(eta), Kabs(kabs) {}
  // The medium of a code, with the current m_Water and m_Glass for codes 1 and 2.
  explicit Material(signed char No);
};

// The look of the glass and of the liquid, shared by the scene builders, the commands and
// the shading.
extern SurfaceProperty Surf_Glass;  // glass surfaces that face air
extern SurfaceProperty Surf_Water;  // surfaces that bound the liquid
extern Material m_Glass;            // medium code 2
extern Material m_Water;            // medium code 1
extern Color Color_Glass;
extern Color Color_Water;
