#pragma once
// The command line of the batch renderer: which vessel, the values that differ from the
// start values, the display mode, the picture's scale, whether to write a PNG copy as well,
// the output file, the threads of the frame loop and whether to stay quiet; or a request for
// the usage or the version.
#include <array>
#include <optional>
#include <string>

#include "app/vessels.h"

class Application;

struct RenderOptions {
  int Vessel = StartVessel;  // the number of a vessel of the vessel table
  std::optional<double> Facets;
  std::optional<double> Alfa;                           // degrees
  std::optional<std::array<double, 4>> Light;           // X, Y, Z, intensity
  int LiquidPreset = 0;                                 // 1 to 4; 0 none
  std::optional<std::array<double, 10>> Glass, Liquid;  // Eta, Kabs, Ka, Kd, Ks, Kt, p, R, G, B
  int Mode = 0;   // 0x110 to 0x112; 0 the first the card offers
  int Scale = 1;  // 1 to 8: the picture's size in 200 × 480 pixels
  bool Png = false;
  std::string Output;                  // -o: the one file to write, .tga or .png; empty for PICT
  int Threads = 0;                     // 1 to MaxThreads; 0 until chosen (ResolveThreads)
  bool Quiet = false;                  // no progress bar, no file names
  bool Help = false, Version = false;  // print the usage or the version, and end
};

inline constexpr int MaxThreads = 1024;
// The environment variable that chooses the threads when no option does.
inline constexpr const char* ThreadsVariable = "BOKAL_THREADS";

extern const char* const RenderUsage;
// The usage with a line on each option, for --help.
extern const char* const RenderHelp;

// Reads the options after the program name. An option's value is the next word, whatever it
// begins with, or follows '='. False, with the reason in `why`, for an unknown option, a
// missing value or a value that the option does not take: the parameters take the values
// that the desktop's edit lines take (ParameterValue), and the reason names the parameter.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& o, std::string& why);
// A thread count as the option and the environment variable give it: a whole number from 1
// to MaxThreads, written in decimal digits alone.
bool ThreadCount(const std::string& text, int& threads);
// The cores this process may run on (at least 1, at most MaxThreads).
int AvailableCores();
// Chooses the thread count once, where the options are read: `threads` as given, else
// BOKAL_THREADS, else AvailableCores(); false, with the reason in `why`, for a value of
// BOKAL_THREADS that is no thread count.
bool ResolveThreads(int& threads, std::string& why);
// Takes the words "--threads N" or "--threads=N" after the program's name out of argv, so that
// the desktop's own switch never sees them, and stores N; false, with the reason in `why`, for
// a missing or bad value.
bool TakeThreadsOption(int& argc, char** argv, int& threads, std::string& why);
// Stores the values by the rules of the desktop's commands, in the order preset, glass,
// liquid, angle, light, then the facets and the scene type.
void ApplyRenderOptions(const RenderOptions& o, Application& A);
