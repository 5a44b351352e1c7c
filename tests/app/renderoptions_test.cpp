/*
 * Checks the command line options of the batch renderer in three stages: the words parsed into a
 * RenderOptions, those options applied to an Application, and the built program run through a
 * shell. The parser tests need no scene: each calls Parse with a fresh RenderOptions and message,
 * then looks at the fields or at the text of the refusal. The usage and help texts are read as
 * data and compared with each other and with the vessel table, so an option or vessel added in one
 * place alone fails here. The apply tests read the scene from the Application and from global
 * liquid variables that ApplyRenderOptions sets.
 */
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "app/application.h"
#include "app/renderoptions.h"
#include "fixture.h"

namespace {

// The words go in without a program name before them, so index 0 is already an option. Only
// pointers are passed, so a string made for the call must live until Parse returns.
bool Parse(std::vector<const char*> words, RenderOptions& o, std::string& why) {
  return ParseRenderOptions(int(words.size()), words.data(), o, why);
}

// A value may start with a dash in either form: "-150,200,-120,0.8" is taken as the next word
// after --light, and -5 after the equals sign of --alfa.
TEST(RenderOptions, ValuesAsTheNextWordOrAfterEquals) {
  RenderOptions o;
  std::string why;
  ASSERT_TRUE(Parse(
      {"--vessel", "4", "--facets=6", "--light", "-150,200,-120,0.8", "--mode", "110", "--png",
       "--alfa=-5", "--liquid-preset", "2", "--glass", "1.5,0.01,1,0.2,0.5,0.8,10,0,0,0.3"},
      o, why))
      << why;
  EXPECT_EQ(o.Vessel, 4);
  EXPECT_EQ(o.Facets, 6);
  ASSERT_TRUE(o.Light);
  EXPECT_EQ(*o.Light, (std::array<double, 4>{-150, 200, -120, 0.8}));
  // The mode's digits are read as hexadecimal without a prefix: "110" gives 0x110, which is 272.
  EXPECT_EQ(o.Mode, 0x110);
  EXPECT_TRUE(o.Png);
  EXPECT_EQ(o.Alfa, -5);
  EXPECT_EQ(o.LiquidPreset, 2);
  ASSERT_TRUE(o.Glass);
  EXPECT_EQ((*o.Glass)[9], 0.3);
  // A preset is kept apart from the liquid's own ten values; choosing one does not fill them in.
  EXPECT_FALSE(o.Liquid);
}

TEST(RenderOptions, NothingGivenKeepsTheStartValues) {
  RenderOptions o;
  std::string why;
  ASSERT_TRUE(Parse({}, o, why));
  EXPECT_EQ(o.Vessel, 3);
  EXPECT_EQ(o.Mode, 0);
  EXPECT_FALSE(o.Png || o.Facets || o.Alfa || o.Light || o.Glass || o.Liquid || o.LiquidPreset);
  EXPECT_EQ(o.Scale, 1);
  EXPECT_FALSE(o.Quiet || o.Help || o.Version);
}

TEST(RenderOptions, ScaleQuietHelpAndVersion) {
  struct Case {
    std::vector<const char*> Words;
    int Scale;
    bool Quiet, Help, Version;
  };
  const Case cases[] = {
      {{"--scale", "1"}, 1, false, false, false},
      {{"--scale=8"}, 8, false, false, false},
      {{"--scale", "4", "--quiet"}, 4, true, false, false},
      {{"--help"}, 1, false, true, false},
      {{"--version"}, 1, false, false, true},
      {{"--vessel", "2", "--help"}, 1, false, true, false},
  };
  for (const Case& c : cases) {
    RenderOptions o;
    std::string why;
    ASSERT_TRUE(Parse(c.Words, o, why)) << why;
    EXPECT_EQ(o.Scale, c.Scale) << testing::PrintToString(c.Words);
    EXPECT_EQ(o.Quiet, c.Quiet) << testing::PrintToString(c.Words);
    EXPECT_EQ(o.Help, c.Help) << testing::PrintToString(c.Words);
    EXPECT_EQ(o.Version, c.Version) << testing::PrintToString(c.Words);
  }
}

// The options a line of the help describes: its words before the description that start with
// a dash, as in "  -o, --output FILE   write ...".
std::vector<std::string> Described(const std::string& line) {
  std::vector<std::string> names;
  if (line.rfind("  -", 0) != 0) return names;
  // The search for three spaces starts at 2 to pass over the indent. In "  -o, --output FILE
  // write" it leaves "-o, --output FILE", which yields -o and --output; FILE has no dash and is
  // dropped. Without such a gap find gives npos and the whole line is read.
  std::istringstream words(line.substr(0, line.find("   ", 2)));
  for (std::string w; words >> w;) {
    if (w.back() == ',') w.pop_back();
    if (w[0] == '-') names.push_back(w.substr(0, w.find_first_of(" =")));
  }
  return names;
}

TEST(RenderOptions, HelpDescribesEveryOptionOfTheUsageOnce) {
  std::map<std::string, int> described;
  std::istringstream help(RenderHelp);
  for (std::string line; std::getline(help, line);)
    for (const std::string& name : Described(line)) ++described[name];
  std::set<std::string> used;
  std::istringstream usage(RenderUsage);
  for (std::string w; usage >> w;) {
    // "[--vessel" becomes "--vessel" here, while a word of plain values such as "1|2|3|4]" is
    // passed over by the next test.
    if (w[0] == '[') w.erase(0, 1);
    if (w[0] != '-') continue;
    // The stream holds its own copy of w, so w can be reused for the parts: "-o|--output" gives
    // both names, and a closing bracket is cut off.
    for (std::istringstream parts(w); std::getline(parts, w, '|');)
      if (w[0] == '-') used.insert(w.substr(0, w.find(']')));
  }
  // With an empty set the loop over the used names would check nothing, so two known options must
  // have been found first.
  ASSERT_TRUE(used.count("--threads") && used.count("-o")) << "the usage is read wrongly";
  // Indexing the map adds a missing name with count 0, so an option absent from the help fails
  // here, as does one described twice.
  for (const std::string& name : used) EXPECT_EQ(described[name], 1) << name;
  for (const auto& [name, count] : described) EXPECT_TRUE(used.count(name)) << name;
}

// Each entry is a whole command line that must fail. Among them are numbers that strtod would
// accept, such as "nan", "inf", "0x10" and " 5", and facet counts that would look valid if cut to
// a byte: 259 would become 3.
TEST(RenderOptions, WrongOptionsAndValues) {
  const std::vector<std::vector<const char*>> wrong = {
      {"--vessel", "5"},
      {"--vessel", "1.0"},
      {"--vessel"},
      {"--colour", "red"},
      {"picture.tga"},
      {"-v", "1"},
      {"--png=yes"},
      {"--light", "1,2,3"},
      {"--light", "1,2,3,4,5"},
      {"--light", "1,,3,4"},
      {"--light="},
      {"--glass", "1,2"},
      {"--alfa", "abc"},
      {"--alfa", "12deg"},
      {"--alfa", "nan"},
      {"--alfa", "inf"},
      {"--facets", "2"},
      {"--facets", "0"},
      {"--facets", "-6"},
      {"--facets", "256"},
      {"--facets", "10000"},
      {"--facets", "259"},
      {"--facets", "128"},
      {"--alfa", "1e999"},
      {"--alfa", "0x10"},
      {"--alfa", "1,5"},
      {"--alfa", " 5"},
      {"--alfa", ""},
      {"--mode", "113"},
      {"--mode", "0x112"},
      {"--liquid-preset", "0"},
      {"--liquid", "1,2,3,4,5,6,7,8,9,x"},
      {"--scale", "0"},
      {"--scale", "9"},
      {"--scale", "2.0"},
      {"--scale", "-2"},
      {"--scale"},
      {"--quiet=yes"},
      {"--help=1"},
      {"--version=2"},
      {"-h"},
  };
  for (const auto& words : wrong) {
    RenderOptions o;
    std::string why;
    EXPECT_FALSE(Parse(words, o, why)) << testing::PrintToString(words);
    EXPECT_FALSE(why.empty());
  }
}

// A value that a parameter does not take is refused with the parameter's name and range, as
// the desktop refuses it.
TEST(RenderOptions, ARefusedValueNamesItsParameter) {
  // In a list the position decides the name: the 2 in third place of --glass is reported as Ka. A
  // list of the wrong length, such as "1,2,3" for --light, has no single value to blame, so the
  // option alone is named.
  const struct {
    std::vector<const char*> Words;
    const char* Named;
  } cases[] = {
      {{"--facets", "10000"}, "--facets"},
      {{"--facets=1"}, "--facets"},
      {{"--alfa", "inf"}, "--alfa"},
      {{"--glass", "1.5,0.01,2,0.2,0.5,0.8,10,0,0,0.3"}, "Ka of --glass"},
      {{"--glass", "abc,0.01,1,0.2,0.5,0.8,10,0,0,0.3"}, "Eta of --glass"},
      {{"--liquid", "0,0,1,0,0.5,1,10,0,1,0"}, "Eta of --liquid"},
      {{"--liquid", "1.33,0,1,0,0.5,1,-10,0,1,0"}, "p of --liquid"},
      {{"--light", "100,nan,-100,1"}, "Y of --light"},
      {{"--light", "100,150,-100,-1"}, "I of --light"},
      {{"--light", "1e7,150,-100,1"}, "X of --light"},
      {{"--light", "1,2,3"}, "--light"},
  };
  for (const auto& c : cases) {
    RenderOptions o;
    std::string why;
    EXPECT_FALSE(Parse(c.Words, o, why)) << testing::PrintToString(c.Words);
    EXPECT_NE(why.find(c.Named), std::string::npos) << why;
  }
}

// Every vessel of the table is an option value that chooses its scene type and wall, and the
// usage and the help name them all; a number that is not in the table is refused.
TEST(RenderOptions, TheVesselsAreThoseOfTheTable) {
  const std::string usage = RenderUsage, help = RenderHelp;
  std::string numbers;
  for (const VesselKind& v : Vessels) {
    const std::string number = std::to_string(v.Number);
    // Builds the alternatives as the texts write them, for example "1|2|3|4". The closing bracket
    // and the space searched for below make sure that the list ends there.
    numbers += (numbers.empty() ? "" : "|") + number;
    RenderOptions o;
    std::string why;
    ASSERT_TRUE(Parse({"--vessel", number.c_str()}, o, why)) << why;
    EXPECT_EQ(o.Vessel, v.Number);
    EXPECT_NE(help.find(v.Name), std::string::npos) << v.Name;
  }
  EXPECT_NE(usage.find("[--vessel " + numbers + "]"), std::string::npos) << usage;
  EXPECT_NE(help.find("--vessel " + numbers + " "), std::string::npos) << help;
  RenderOptions o;
  std::string why;
  EXPECT_FALSE(Parse({"--vessel", std::to_string(Vessels.size() + 1).c_str()}, o, why));
}

TEST(RenderOptions, OutputIsATargaOrPngFileName) {
  for (const char* name : {"a.tga", "out/b.PNG", "/tmp/c.Tga"}) {
    for (const char* option : {"-o", "--output"}) {
      RenderOptions o;
      std::string why;
      EXPECT_TRUE(Parse({option, name}, o, why)) << why;
      EXPECT_EQ(o.Output, name);
    }
  }
  // The ending must be that of the last path component: "dir.tga/a" has none, and "a.tga.dat" ends
  // in the wrong one.
  for (const char* name : {"a.bmp", "a", "", "dir.tga/a", "a.tga.dat"}) {
    RenderOptions o;
    std::string why;
    EXPECT_FALSE(Parse({"-o", name}, o, why)) << name;
    EXPECT_NE(why.find(name), std::string::npos) << why;
  }
  RenderOptions o;
  std::string why;
  EXPECT_FALSE(Parse({"-o"}, o, why));
}

class ApplyOptions : public AppTest {};

// Parsing accepts these values as they are; the rules act when they are applied. The angle 95 ends
// as 10 degrees, held in radians, the light's X of 50 becomes 100 and its Z of 99 becomes -100,
// while Y stays -7. Facets 7.9 loses its fraction and gives 7.
TEST_F(ApplyOptions, RulesOfTheDesktopsCommandsInTheirOrder) {
  RenderOptions o;
  std::string why;
  ASSERT_TRUE(Parse({"--liquid", "1.4,0.1,1,0,0.5,1,10,0.5,0.5,0.5", "--liquid-preset", "4",
                     "--alfa", "95", "--light", "50,-7,99,0.5", "--vessel", "4", "--facets", "7.9"},
                    o, why))
      << why;
  Application A{WithoutDesktop()};
  ApplyRenderOptions(o, A);
  // The preset comes first, the liquid's own values after it.
  EXPECT_EQ(m_Water.Eta, 1.4);
  EXPECT_EQ(Surf_Water.p, 10);
  EXPECT_TRUE(Color_Water == Color(0.5, 0.5, 0.5));
  EXPECT_DOUBLE_EQ(A.Alfa, 10 * M_PI / 180);
  EXPECT_EQ(A.L.C.X, 100);
  EXPECT_EQ(A.L.C.Y, -7);
  EXPECT_EQ(A.L.C.Z, -100);
  EXPECT_TRUE(A.L.I == Color(0.5, 0.5, 0.5));
  EXPECT_EQ(A.Type, 1);
  EXPECT_EQ(A.fgr, 1);
  EXPECT_EQ(A.grcount, 7);
}

TEST_F(ApplyOptions, VesselsAreTheSceneTypes) {
  // Vessels 1 and 4 share scene type 1 and differ only in fgr, so both fields are needed to tell
  // them apart.
  const struct { int Vessel, Type, fgr; } cases[] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 1, 1}};
  for (const auto& c : cases) {
    RenderOptions o;
    o.Vessel = c.Vessel;
    Application A{WithoutDesktop()};
    ApplyRenderOptions(o, A);
    EXPECT_EQ(A.Type, c.Type) << c.Vessel;
    EXPECT_EQ(A.fgr, c.fgr) << c.Vessel;
    // Compares addresses: the type and fgr must lead back to the very table entry that the number
    // finds.
    EXPECT_EQ(&ChosenVessel(A.Type, A.fgr), FindVessel(c.Vessel));
  }
}

