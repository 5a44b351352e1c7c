/*
 * Turns the batch renderer's command line into a checked set of options and then into settings of
 * the application, and holds the usage and help texts. Parsing fills the options word by word and
 * stops at the first wrong one; failures are returned as false with a reason, and nothing is
 * printed here. The thread count is settled separately after parsing, because the environment and
 * the core count matter only when no option gave one. Applying comes last and relies on the ranges
 * and the vessel number having been checked by the parser.
 */
#include "app/renderoptions.h"

#include <sched.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <thread>
#include <utility>

#include "app/application.h"
#include "app/commands.h"
#include "app/parameters.h"
#include "app/vessels.h"

namespace {

// The vessels' numbers for the usage, "1|2|3|4".
std::string VesselNumbers() {
  std::string numbers;
  for (const VesselKind& v : Vessels)
    numbers += (numbers.empty() ? "" : "|") + std::to_string(v.Number);
  return numbers;
}

// A help line: the option and its words, the words broken at the blanks into lines of at
// most HelpWidth characters, each beyond the first indented to the words' column.
constexpr size_t HelpWidth = 80, HelpColumn = 25;

std::string HelpLine(const std::string& option, const std::string& words) {
  std::string line = "  " + option;
  // At least one blank follows the option even when it reaches past the words' column; the first
  // line then simply has less room for words.
  line.resize(std::max(line.size() + 1, HelpColumn), ' ');
  std::string text;
  size_t start = 0;
  while (start < words.size()) {
    size_t end = words.size();
    // The search for a blank begins one past the last character that fits, since the blank itself
    // is not printed. With a prefix of 25 the room is 55, so a blank at start + 55 still gives a
    // full line of exactly 80.
    if (line.size() + end - start > HelpWidth)
      end = words.rfind(' ', start + HelpWidth - line.size());
    // No blank within the room means a single word longer than the line: it is kept whole up to
    // its next blank, or to the end of the words, and the line runs over. This also keeps end
    // beyond start, so the loop always advances.
    if (end == std::string::npos || end <= start) end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    text += line + words.substr(start, end - start) + "\n";
    line.assign(HelpColumn, ' ');
    // Steps over the blank at which the line was broken; after the last piece this passes the size
    // and ends the loop.
    start = end + 1;
  }
  return text;
}

// The vessels by name, the one the program starts with marked.
std::string VesselNames() {
  std::string names;
  for (const VesselKind& v : Vessels) {
    if (!names.empty()) names += ", ";
    names += v.Name;
    if (v.Number == StartVessel) names += " (default)";
  }
  return names;
}

// The vessels that take a number of facets, by name.
std::string FacetedNames() {
  std::string names;
  for (const VesselKind& v : Vessels)
    if (v.Faceted) names += (names.empty() ? "" : ", ") + std::string(v.Name);
  return names;
}

const std::string Usage =
    "usage: bokal-render [--vessel " + VesselNumbers() +
    "] [--facets N] [--alfa DEGREES] [--light X,Y,Z,I]\n"
    "                    [--liquid-preset 1|2|3|4] [--glass Eta,Kabs,Ka,Kd,Ks,Kt,p,R,G,B]\n"
    "                    [--liquid Eta,Kabs,Ka,Kd,Ks,Kt,p,R,G,B] [--mode 110|111|112]\n"
    "                    [--scale 1-8] [--png] [-o|--output FILE.tga|FILE.png]\n"
    "                    [--threads N] [--quiet]\n"
    "       bokal-render --help | --version\n";

const std::string Help =
    "Renders one picture of a glass vessel, as the desktop of bokal would, into\n"
    "PICT/pictNNNN.tga below the current folder, with its report PICT/pictNNNN.dat.\n"
    "\n" +
    HelpLine("--vessel " + VesselNumbers(), VesselNames()) +
    HelpLine("--facets N", "facets of the " + FacetedNames() + " (10; " +
                               std::to_string(MinFacets) + " to " + std::to_string(MaxFacets) +
                               ")") +
    "  --alfa DEGREES         the camera's elevation (outside 0-90 it becomes 10)\n"
    "  --light X,Y,Z,I        the light's position and intensity\n"
    "  --liquid-preset 1|2|3|4  vodka, red wine, tarragon (the start liquid), milk\n"
    "  --glass, --liquid Eta,Kabs,Ka,Kd,Ks,Kt,p,R,G,B\n"
    "                         refractive index, absorption, ambient, diffuse, specular\n"
    "                         and transmission coefficients, highlight exponent, colour\n"
    "  --mode 110|111|112     the VESA mode to render in\n"
    "  --scale N              N times the resolution, N*200 x N*480 pixels (1 to 8)\n"
    "  -o, --output FILE      write just FILE (.tga or .png) and its report FILE's name\n"
    "                         with .dat, leaving PICT/ and its counter alone\n"
    "  --threads N            trace on N threads, 1 to 1024 (unless given, BOKAL_THREADS,\n"
    "                         else one per core); the picture is the same on any number\n"
    "  --png                  also write the picture as PNG\n"
    "  --quiet                no progress bar, no file names\n"
    "  --help                 print this help and end\n"
    "  --version              print the version and end\n"
    "\n"
    "A wrong option or value ends with status 2 and writes nothing.\n";

// The value of parameter `command` given as `text`, which `what` names ("--alfa", "Ka of
// --glass"); false, with the reason in `why`, for a value that the parameter does not take.
bool Value(uint16_t command, const std::string& text, const std::string& what, double& x,
           std::string& why) {
  if (ParameterValue(command, text.c_str(), x)) return true;
  why = "wrong value '" + text + "' for " + what + ": " + ParameterRange(command);
  return false;
}

// The values of the parameters `commands` given as one text, separated by commas.
template <size_t N>
bool Values(const uint16_t (&commands)[N], const std::string& option, const std::string& text,
            std::array<double, N>& values, std::string& why) {
  // Counting the commas first guarantees that the loop below finds a piece for each of the N
  // parameters. Two commas in a row still count, and the empty piece between them is left to the
  // parameter's own rule.
  if (size_t(std::count(text.begin(), text.end(), ',')) != N - 1) {
    why = "wrong value '" + text + "' for " + option + ": " + std::to_string(N) +
          " numbers separated by commas";
    return false;
  }
  size_t start = 0;
  for (size_t i = 0; i < N; ++i) {
    // The last piece has no comma after it and ends with the text. For "0,10,5,1" the commas are
    // at 1, 4 and 6, so the pieces start at 0, 2, 5 and 7.
    const size_t comma = std::min(text.find(',', start), text.size());
    if (!Value(commands[i], text.substr(start, comma - start),
               ParameterName(commands[i]) + " of " + option, values[i], why))
      return false;
    start = comma + 1;
  }
  return true;
}

// One of the given words; its position in the list, from 0.
int Choice(const std::string& text, std::initializer_list<const char*> words) {
  int i = 0;
  for (const char* w : words) {
    // The whole text must match, so "01" or "1 " is refused where "1" is listed.
    if (text == w) return i;
    ++i;
  }
  return -1;
}

}  // namespace

