#pragma once
// How a value typed for a parameter becomes the program's parameter: the rules of the
// parameter commands, shared by the command interpreter and the batch renderer.
#include <cstdint>
#include <string>

class Application;

// The commands that store the glass and the liquid values, in the order Eta, Kabs, Ka, Kd,
// Ks, Kt, p, R, G, B; those of the light, X, Y, Z, I.
extern const uint16_t GlassCommands[10];
extern const uint16_t LiquidCommands[10];
extern const uint16_t LightCommands[4];

// The facet count that a typed x gives: truncated, then kept in 8 bits (300 gives 44).
signed char FacetCount(double x);
// Stores x by the rule of a parameter command: 15 facets (truncated, kept in 8 bits), the
// glass and liquid values, 61 the camera angle in degrees (outside 0 to 90 it becomes 10),
// 71 to 73 the light's position (X and Z nearer the axis than 100 are pushed out to 100 and
// -100), 74 its intensity. Returns 0 for a number that is no parameter command.
signed char SetParameter(Application& A, uint16_t command, double x);
// The text that the edit line of parameter `command` shows for the value in effect: the
// report's form, six significant digits without trailing zeros, which reads back as the
// same value for every value typed with up to six digits (1.7, 0.01, 11.3099). Empty for a
// number that is no parameter command.
std::string ParameterText(const Application& A, uint16_t command);
// Liquid preset 1 to 4 (commands 51 to 54): replaces the liquid's surface, material and
// colour.
void LiquidPreset(Application& A, int preset);
