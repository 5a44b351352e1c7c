#include "app/parameters.h"

#include <cmath>

#include "app/application.h"
#include "objects/property.h"

const uint16_t GlassCommands[10] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 210};
const uint16_t LiquidCommands[10] = {31, 32, 33, 34, 35, 36, 37, 38, 39, 310};

signed char FacetCount(double x) {
  return std::isfinite(x) ? static_cast<signed char>(int(std::fmod(std::trunc(x), 256.0))) : 0;
}

signed char SetParameter(Application& A, uint16_t command, double x) {
  switch (command) {
    case 15: A.grcount = FacetCount(x); break;
    case 21: m_Glass.Eta = x; break;
    case 22: m_Glass.Kabs = x; break;
    case 23: Surf_Glass.Ka = x; break;
    case 24: Surf_Glass.Kd = x; break;
    case 25: Surf_Glass.Ks = x; break;
    case 26: Surf_Glass.Kt = x; break;
    case 27: Surf_Glass.p = x; break;
    case 28: Color_Glass.R = x; A.SetGlassColor(Color_Glass); break;
    case 29: Color_Glass.G = x; A.SetGlassColor(Color_Glass); break;
    case 210: Color_Glass.B = x; A.SetGlassColor(Color_Glass); break;
    case 31: m_Water.Eta = x; break;
    case 32: m_Water.Kabs = x; break;
    case 33: Surf_Water.Ka = x; break;
    case 34: Surf_Water.Kd = x; break;
    case 35: Surf_Water.Ks = x; break;
    case 36: Surf_Water.Kt = x; break;
    case 37: Surf_Water.p = x; break;
    case 38: Color_Water.R = x; A.SetWaterColor(Color_Water); break;
    case 39: Color_Water.G = x; A.SetWaterColor(Color_Water); break;
    case 310: Color_Water.B = x; A.SetWaterColor(Color_Water); break;
    case 61: {
      double a = x;
      if (!(a >= 0 && a <= 90)) a = 10;  // also a text such as "nan"
      A.Alfa = a * M_PI / 180;
      break;
    }
    case 71:
      A.L.C.X = x;
      if (-100 < x && x < 100) A.L.C.X = 100;
      break;
    case 72: A.L.C.Y = x; break;
    case 73:
      A.L.C.Z = x;
      if (-100 < x && x < 100) A.L.C.Z = -100;
      break;
    case 74: A.L.I = Color(x, x, x); break;
    default: return 0;
  }
  return 1;
}

void LiquidPreset(Application& A, int preset) {
  struct Preset {
    SurfaceProperty Surf;
    Material M;
    Color C;
  };
  static const Preset presets[4] = {
      {SurfaceProperty(0, 0, 0.5, 1, 10), Material(1.36, 0), Color(0, 0, 0)},
      {SurfaceProperty(1, 0, 0.5, 1, 10), Material(1.36, 0), Color(1, 0, 0)},
      {SurfaceProperty(1, 0, 0.5, 1, 10), Material(1.33, 0), Color(0, 1, 0)},
      {SurfaceProperty(1, 0.2, 0.2, 0.2, 50), Material(1.33, 0.2), Color(1, 1, 1)},
  };
  const Preset& p = presets[preset - 1];
  Surf_Water = p.Surf;
  m_Water = p.M;
  A.SetWaterColor(p.C);
}

void RenderVessel(Application& A) {
  switch (A.Type) {
    case 1:
      if (A.fgr)
        A.Type4();
      else
        A.Type1();
      break;
    case 2: A.Type2(); break;
    case 3: A.Type3(); break;
  }
}