// These pointers refer into the two strings above, which must therefore be defined first: within
// one source file such objects are initialised in the order of their definitions. The strings are
// constant and last as long as the program, so the pointers stay valid.
const char* const RenderUsage = Usage.c_str();
const char* const RenderHelp = Help.c_str();

bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& o, std::string& why) {
  for (int i = 0; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "-o") name = "--output";
    std::optional<std::string> value;
    // Only a word beginning with "--" is split, and only at its first '=', so "--output=a=b.tga"
    // gives the value "a=b.tga". The short form is renamed before this and takes its value from
    // the next word alone: "-o=a.tga" ends up as an unknown option.
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.erase(eq);
    }
    static const std::pair<const char*, bool RenderOptions::*> flags[] = {
        {"--png", &RenderOptions::Png},
        {"--quiet", &RenderOptions::Quiet},
        {"--help", &RenderOptions::Help},
        {"--version", &RenderOptions::Version}};
    if (const auto flag = std::find_if(std::begin(flags), std::end(flags),
                                       [&](const auto& f) { return name == f.first; });
        flag != std::end(flags)) {
      if (value) {
        why = name + " takes no value";
        return false;
      }
      // Parsing goes on after --help and --version too, so a wrong word later on the line is still
      // refused.
      o.*(flag->second) = true;
      continue;
    }
    static const char* const valued[] = {"--vessel",        "--facets", "--alfa",   "--light",
                                         "--liquid-preset", "--glass",  "--liquid", "--mode",
                                         "--scale",         "--output", "--threads"};
    // Checked before a value is fetched, so that an unknown last word is reported as unknown and
    // not as lacking a value. A name added to this list needs its own branch below; without one it
    // would reach the innermost else and be read as --liquid.
    if (std::find(std::begin(valued), std::end(valued), name) == std::end(valued)) {
      why = "unknown option '" + name + "'";
      return false;
    }
    if (!value) {
      if (i + 1 == argc) {
        why = name + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    bool ok;
    if (name == "--vessel") {
      const auto v = std::find_if(Vessels.begin(), Vessels.end(), [&](const VesselKind& k) {
        return *value == std::to_string(k.Number);
      });
      ok = v != Vessels.end();
      if (ok) o.Vessel = v->Number;
    } else if (name == "--liquid-preset") {
      const int v = Choice(*value, {"1", "2", "3", "4"});
      ok = v >= 0;
      o.LiquidPreset = v + 1;
    } else if (name == "--mode") {
      const int v = Choice(*value, {"110", "111", "112"});
      ok = v >= 0;
      // The words are hexadecimal mode numbers: "112" is at position 2 and gives 0x112. A miss
      // leaves a meaningless number behind, but the call then returns false.
      o.Mode = 0x110 + v;
    } else if (name == "--scale") {
      const int v = Choice(*value, {"1", "2", "3", "4", "5", "6", "7", "8"});
      ok = v >= 0;
      o.Scale = v + 1;
    } else if (name == "--output") {
      // A file name with its kind's extension; the report takes the extension's place.
      const size_t dot = value->size() >= 4 ? value->size() - 4 : 0;
      const size_t slash = value->rfind('/');
      // For a name shorter than four characters dot is 0, and the whole name is compared, which
      // can match neither extension. Case does not matter, so "A.TGA" is taken.
      const char* extension = value->c_str() + dot;
      ok = (strcasecmp(extension, ".tga") == 0 || strcasecmp(extension, ".png") == 0) &&
           (slash == std::string::npos || slash < dot);
      o.Output = *value;
    } else if (name == "--threads") {
      ok = ThreadCount(*value, o.Threads);
    } else {
      // The parameters: each value by its command's rule, with its own reason when refused.
      bool taken;
      double x;
      if (name == "--facets") {
        taken = Value(cmFacets, *value, name, x, why);
        o.Facets = x;
      } else if (name == "--alfa") {
        taken = Value(cmCameraAngle, *value, name, x, why);
        o.Alfa = x;
      } else if (name == "--light") {
        std::array<double, 4> v;
        taken = Values(LightCommands, name, *value, v, why);
        o.Light = v;
      } else {
        std::array<double, 10> v;
        taken = Values(name == "--glass" ? GlassCommands : LiquidCommands, name, *value, v, why);
        (name == "--glass" ? o.Glass : o.Liquid) = v;
      }
      // The reason has already been written by Value or Values, so these options bypass the
      // general message below.
      if (!taken) return false;
      continue;
    }
    if (!ok) {
      why = "wrong value '" + *value + "' for " + name;
      return false;
    }
  }
  return true;
}

