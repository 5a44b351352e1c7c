/*
 * Checks how text becomes a rendering parameter: ReadNumber parses it, ParameterValue also holds
 * it to the range of its command, and SetParameter stores the number in the Application or in the
 * shared glass and liquid values, adjusting some of them on the way. The first tests call these
 * functions directly. The later ones type a text into the desktop's edit lines and hand the same
 * text to the batch renderer's options, then compare beeps, reports and pictures. Desktop input is
 * only queued as a script and plays during RunProgram, so what is expected of it stands after that
 * call.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/commands.h"
#include "app/parameters.h"
#include "desktop.h"
#include "fixture.h"

namespace {

// SetParameter and LiquidPreset write to the shared glass and liquid values, so these tests need
// the fixture that saves them and gives them back.
class ParametersTest : public AppTest {};

// The two out-of-range exponents differ: "1e-400" underflows and is taken as 0, while "1e999"
// overflows and is refused. The whole text must be a number, so blanks around it or letters after
// it refuse it.
TEST(ReadNumber, TakesANumberAsTheCLocaleWritesItAndNothingElse) {
  const struct {
    const char* Text;
    double Value;
  } numbers[] = {{"0", 0},
                 {"-5", -5},
                 {"+5", 5},
                 {"1.5", 1.5},
                 {".5", 0.5},
                 {"5.", 5},
                 {"1e3", 1000},
                 {"1E-3", 0.001},
                 {"1.5e+2", 150},
                 {"007", 7},
                 {"-0", 0},
                 {"1e+308", 1e308},
                 {"11.3099", 11.3099},
                 {"1e-400", 0}};
  for (const auto& n : numbers) {
    // Starts at a value that no row expects, so that "0" or "1e-400" cannot pass by leaving x
    // untouched.
    double x = -1;
    EXPECT_TRUE(ReadNumber(n.Text, x)) << '"' << n.Text << '"';
    EXPECT_EQ(x, n.Value) << '"' << n.Text << '"';
  }
  for (const char* text :
       {"",   " 1", "1 ", "abc", "1,5",   "0x10",  "inf",   "-inf", "nan", "1e999", "-1e999",  "1e",
        "e5", ".",  "-",  "+",   "1.5.2", "12deg", "30abc", "1e+",  "--1", "1e5.5", "\xD1\x8F"}) {
    double x = 42;
    EXPECT_FALSE(ReadNumber(text, x)) << '"' << text << '"';
    EXPECT_EQ(x, 42) << "nothing is stored for \"" << text << '"';
  }
}

// The values each parameter takes, as both programs read them.
TEST(ParameterValue, EachParameterTakesTheNumbersOfItsRange) {
  // The rows sit on both sides of each limit. Facets are judged as if the fraction were dropped:
  // 127.9 counts as 127 and is taken, 2.9 counts as 2 and is not. 259 leaves 3 in its low eight
  // bits, so a check made after narrowing to a byte would wrongly take it. An index must be above
  // 0, however little, and a light coordinate may reach a million either way. The last two
  // commands name no parameter.
  const struct {
    uint16_t Command;
    const char* Text;
    bool Taken;
  } cases[] = {
      {cmFacets, "3", true},          {cmFacets, "127", true},       {cmFacets, "7.9", true},
      {cmFacets, "127.9", true},      {cmFacets, "2.9", false},      {cmFacets, "2", false},
      {cmFacets, "1", false},         {cmFacets, "0", false},        {cmFacets, "-4", false},
      {cmFacets, "128", false},       {cmFacets, "255", false},      {cmFacets, "259", false},
      {cmFacets, "1000", false},      {cmFacets, "10000", false},    {cmFacets, "abc", false},
      {cmGlassEta, "1.5", true},      {cmGlassEta, "1e-300", true},  {cmGlassEta, "0", false},
      {cmGlassEta, "-1.5", false},    {cmLiquidEta, "abc", false},   {cmGlassKabs, "0", true},
      {cmGlassKabs, "50", true},      {cmLiquidKabs, "-0.1", false}, {cmGlassKa, "1", true},
      {cmGlassKa, "1.01", false},     {cmLiquidKd, "-0.2", false},   {cmGlassKs, "0", true},
      {cmLiquidKt, "2", false},       {cmGlassP, "0", true},         {cmLiquidP, "1000", true},
      {cmGlassP, "-1", false},        {cmGlassR, "1", true},         {cmLiquidG, "1.5", false},
      {cmGlassB, "-0.3", false},      {cmCameraAngle, "91", true},   {cmCameraAngle, "-5", true},
      {cmCameraAngle, "1e300", true}, {cmCameraAngle, "nan", false}, {cmCameraAngle, "", false},
      {cmLightX, "50", true},         {cmLightX, "-1e6", true},      {cmLightX, "1000001", false},
      {cmLightY, "1e6", true},        {cmLightY, "1e7", false},      {cmLightY, "nan", false},
      {cmLightZ, "-1e300", false},    {cmLightI, "0", true},         {cmLightI, "2", true},
      {cmLightI, "-0.5", false},      {cmRender, "1", false},        {0, "1", false},
  };
  for (const auto& c : cases) {
    double x = 0;
    EXPECT_EQ(ParameterValue(c.Command, c.Text, x), c.Taken) << c.Command << " \"" << c.Text << '"';
  }
}

// An angle outside the range is replaced, not refused, so SetParameter still returns 1. Both
// limits belong to the range: 0 and 90 stay, 91 and -5 become 10 degrees, about 0.1745 radians.
TEST_F(ParametersTest, CameraAngleOutside0To90Becomes10Degrees) {
  struct Case {
    double Degrees, Radians;
  };
  const Case cases[] = {{45, M_PI / 4},          {90, M_PI / 2},        {0, 0},
                        {91, 10 * M_PI / 180},   {-5, 10 * M_PI / 180}, {30, M_PI / 6},
                        {1e300, 10 * M_PI / 180}};
  for (const Case& c : cases) {
    Application A{WithoutDesktop()};
    ASSERT_EQ(SetParameter(A, cmCameraAngle, c.Degrees), 1);
    EXPECT_DOUBLE_EQ(A.Alfa, c.Radians) << c.Degrees;
  }
}

TEST_F(ParametersTest, LightNearTheAxisIsPushedOut) {
  struct Case {
    uint16_t Command;
    double x, Expected;
  };
  // Strictly between -100 and 100 the sign of the input is lost: X goes to 100 even from -50, and
  // Z goes to -100 even from 99.9. The limits themselves stay as they are, and Y is not pushed at
  // all.
  const Case cases[] = {{cmLightX, 50, 100},    {cmLightX, -50, 100}, {cmLightX, -100, -100},
                        {cmLightX, 150, 150},   {cmLightX, 100, 100}, {cmLightZ, 0, -100},
                        {cmLightZ, 99.9, -100}, {cmLightZ, 100, 100}, {cmLightZ, -120, -120},
                        {cmLightY, 0, 0},       {cmLightY, -3, -3}};
  for (const Case& c : cases) {
    Application A{WithoutDesktop()};
    ASSERT_EQ(SetParameter(A, c.Command, c.x), 1);
    // Reads back the one coordinate that the command sets.
    const double got = c.Command == cmLightX ? A.L.C.X : c.Command == cmLightY ? A.L.C.Y : A.L.C.Z;
    EXPECT_EQ(got, c.Expected) << c.Command << " with " << c.x;
  }
}

TEST_F(ParametersTest, IntensityGoesToAllThreeComponents) {
  Application A{WithoutDesktop()};
  SetParameter(A, cmLightI, 0.5);
  EXPECT_TRUE(A.L.I == Color(0.5, 0.5, 0.5));
}

TEST_F(ParametersTest, FacetsAreTruncated) {
  struct Case {
    double x;
    int Expected;
  };
  // 127.99 shows that the fraction is cut off; rounding would give 128, which is out of range.
  const Case cases[] = {{7.9, 7}, {3, 3}, {127.99, 127}, {10, 10}};
  for (const Case& c : cases) {
    Application A{WithoutDesktop()};
    ASSERT_EQ(SetParameter(A, cmFacets, c.x), 1);
    EXPECT_EQ(A.grcount, c.Expected) << c.x;
  }
}

// A value outside its parameter's range is stored nowhere, also when it reaches SetParameter
// without having been read from a text.
TEST_F(ParametersTest, AValueOutsideTheRangeIsNotStored) {
  // NAN needs its own row because each ordered comparison with it is false: a check that only asks
  // whether x is too small or too large would let it through.
  const struct {
    uint16_t Command;
    double x;
  } cases[] = {{cmFacets, 300}, {cmFacets, -1.5}, {cmFacets, 2},  {cmGlassEta, 0},
               {cmLiquidKa, 3}, {cmLightY, NAN},  {cmLightI, -1}, {cmCameraAngle, INFINITY}};
  for (const auto& c : cases) {
    Application A{WithoutDesktop()};
    // An untouched second Application supplies the expected members. The glass and liquid values
    // are shared by both objects, so they are compared with their start values as literals further
    // down.
    const Application start{WithoutDesktop()};
    EXPECT_EQ(SetParameter(A, c.Command, c.x), 0) << c.Command << " with " << c.x;
    EXPECT_EQ(A.grcount, start.grcount);
    EXPECT_EQ(A.Alfa, start.Alfa);
    EXPECT_TRUE(A.L.C.X == start.L.C.X && A.L.C.Y == start.L.C.Y && A.L.C.Z == start.L.C.Z);
    EXPECT_TRUE(A.L.I == start.L.I);
    EXPECT_EQ(m_Glass.Eta, 1.5);
    EXPECT_EQ(Surf_Water.Ka, 1);
  }
}

// Twenty different numbers go in, glass 0.05 to 0.5 and liquid 0.55 to 1, so two commands swapped
// in either array would show. The steps of 1/20 keep each number inside its parameter's range, and
// dividing by 20.0 rounds to the same double as the literal, which allows exact comparison.
TEST_F(ParametersTest, GlassAndLiquidValuesInCommandOrder) {
  Application A{WithoutDesktop()};
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(SetParameter(A, GlassCommands[i], (1 + i) / 20.0), 1);
    ASSERT_EQ(SetParameter(A, LiquidCommands[i], (11 + i) / 20.0), 1);
  }
  EXPECT_EQ(m_Glass.Eta, 0.05);
  EXPECT_EQ(m_Glass.Kabs, 0.1);
  EXPECT_EQ(Surf_Glass.Ka, 0.15);
  EXPECT_EQ(Surf_Glass.Kd, 0.2);
  EXPECT_EQ(Surf_Glass.Ks, 0.25);
  EXPECT_EQ(Surf_Glass.Kt, 0.3);
  EXPECT_EQ(Surf_Glass.p, 0.35);
  EXPECT_TRUE(Color_Glass == Color(0.4, 0.45, 0.5));
  EXPECT_EQ(m_Water.Eta, 0.55);
  EXPECT_EQ(m_Water.Kabs, 0.6);
  EXPECT_EQ(Surf_Water.Ka, 0.65);
  EXPECT_EQ(Surf_Water.p, 0.85);
  EXPECT_TRUE(Color_Water == Color(0.9, 0.95, 1));
  EXPECT_EQ(SetParameter(A, cmRender, 1), 0) << "rendering is no parameter";
}

TEST_F(ParametersTest, LiquidPresets) {
  struct Case {
    int Preset;
    SurfaceProperty S;
    Material M;
    Color C;
  };
  const Case cases[] = {
      {1, SurfaceProperty(0, 0, 0.5, 1, 10), Material(1.36, 0), Color(0, 0, 0)},
      {2, SurfaceProperty(1, 0, 0.5, 1, 10), Material(1.36, 0), Color(1, 0, 0)},
      {3, SurfaceProperty(1, 0, 0.5, 1, 10), Material(1.33, 0), Color(0, 1, 0)},
      {4, SurfaceProperty(1, 0.2, 0.2, 0.2, 50), Material(1.33, 0.2), Color(1, 1, 1)},
  };
  for (const Case& c : cases) {
    Application A{WithoutDesktop()};
    // The liquid starts with the index 1.33 and no absorption, just what preset 3 sets. Filling in
    // 9 first proves that each preset stores both material values.
    m_Water = Material(9, 9);
    LiquidPreset(A, c.Preset);
    EXPECT_EQ(Surf_Water.Ka, c.S.Ka) << c.Preset;
    EXPECT_EQ(Surf_Water.Kd, c.S.Kd) << c.Preset;
    EXPECT_EQ(Surf_Water.Ks, c.S.Ks) << c.Preset;
    EXPECT_EQ(Surf_Water.Kt, c.S.Kt) << c.Preset;
    EXPECT_EQ(Surf_Water.p, c.S.p) << c.Preset;
    EXPECT_EQ(m_Water.Eta, c.M.Eta) << c.Preset;
    EXPECT_EQ(m_Water.Kabs, c.M.Kabs) << c.Preset;
    EXPECT_TRUE(Color_Water == c.C) << c.Preset;
  }
}

// The desktop and the batch renderer, each given the same text for a parameter.
class BothProgramsTest : public DesktopTest {
protected:
  // A parameter: window `Window` holds its edit line, opened by `Open` and closed by `Close`
  // (neither for the main window); bokal-render takes its text for `Option`, in place of the
  // start value number `Index` of `Values`.
  struct Place {
    // Commands to click in this order before the edit line can be reached.
    std::vector<uint16_t> Open;
    int Window;
    // 0 when there is no window to close.
    uint16_t Close;
    const char* Option;
    int Index;
    const char* Values;
  };
  // The position of a command in its array is also the position of its value in the option's list:
  // the third glass command, Ka, replaces the third number of `glass`. The lists must repeat the
  // desktop's start values, because the batch renderer receives the whole list while the desktop
  // changes a single value. A command found nowhere falls through to the facets.
  static Place Where(uint16_t command) {
    const char* glass = "1.5,0.01,1,0.2,0.5,0.8,10,0,0,0.3";
    const char* liquid = "1.33,0,1,0,0.5,1,10,0,1,0";
    for (int i = 0; i < 10; ++i) {
      if (command == GlassCommands[i])
        return {{cmGlassWindow}, 2, cmCloseGlass, "--glass", i, glass};
      if (command == LiquidCommands[i])
        return {{cmLiquidChoice, cmOwnLiquid}, 3, cmCloseLiquid, "--liquid", i, liquid};
    }
    for (int i = 0; i < 4; ++i)
      if (command == LightCommands[i])
        return {{cmLightWindow}, 7, cmCloseLight, "--light", i, "100,150,-100,1"};
    if (command == cmCameraAngle) return {{cmCameraWindow}, 6, cmCloseCamera, "--alfa", 0, "0"};
    return {{}, 1, 0, "--facets", 0, "0"};
  }
  // The script that types `text` into the edit line of `command`, from window 1.
  void Type(uint16_t command, const std::string& text) {
    const Place p = Where(command);
    // The button for an own liquid is in window 5, which the liquid choice opens; the other
    // opening buttons are in window 1.
    for (uint16_t open : p.Open) Click(Item(open == cmOwnLiquid ? 5 : 1, open));
    TypeInto(Item(p.Window, command), text);
    // Closing brings the script back to window 1 alone. A window left open could lie above it, and
    // the next click would then only bring window 1 up.
    if (p.Close) Click(Item(p.Window, p.Close));
  }
  // bokal-render's words for `text` given to the parameter of `command`.
  static std::string Words(uint16_t command, const std::string& text) {
    // For Ka of the glass and "0x10" the result is "--glass 1.5,0.01,0x10,0.2,0.5,0.8,10,0,0,0.3".
    // The text goes in after the list has been split, so "1,5" for Kabs makes eleven values out of
    // ten.
    const Place p = Where(command);
    std::vector<std::string> values;
    std::string value;
    for (std::istringstream in(p.Values); std::getline(in, value, ',');) values.push_back(value);
    values[p.Index] = text;
    std::string joined;
    for (const std::string& v : values) joined += (joined.empty() ? "" : ",") + v;
    return std::string(p.Option) + " " + joined;
  }
};

struct Typed {
  uint16_t Command;
  const char* Text;
};

// googletest finds this by argument-dependent lookup and uses it in its messages, so it must stay
// in the namespace of Typed.
void PrintTo(const Typed& t, std::ostream* os) { *os << t.Command << " \"" << t.Text << '"'; }

// Texts that no parameter takes, or that are outside the range of theirs: the desktop beeps at
// each and keeps the value in effect, so that its report holds the start values; bokal-render
// refuses each.
TEST_F(BothProgramsTest, WhatOneRefusesTheOtherRefuses) {
  const std::vector<Typed> typed = {
      {cmFacets, "0"},        {cmFacets, "1"},          {cmFacets, "2"},        {cmFacets, "-4"},
      {cmFacets, "abc"},      {cmFacets, "128"},        {cmFacets, "1000"},     {cmFacets, "10000"},
      {cmFacets, "259"},      {cmGlassEta, "abc"},      {cmGlassKabs, "1,5"},   {cmGlassKa, "0x10"},
      {cmGlassR, "inf"},      {cmGlassP, "nan"},        {cmLiquidEta, "1e999"}, {cmLiquidKt, "2"},
      {cmCameraAngle, "nan"}, {cmCameraAngle, "12deg"}, {cmLightY, "nan"},      {cmLightX, "1e7"},
      {cmLightI, "-1"},
  };
  // The desktop's side is only queued here, all texts in one script, while the batch renderer's
  // parser answers at once. `argv` points into `words`, which therefore has to outlive the
  // parsing.
  for (const Typed& t : typed) {
    Type(t.Command, t.Text);
    std::istringstream in(Words(t.Command, t.Text));
    const std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    RenderOptions o;
    std::string why;
    EXPECT_FALSE(ParseRenderOptions(int(argv.size()), argv.data(), o, why))
        << testing::PrintToString(t);
  }
  // A rendering is started only to get a report of the values in effect.
  const PointXY render = Item(1, cmRender);
  Desk.MoveMouse(render.X, render.Y);
  Desk.Key(13);
  Desk.Key(' ');  // breaks the rendering off: the report is written all the same
  EXPECT_EQ(RunProgram(), 0);
  // One beep for each refused text; the broken-off rendering adds none.
  EXPECT_EQ(Desk.Beeps, int(typed.size()));
  EXPECT_EQ(Desk.Screen, Drawn({1})) << "the facets' line shows 10 again";
  // Read into memory now, because the batch rendering below writes a report of the same name.
  std::vector<std::string> report = Lines("PICT/pict0000.dat");
  ASSERT_EQ(report.size(), 34u);
  // The broken-off picture left the counter alone: the batch renderer's picture takes its
  // number.
  RenderCommandLine("");
  std::vector<std::string> start = Lines("PICT/pict0000.dat");
  ASSERT_EQ(start.size(), 34u);
  // The last line differs from run to run; the other 33 must agree. The size checks above keep
  // pop_back off an empty vector.
  report.pop_back();  // the time of the synthesis
  start.pop_back();
  EXPECT_EQ(report, start) << "every value as it was at the start";
}

class TakenTest : public BothProgramsTest, public testing::WithParamInterface<Typed> {};

// A text that its parameter takes renders the same picture on the desktop and in bokal-render.
// The facets are those of the faceted tumbler; the other values go to the cocktail glass.
TEST_P(TakenTest, MakesTheSamePictureInBothPrograms) {
  const Typed& t = GetParam();
  std::string options = Words(t.Command, t.Text);
  // The desktop starts with the cocktail glass, so the script has to walk to the tumbler and
  // switch its facets on, while the batch renderer gets there with one option.
  if (t.Command == cmFacets) {
    Click(Item(1, cmNextVessel));
    Click(Item(1, cmNextVessel));  // on to the tumbler
    Click(Item(1, cmFacetedWall));
    options = "--vessel 4 " + options;
  }
  Type(t.Command, t.Text);
  Click(Item(1, cmRender));
  // The space must come after the picture is finished and waits for a key. Sent earlier, it would
  // break the rendering off and leave no complete picture to compare.
  Desk.WaitForGetch();
  Desk.Key(' ');
  EXPECT_EQ(RunProgram(), 0);
  // A refused text would have beeped too, so this also shows that the desktop took it.
  EXPECT_EQ(Desk.Beeps, 1) << "the finished picture's beep alone";
  const std::vector<uint8_t> desktop = Bytes("PICT/pict0000.tga");
  // An 18-byte Targa header, 4 more bytes and three bytes for each of 200 x 480 pixels: 288022
  // bytes. Checking the size first keeps two empty or cut-off files from passing as equal.
  ASSERT_EQ(desktop.size(), 18u + 4 + 200 * 480 * 3);
  EXPECT_TRUE(desktop == RenderCommandLine(options)) << options;
}

INSTANTIATE_TEST_SUITE_P(
    Values, TakenTest,
    testing::Values(Typed{cmFacets, "3"}, Typed{cmFacets, "127.5"}, Typed{cmFacets, "7.9"},
                    Typed{cmCameraAngle, "-5"}, Typed{cmCameraAngle, "1e300"},
                    Typed{cmCameraAngle, "90"}, Typed{cmCameraAngle, "+33."}, Typed{cmLightX, "50"},
                    Typed{cmLightY, "-1e6"}, Typed{cmLightZ, "1000000"}, Typed{cmLightI, "0"},
                    Typed{cmGlassEta, "1e-300"}, Typed{cmGlassKs, "1"}, Typed{cmGlassP, "0"},
                    Typed{cmLiquidKabs, "50"}, Typed{cmLiquidR, "1"}, Typed{cmLiquidEta, ".9"}),
    [](const testing::TestParamInfo<Typed>& i) {
      // googletest wants unique names of letters, digits and underscores. The command number keeps
      // equal texts apart, such as the "1" of two parameters, and other characters become
      // underscores: "-5" ends up as "_5".
      std::string name = std::to_string(i.param.Command) + "_";
      for (const char* c = i.param.Text; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// A value longer than its edit line: after Enter the line shows it from its start with the
// mark of more text, and so does the window opened again.
TEST_F(BothProgramsTest, ALongValueShowsFromItsStartWithAMark) {
  for (bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "opened again" : "after Enter");
    // Each pass needs a fresh host and card, since a script is played once and the screen must not
    // carry over.
    DesktopHost host;
    InstallCard(VideoCard());
    // The fixture's Click queues its input on Desk; this one serves the local host.
    const auto click = [&host](PointXY p) {
      host.MoveMouse(p.X, p.Y);
      host.Press(kLeftButton);
      host.Release(kLeftButton);
    };
    click(Item(1, cmGlassWindow));
    const PointXY eta = Item(2, cmGlassEta);
    host.MoveMouse(eta.X, eta.Y);
    host.Press(kLeftButton);
    host.Release(kLeftButton);
    // Deletes the three characters of the start value "1.5" from the front, then types the new
    // one.
    host.ExtendedKey(scHome);
    for (int i = 0; i < 3; ++i) host.ExtendedKey(scDelete);
    host.Text("0.12345\r");
    host.Idle(10);
    // After reopening, the text has to come from the stored value, not from what the edit line
    // still held.
    if (reopen) {
      click(Item(2, cmCloseGlass));
      click(Item(1, cmGlassWindow));
    }
    // Away from the buttons, since one under the pointer lights up and would differ from the drawn
    // reference.
    host.MoveMouse(600, 470);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(host.Screen, Drawn({1, 2}, {{cmGlassEta, "0.12345"}}));
  }
}

}  // namespace
