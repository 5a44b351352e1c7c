#pragma once
// How a value typed for a parameter becomes the program's parameter: the rules of the
// parameter commands, shared by the command interpreter and the batch renderer, so that both
// programs take the same texts and make the same pictures of them.
#include <cstdint>
#include <string>

class Application;

// The commands that store the glass and the liquid values, in the order Eta, Kabs, Ka, Kd,
// Ks, Kt, p, R, G, B; those of the light, X, Y, Z, I.
extern const uint16_t GlassCommands[10];
extern const uint16_t LiquidCommands[10];
extern const uint16_t LightCommands[4];

// A number as the C locale writes it: an optional sign, decimal digits with an optional
// point, an optional exponent, nothing before or after; finite. "1,5", "0x10", "inf", "nan",
// " 1" and "1e999" are none.
bool ReadNumber(const char* text, double& x);

// Whether `command` stores a parameter.
bool IsParameter(uint16_t command);
// The parameter's value that `text` gives: a number (ReadNumber) within the parameter's range.
// Facets count whole: 3 to 127 once truncated. The glass and liquid values: Eta above 0, Kabs
// and p 0 or more, the coefficients and the colour 0 to 1. The camera's angle: any number (the
// command turns one outside 0 to 90 degrees into 10). The light: X, Y, Z from -1000000 to 1000000
// (the command pushes X and Z nearer the axis than 100 out to 100 and -100), I 0 or more. False for
// a text that is no such value and for a number that is no parameter command.
bool ParameterValue(uint16_t command, const char* text, double& x);
// The parameter's name as the batch renderer's options call it ("Eta", "X", "facets"), and
// its range in words ("a number from 0 to 1"); empty for a number that is no parameter.
std::string ParameterName(uint16_t command);
std::string ParameterRange(uint16_t command);
// Stores x, a value of the parameter's range, by the rule of its command: 15 the facets
// (truncated), the glass and liquid values as they are, 61 the camera angle in degrees
// (outside 0 to 90 it becomes 10), 71 to 73 the light's position (X and Z nearer the axis
// than 100 are pushed out to 100 and -100), 74 its intensity. Returns 0, storing nothing, for
// a value outside the range or a number that is no parameter command.
signed char SetParameter(Application& A, uint16_t command, double x);
// The text that the edit line of parameter `command` shows for the value in effect: the
// report's form, six significant digits without trailing zeros, which reads back as the
// same value for every value typed with up to six digits (1.7, 0.01, 11.3099). Empty for a
// number that is no parameter command.
std::string ParameterText(const Application& A, uint16_t command);
// Liquid preset 1 to 4 (commands 51 to 54): replaces the liquid's surface, material and
// colour.
void LiquidPreset(Application& A, int preset);