bool ThreadCount(const std::string& text, int& threads) {
  // Digits alone, at most four of them, keep std::stoi from throwing or overflowing. Leading zeros
  // are allowed within that length: "0008" is 8, "00008" is refused.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const int n = std::stoi(text);
  if (n < 1 || n > MaxThreads) return false;
  threads = n;
  return true;
}

int AvailableCores() {
  int cores = 0;
  // The page's C library declares the affinity call but has none.
#if defined(CPU_COUNT) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  // Counts the cores the process is allowed to use, so one bound to 2 cores of 16 gets 2. If the
  // call fails, the count stays 0 and the library's figure is used instead.
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
  if (cores <= 0) cores = int(std::thread::hardware_concurrency());
  // The library may answer 0 when it cannot tell, which becomes 1 here.
  return std::clamp(cores, 1, MaxThreads);
}

bool ResolveThreads(int& threads, std::string& why) {
  // ThreadCount never yields 0, so 0 reliably means that no option was given. Otherwise the
  // environment variable is not even read, and a bad value in it goes unreported.
  if (threads != 0) return true;
  if (const char* value = std::getenv(ThreadsVariable)) {
    // A variable that is set but empty counts as a wrong value, not as absent.
    if (ThreadCount(value, threads)) return true;
    why = std::string("wrong value '") + value + "' for " + ThreadsVariable;
    return false;
  }
  threads = AvailableCores();
  return true;
}

