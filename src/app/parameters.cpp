#include "app/parameters.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "app/application.h"
#include "app/commands.h"
#include "objects/property.h"

const uint16_t GlassCommands[10] = {cmGlassEta, cmGlassKabs, cmGlassKa, cmGlassKd, cmGlassKs,
                                    cmGlassKt,  cmGlassP,    cmGlassR,  cmGlassG,  cmGlassB};
const uint16_t LiquidCommands[10] = {cmLiquidEta, cmLiquidKabs, cmLiquidKa, cmLiquidKd, cmLiquidKs,
                                     cmLiquidKt,  cmLiquidP,    cmLiquidR,  cmLiquidG,  cmLiquidB};
const uint16_t LightCommands[4] = {cmLightX, cmLightY, cmLightZ, cmLightI};

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Past the digits at p.
const char* Digits(const char* p) {
  while (IsDigit(*p)) ++p;
  return p;
}

}  // namespace

bool ReadNumber(const char* text, double& x) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  const char* whole = p;
  p = Digits(p);
  bool digits = p > whole;
  if (*p == '.') {
    const char* fraction = ++p;
    p = Digits(p);
    digits = digits || p > fraction;
  }
  if (!digits) return false;
  if (*p == 'e' || *p == 'E') {
    if (*++p == '+' || *p == '-') ++p;
    const char* exponent = p;
    p = Digits(p);
    if (p == exponent) return false;
  }
  if (*p) return false;
  // The programs keep the C locale, whose strtod reads this syntax whole; a number that it
  // does not read whole is refused rather than misread.
  char* end;
  const double v = std::strtod(text, &end);
  if (*end || !std::isfinite(v)) return false;
  x = v;
  return true;
}

namespace {

// The values a parameter takes, both bounds included, and the words for them.
struct Range {
  double Min, Max;
  const char* Words;
};

constexpr double Infinity = std::numeric_limits<double>::infinity();
// The light stands at most this far from the vessel on each axis: much farther, and the
// squares of its distance run out of the range of a double, so that it would light nothing.
constexpr double LightReach = 1e6;

constexpr Range AboveZero{std::numeric_limits<double>::denorm_min(), Infinity, "a number above 0"};
constexpr Range FromZero{0, Infinity, "a number from 0 up"};
constexpr Range ZeroToOne{0, 1, "a number from 0 to 1"};
constexpr Range AnyNumber{-Infinity, Infinity, "a number"};
constexpr Range LightPlace{-LightReach, LightReach, "a number from -1000000 to 1000000"};
constexpr Range FacetCount{MinFacets, MaxFacets, "a number from 3 to 127 (a fraction is dropped)"};

// X and Z of the light nearer the vessel's axis than this are pushed out to it.
constexpr double LightDistance = 100;

double PushedOut(double x, double to) { return -LightDistance < x && x < LightDistance ? to : x; }

// One parameter: its command, its name, the values it takes, and, for those with a rule of
// their own, how a value is stored and the value in effect. The glass and liquid values have
// no rule: they are stored as they are (Value below).
struct Parameter {
  uint16_t Command;
  const char* Name;
  Range Accepted;
  bool Whole = false;  // counted whole: truncated towards zero, then held to the range
  void (*Set)(Application& A, double x) = nullptr;
  double (*Get)(const Application& A) = nullptr;
};

const Parameter Parameters[] = {
    {cmFacets, "facets", FacetCount, true,
     [](Application& A, double x) { A.grcount = static_cast<signed char>(std::trunc(x)); },
     [](const Application& A) { return double(A.grcount); }},
    {cmGlassEta, "Eta", AboveZero},
    {cmGlassKabs, "Kabs", FromZero},
    {cmGlassKa, "Ka", ZeroToOne},
    {cmGlassKd, "Kd", ZeroToOne},
    {cmGlassKs, "Ks", ZeroToOne},
    {cmGlassKt, "Kt", ZeroToOne},
    {cmGlassP, "p", FromZero},
    {cmGlassR, "R", ZeroToOne},
    {cmGlassG, "G", ZeroToOne},
    {cmGlassB, "B", ZeroToOne},
    {cmLiquidEta, "Eta", AboveZero},
    {cmLiquidKabs, "Kabs", FromZero},
    {cmLiquidKa, "Ka", ZeroToOne},
    {cmLiquidKd, "Kd", ZeroToOne},
    {cmLiquidKs, "Ks", ZeroToOne},
    {cmLiquidKt, "Kt", ZeroToOne},
    {cmLiquidP, "p", FromZero},
    {cmLiquidR, "R", ZeroToOne},
    {cmLiquidG, "G", ZeroToOne},
    {cmLiquidB, "B", ZeroToOne},
    // An angle outside 0 to 90 degrees becomes 10 degrees.
    {cmCameraAngle, "alfa", AnyNumber, false,
     [](Application& A, double x) { A.Alfa = (x >= 0 && x <= 90 ? x : 10) * M_PI / 180; },
     [](const Application& A) { return A.Alfa * 180 / M_PI; }},
    {cmLightX, "X", LightPlace, false,
     [](Application& A, double x) { A.L.C.X = PushedOut(x, LightDistance); },
     [](const Application& A) { return A.L.C.X; }},
    {cmLightY, "Y", LightPlace, false, [](Application& A, double x) { A.L.C.Y = x; },
     [](const Application& A) { return A.L.C.Y; }},
    {cmLightZ, "Z", LightPlace, false,
     [](Application& A, double x) { A.L.C.Z = PushedOut(x, -LightDistance); },
     [](const Application& A) { return A.L.C.Z; }},
    {cmLightI, "I", FromZero, false, [](Application& A, double x) { A.L.I = Color(x, x, x); },
     [](const Application& A) { return A.L.I.R; }},
};

const Parameter* Find(uint16_t command) {
  for (const Parameter& p : Parameters)
    if (p.Command == command) return &p;
  return nullptr;
}

bool Accepts(const Parameter& p, double x) {
  const double v = p.Whole ? std::trunc(x) : x;
  return std::isfinite(v) && v >= p.Accepted.Min && v <= p.Accepted.Max;
}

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

}  // namespace

bool IsParameter(uint16_t command) { return Find(command) != nullptr; }

bool ParameterValue(uint16_t command, const char* text, double& x) {
  const Parameter* p = Find(command);
  double v;
  if (!p || !ReadNumber(text, v) || !Accepts(*p, v)) return false;
  x = v;
  return true;
}

std::string ParameterName(uint16_t command) {
  const Parameter* p = Find(command);
  return p ? p->Name : "";
}

std::string ParameterRange(uint16_t command) {
  const Parameter* p = Find(command);
  return p ? p->Accepted.Words : "";
}

signed char SetParameter(Application& A, uint16_t command, double x) {
  const Parameter* p = Find(command);
  if (!p || !Accepts(*p, x)) return 0;
  if (p->Set) {
    p->Set(A, x);
  } else {
    *Value(command) = x;
    // The colours go through their setters, as their commands store them.
    A.SetGlassColor(Color_Glass);
    A.SetWaterColor(Color_Water);
  }
  return 1;
}

std::string ParameterText(const Application& A, uint16_t command) {
  const Parameter* p = Find(command);
  if (!p) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%g", p->Get ? p->Get(A) : *Value(command));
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