// bokal-render itself: a value that the desktop would refuse ends it with status 2, the
// parameter named, before it writes anything.
TEST_F(ApplyOptions, TheBatchRendererRefusesWithStatus2) {
  const struct {
    const char* Args;
    const char* Named;
  } cases[] = {{"--vessel 4 --facets 10000", "--facets"},
               {"--vessel 4 --facets 259", "--facets"},
               {"--light 100,nan,-100,1", "Y of --light"},
               {"--glass 1.5,0.01,1,0.2,0.5,0.8,10,0,0,1e999", "B of --glass"}};
  for (const auto& c : cases) {
    // The quotes keep a program path with spaces in one piece, and 2>&1 brings the error message
    // into the pipe, since popen reads standard output alone.
    const std::string command =
        "'" + std::string(BOKAL_RENDER) + "' --quiet " + c.Args + " 2>&1 </dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    // Called after the output is read to its end, so the program cannot be stopped by a closed
    // pipe; the exit code below has a meaning only if WIFEXITED holds.
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << c.Args;
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.Args;
    EXPECT_NE(out.find(c.Named), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists("PICT")) << c.Args;
  }
}

TEST_F(ApplyOptions, ScaleReachesTheApplication) {
  RenderOptions o;
  o.Scale = 3;
  Application A{WithoutDesktop()};
  ApplyRenderOptions(o, A);
  EXPECT_EQ(A.Scale, 3);
}

}  // namespace