bool TakeThreadsOption(int& argc, char** argv, int& threads, std::string& why) {
  const std::string name = "--threads";
  int kept = argc > 0 ? 1 : 0;  // the program's name stays
  for (int i = kept; i < argc; ++i) {
    const std::string word = argv[i];
    if (word != name && word.rfind(name + "=", 0) != 0) {
      // The words are moved down in place; kept never exceeds i, so no unread word is overwritten.
      // From "prog -a --threads 4 b" remain "prog -a b" and kept is 3. The option may be repeated,
      // and the last count wins.
      argv[kept++] = argv[i];
      continue;
    }
    std::string value;
    if (word == name) {
      if (i + 1 == argc) {
        why = name + " needs a value";
        return false;
      }
      value = argv[++i];
    } else {
      value = word.substr(name.size() + 1);
    }
    if (!ThreadCount(value, threads)) {
      why = "wrong value '" + value + "' for " + name;
      return false;
    }
  }
  argc = kept;
  // Restores the null pointer that ends argv. On a failure above this is not reached: argc keeps
  // its old value although words may already have moved.
  argv[argc] = nullptr;
  return true;
}

void ApplyRenderOptions(const RenderOptions& o, Application& A) {
  // The preset goes first so that coefficients given with --liquid are stored over it. The mode,
  // output, PNG, quiet and thread options are not handled here and remain the caller's task.
  if (o.LiquidPreset) LiquidPreset(A, o.LiquidPreset);
  if (o.Glass)
    for (size_t i = 0; i < 10; ++i) SetParameter(A, GlassCommands[i], (*o.Glass)[i]);
  if (o.Liquid)
    for (size_t i = 0; i < 10; ++i) SetParameter(A, LiquidCommands[i], (*o.Liquid)[i]);
  // This tests whether the option was given, not its value, so an angle of 0 is stored as well.
  if (o.Alfa) SetParameter(A, cmCameraAngle, *o.Alfa);
  if (o.Light)
    for (size_t i = 0; i < 4; ++i) SetParameter(A, LightCommands[i], (*o.Light)[i]);
  if (o.Facets) SetParameter(A, cmFacets, *o.Facets);
  // The result is used without a null test: the number must be one from the vessel table, as the
  // parser ensures by looking it up there.
  const VesselKind& v = *FindVessel(o.Vessel);
  A.Type = v.Type;
  A.fgr = v.Faceted;
  A.Scale = o.Scale;
}
