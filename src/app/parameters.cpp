#include "app/parameters.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "app/application.h"
#include "app/commands.h"
#include "objects/property.h"

const uint16_t GlassCommands[10] = {cmGlassEta, cmGlassKabs, cmGlassKa, cmGlassKd, cmGlassKs,
                                    cmGlassKt,  cmGlassP,    cmGlassR,  cmGlassG,  cmGlassB};
const uint16_t LiquidCommands[10] = {cmLiquidEta, cmLiquidKabs, cmLiquidKa, cmLiquidKd, cmLiquidKs,
                                     cmLiquidKt,  cmLiquidP,    cmLiquidR,  cmLiquidG,  cmLiquidB};
const uint16_t LightCommands[4] = {cmLightX, cmLightY, cmLightZ, cmLightI};

signed char FacetCount(double x) {
  return std::isfinite(x) ? static_cast<signed char>(int(std::fmod(std::trunc(x), 256.0))) : 0;
}

namespace {

// Where the ten values of the glass or the liquid are kept, in the order of their commands.
std::array<double*, 10> Values(SurfaceProperty& S, Material& M, Color& C) {
  return {&M.Eta, &M.Kabs, &S.Ka, &S.Kd, &S.Ks, &S.Kt, &S.p, &C.R, &C.G, &C.B};
}

// The value of a glass or liquid command; null for any other number.
double* Value(uint16_t command) {
  for (size_t i = 0; i < 10; ++i) {
    if (command == GlassCommands[i]) return Values(Surf_Glass, m_Glass, Color_Glass)[i];
    if (command == LiquidCommands[i]) return Values(Surf_Water, m_Water, Color_Water)[i];
  }
  return nullptr;
}

// X and Z of the light nearer the vessel's axis than this are pushed out to it.
constexpr double LightDistance = 100;

double PushedOut(double x, double to) { return -LightDistance < x && x < LightDistance ? to : x; }

// A parameter with a rule of its own: how a typed value is stored, and the value in effect.
struct Rule {
  uint16_t Command;
  void (*Set)(Application& A, double x);
  double (*Get)(const Application& A);
};

const Rule Rules[] = {
    {cmFacets, [](Application& A, double x) { A.grcount = FacetCount(x); },
     [](const Application& A) { return double(A.grcount); }},
    // An angle outside 0 to 90 degrees, also a text such as "nan", becomes 10 degrees.
    {cmCameraAngle,
     [](Application& A, double x) { A.Alfa = (x >= 0 && x <= 90 ? x : 10) * M_PI / 180; },
     [](const Application& A) { return A.Alfa * 180 / M_PI; }},
    {cmLightX, [](Application& A, double x) { A.L.C.X = PushedOut(x, LightDistance); },
     [](const Application& A) { return A.L.C.X; }},
    {cmLightY, [](Application& A, double x) { A.L.C.Y = x; },
     [](const Application& A) { return A.L.C.Y; }},
    {cmLightZ, [](Application& A, double x) { A.L.C.Z = PushedOut(x, -LightDistance); },
     [](const Application& A) { return A.L.C.Z; }},
    {cmLightI, [](Application& A, double x) { A.L.I = Color(x, x, x); },
     [](const Application& A) { return A.L.I.R; }},
};

const Rule* FindRule(uint16_t command) {
  for (const Rule& r : Rules)
    if (r.Command == command) return &r;
  return nullptr;
}

}  // namespace

signed char SetParameter(Application& A, uint16_t command, double x) {
  if (double* value = Value(command)) {
    *value = x;
    // The colours go through their setters, as their commands store them.
    A.SetGlassColor(Color_Glass);
    A.SetWaterColor(Color_Water);
  } else if (const Rule* rule = FindRule(command)) {
    rule->Set(A, x);
  } else {
    return 0;
  }
  return 1;
}

std::string ParameterText(const Application& A, uint16_t command) {
  double x;
  if (const double* value = Value(command))
    x = *value;
  else if (const Rule* rule = FindRule(command))
    x = rule->Get(A);
  else
    return "";
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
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
