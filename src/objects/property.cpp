// Media codes and the start values of the glass and the liquid.
#include "objects/property.h"

SurfaceProperty Surf_Glass(1, 0.2, 0.5, 0.8, 10);
SurfaceProperty Surf_Water(1, 0, 0.5, 1, 10);
Material m_Glass(1.5, 0.01);
Material m_Water(1.33, 0);
Color Color_Glass(0, 0, 0.3);
Color Color_Water(0, 1, 0);

Material::Material(signed char No) {
  switch (No) {
    case 0: *this = Material(1.00029, 0); break;
    case 1: *this = m_Water; break;
    case 2: *this = m_Glass; break;
    default: *this = Material(1.0, 0);
  }
}
