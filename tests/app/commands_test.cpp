// The commands on a started desktop: the windows they open and close, the values they set,
// and the two diagnostic commands.
#include <unistd.h>

#include <cmath>
#include <map>
#include <string>

#include "app/application.h"
#include "app/commands.h"
#include "app/datafolder.h"
#include "app/parameters.h"
#include "desktop.h"
#include "desktop/edit.h"
#include "objects/property.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "support/fatal.h"
#include "support/vga.h"

namespace {

class CommandsTest : public DesktopTest {
protected:
  static void Send(Application& A, uint16_t command) {
    TEvent e;
    e.What = evCommand;
    e.Info.C = command;
    A.ExecuteCommand(e);
  }
  // The numbers of the windows on the desktop, from the bottom up.
  static std::vector<int> Windows(const Application& A) {
    std::vector<int> numbers;
    for (TWindow* w = A.Wins->First; w; w = w->Next) numbers.push_back(w->Number);
    return numbers;
  }
  static std::vector<int> Flags(const Application& A) {
    return {A.fw2, A.fw3, A.fw4, A.fw5, A.fw6, A.fw7};
  }
};

struct Sequence {
  const char* Name;
  std::vector<uint16_t> Commands;
  std::vector<int> Windows;  // on the desktop afterwards, from the bottom up
  std::vector<int> Flags;    // fw2 ... fw7
  int Type = 3, fgr = 0;
};

class CommandSequence : public CommandsTest, public testing::WithParamInterface<Sequence> {};

TEST_P(CommandSequence, OpensAndClosesTheWindowsAndSetsTheScene) {
  const Sequence& s = GetParam();
  Application A;
  for (uint16_t c : s.Commands) Send(A, c);
  EXPECT_EQ(Windows(A), s.Windows);
  EXPECT_EQ(Flags(A), s.Flags);
  EXPECT_EQ(A.Type, s.Type);
  EXPECT_EQ(A.fgr, s.fgr);
}

const std::vector<int> Closed = {1, 1, 1, 1, 1, 1};

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandSequence,
    testing::Values(
        Sequence{"NextVessel", {11}, {}, Closed, 2},
        Sequence{"VesselAfterNext", {11, 11}, {}, Closed, 1},
        Sequence{"VesselsGoRound", {11, 11, 11}, {}, Closed, 3},
        Sequence{"FacetedWall", {14}, {}, Closed, 3, 1},
        Sequence{"FacetedWallOff", {14, 14}, {}, Closed, 3, 0},
        Sequence{"Glass", {12}, {2}, {0, 1, 1, 1, 1, 1}},
        Sequence{"GlassTwiceOpensOnce", {12, 12}, {2}, {0, 1, 1, 1, 1, 1}},
        Sequence{"GlassClosed", {12, 20}, {}, Closed},
        Sequence{"ClosingAClosedWindow", {20, 30}, {}, Closed},
        Sequence{"About", {101, 40}, {}, Closed},
        Sequence{"CameraAndLight", {18, 19}, {6, 7}, {1, 1, 1, 1, 0, 0}},
        Sequence{"CameraAndLightClosed", {18, 19, 60, 70}, {}, Closed},
        Sequence{"LiquidChoice", {13}, {5}, {1, 1, 1, 0, 1, 1}},
        Sequence{"LiquidChoiceClosed", {13, 50}, {}, Closed},
        Sequence{"OnToTheLiquidParameters", {13, 59}, {3}, {1, 0, 1, 1, 1, 1}},
        Sequence{"NoChoiceBesideTheParameters", {13, 59, 13}, {3}, {1, 0, 1, 1, 1, 1}},
        Sequence{"ParametersOpenOnce", {13, 59, 59}, {3}, {1, 0, 1, 1, 1, 1}},
        Sequence{"PresetClosesTheChoice", {13, 53}, {}, Closed},
        Sequence{"AllOpen", {12, 101, 18, 19, 13}, {2, 4, 6, 7, 5}, {0, 1, 0, 0, 0, 0}},
        Sequence{"NumbersWithoutAMeaning", {0, 10, 41, 55, 62, 75, 100, 211, 65534}, {}, Closed}),
    [](const testing::TestParamInfo<Sequence>& i) { return std::string(i.param.Name); });

TEST_F(CommandsTest, ExitCommandTurnsIntoTheEndOfTheProgram) {
  Application A;
  TEvent e;
  e.What = evCommand;
  e.Info.C = 17;
  A.ExecuteCommand(e);
  EXPECT_EQ(e.Info.C, 65535);
  e.What = evLeftUp;
  e.Info.C = 12;
  A.ExecuteCommand(e);
  EXPECT_EQ(Windows(A), std::vector<int>{}) << "only commands are executed";
}

// Commands 51 to 54 are the presets 1 to 4 (their values are tested with the presets), and
// close the liquid's choice.
TEST_F(CommandsTest, PresetCommandsApplyTheirPresetAndCloseTheChoice) {
  struct Liquid {
    SurfaceProperty Surf;
    Material M;
    Color C;
    bool operator==(const Liquid& l) const {
      return Surf.Ka == l.Surf.Ka && Surf.Kd == l.Surf.Kd && Surf.Ks == l.Surf.Ks &&
             Surf.Kt == l.Surf.Kt && Surf.p == l.Surf.p && M.Eta == l.M.Eta && M.Kabs == l.M.Kabs &&
             C == l.C;
    }
  };
  const auto Spoil = [] {
    Surf_Water = SurfaceProperty(9, 9, 9, 9, 9);
    m_Water = Material(9, 9);
    Color_Water = Color(9, 9, 9);
  };
  Application A;
  for (int preset = 1; preset <= 4; ++preset) {
    Spoil();
    LiquidPreset(A, preset);
    const Liquid expected{Surf_Water, m_Water, Color_Water};
    Spoil();
    Send(A, 13);
    Send(A, uint16_t(50 + preset));
    EXPECT_TRUE((Liquid{Surf_Water, m_Water, Color_Water} == expected)) << "preset " << preset;
    EXPECT_EQ(Windows(A), std::vector<int>{}) << "preset " << preset;
    EXPECT_EQ(A.fw5, 1);
  }
}

TEST_F(CommandsTest, ParameterCommandsTakeTheTextEditedLast) {
  Application A;
  char text[] = "1.7";
  InputLine = text;
  Send(A, 21);
  EXPECT_EQ(m_Glass.Eta, 1.7);
  char facets[] = "7.9";
  InputLine = facets;
  Send(A, cmFacets);
  EXPECT_EQ(A.grcount, 7) << "truncated";
  char angle[] = "91";
  InputLine = angle;
  Send(A, 61);
  EXPECT_DOUBLE_EQ(A.Alfa, 10 * M_PI / 180);
  InputLine = nullptr;
  Send(A, 31);
  EXPECT_EQ(m_Water.Eta, 1.33) << "nothing edited: nothing stored";
}

// A text that its parameter does not take, as the edit line of the parameter left it: a beep,
// nothing stored, and the line shows the value in effect again, drawn as its window draws it.
// A text that it takes is stored without a beep and stays as typed.
TEST_F(CommandsTest, ARefusedTextBeepsAndItsLineShowsTheValueInEffectAgain) {
  struct Case {
    std::vector<uint16_t> Open;
    std::vector<int> Windows;  // on the screen, from the bottom up
    uint16_t Command;
    const char* Typed;
    const char* Shown;  // empty: taken as typed
  };
  const std::vector<uint16_t> glass = {cmGlassWindow}, liquid = {cmLiquidChoice, cmOwnLiquid};
  const std::vector<Case> cases = {
      {{}, {1}, cmFacets, "1000", "10"},
      {{}, {1}, cmFacets, "abc", "10"},
      {{}, {1}, cmFacets, "0", "10"},
      {{}, {1}, cmFacets, "2", "10"},
      {{}, {1}, cmFacets, "-4", "10"},
      {{}, {1}, cmFacets, "128", "10"},
      {{}, {1}, cmFacets, "100000", "10"},
      {{}, {1}, cmFacets, "6", ""},
      {glass, {1, 2}, cmGlassEta, "abc", "1.5"},
      {glass, {1, 2}, cmGlassKabs, "1,5", "0.01"},
      {glass, {1, 2}, cmGlassKa, "0x10", "1"},
      {glass, {1, 2}, cmGlassB, "inf", "0.3"},
      {glass, {1, 2}, cmGlassEta, "1.7", ""},
      {liquid, {1, 3}, cmLiquidEta, "nan", "1.33"},
      {liquid, {1, 3}, cmLiquidKt, "1e999", "1"},
      {{cmCameraWindow}, {1, 6}, cmCameraAngle, "nan", "11.3099"},
      {{cmLightWindow}, {1, 7}, cmLightY, "nan", "150"},
      {{cmLightWindow}, {1, 7}, cmLightI, "-1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Command << " \"" << c.Typed << '"');
    Application A;
    {
      InFolder data(ShippedData);
      A.Wins->Read(1);
    }
    A.Wins->Draw();
    for (uint16_t command : c.Open) Send(A, command);
    const std::string before = ParameterText(A, c.Command);
    // The line as the editing run left it.
    WItem* line = A.Wins->Last->A_First;
    while (line->Command != c.Command) line = line->Next;
    line->Info.Edit->SetText(c.Typed);
    line->Draw(0);
    InputLine = line->Info.Edit->Text;
    const int beeps = Desk.Beeps;
    Send(A, c.Command);
    const bool refused = *c.Shown != 0;
    EXPECT_EQ(Desk.Beeps - beeps, refused ? 1 : 0);
    EXPECT_STREQ(line->Info.Edit->Text, refused ? c.Shown : c.Typed);
    if (refused) {
      EXPECT_EQ(ParameterText(A, c.Command), before) << "nothing stored";
      const std::vector<uint8_t> shown = Vga();
      EXPECT_TRUE(shown == Drawn(c.Windows)) << "the line drawn with the value in effect";
    }
  }
}

// The texts of the edit lines of the topmost window, by command.
std::map<int, std::string> Fields(const Application& A) {
  std::map<int, std::string> texts;
  const WItem* item = A.Wins->Last->A_First;
  for (int i = 0; i < A.Wins->Last->Count; ++i, item = item->Next)
    if (item->Type == WItemType::Edit) texts[item->Command] = item->Info.Edit->Text;
  return texts;
}

// A value typed, stored by its command, and shown by its edit line when the window opens
// again: in the shortest form that reads back the same, after the command's own rules.
TEST_F(CommandsTest, AReopenedWindowShowsTheValuesInEffect) {
  struct Case {
    uint16_t Command;
    std::vector<uint16_t> Open, Close;
    const char* Typed;
    const char* Shown;
  };
  const std::vector<uint16_t> glass = {12}, liquid = {13, 59}, camera = {18}, light = {19};
  const std::vector<Case> cases = {
      {21, glass, {20}, "1.7", "1.7"},     {22, glass, {20}, "0.010", "0.01"},
      {210, glass, {20}, "1e-7", "1e-07"}, {27, glass, {20}, "12.", "12"},
      {31, liquid, {30}, "1.360", "1.36"}, {38, liquid, {30}, "0.0", "0"},
      {61, camera, {60}, "45", "45"},      {61, camera, {60}, "91", "10"},
      {71, light, {70}, "50", "100"},      {73, light, {70}, "0", "-100"},
      {74, light, {70}, "0.5", "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Command << " " << c.Typed);
    Application A;
    for (uint16_t command : c.Open) Send(A, command);
    std::string typed = c.Typed;
    InputLine = typed.data();
    Send(A, c.Command);
    InputLine = nullptr;
    for (uint16_t command : c.Close) Send(A, command);
    for (uint16_t command : c.Open) Send(A, command);
    EXPECT_EQ(Fields(A)[c.Command], c.Shown);
  }
}

// Each preset shows its values in the liquid's window, in the order Eta, Kabs, Ka, Kd, Ks,
// Kt, p, R, G, B.
TEST_F(CommandsTest, TheLiquidWindowShowsThePresetChosen) {
  const std::vector<std::vector<std::string>> presets = {
      {"1.36", "0", "0", "0", "0.5", "1", "10", "0", "0", "0"},
      {"1.36", "0", "1", "0", "0.5", "1", "10", "1", "0", "0"},
      {"1.33", "0", "1", "0", "0.5", "1", "10", "0", "1", "0"},
      {"1.33", "0.2", "1", "0.2", "0.2", "0.2", "50", "1", "1", "1"},
  };
  Application A;
  for (int preset = 4; preset >= 1; --preset) {
    SCOPED_TRACE(preset);
    Send(A, 13);
    Send(A, uint16_t(50 + preset));
    Send(A, 13);
    Send(A, 59);
    std::map<int, std::string> fields = Fields(A);
    std::vector<std::string> shown;
    for (uint16_t command : LiquidCommands) shown.push_back(fields[command]);
    EXPECT_EQ(shown, presets[preset - 1]);
    Send(A, 30);
  }
}

TEST_F(CommandsTest, WindowListGoesToStandardOutput) {
  Application A;
  Send(A, 12);
  testing::internal::CaptureStdout();
  Send(A, 65533);
  Send(A, 18);
  Send(A, 65533);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "N = 2, X = 216, Y = 8\nN = 6, X = 216, Y = 384\n");
}

// '*' on the main window, twice: the second number, a digit shorter, takes the place of the
// first, in the rows above the main window's frame.
TEST_F(CommandsTest, FreeMemoryReplacesTheNumberBeforeItAboveTheMainWindow) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer's heap has no limit";
  Application A;
  {
    InFolder data(ShippedData);
    A.Wins->Read(1);
  }
  A.Wins->Draw();
  const std::vector<uint8_t> desktop = Vga();
  std::vector<uint8_t> shown;
  shown.reserve(desktop.size());
  SetHeapLimit(HeapInUse() + 1100000);
  Send(A, cmShowMemory);
  const std::vector<char> taken(200000);  // the free memory falls below 1000000
  const unsigned long expected = coreleft();
  Send(A, cmShowMemory);
  shown.assign(Card().Vga.begin(), Card().Vga.end());
  SetHeapLimit(HeapUnlimited);
  EXPECT_EQ(expected, 900000u);
  // The desktop with the second number alone, in white from (2, 0).
  Card().Vga.assign(desktop.begin(), desktop.end());
  setcolor(15);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(2, 0, std::to_string(expected).c_str());
  EXPECT_TRUE(shown == Vga()) << "the digits of " << expected << " alone, in white at (2, 0)";
  const TRect& main = A.Wins->Last->R;
  EXPECT_TRUE(std::equal(shown.begin() + (main.P.Y - 1) * 640, shown.end(),
                         desktop.begin() + (main.P.Y - 1) * 640))
      << "the main window's frame and everything below it as they were";
}

TEST_F(CommandsTest, FreeMemoryOnADamagedHeapIsError1) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizers stop the damaging write itself";
  EXPECT_FATAL(
      {
        Application A;
        char* volatile block = new char[8];
        volatile int past = 8;
        block[past] = 0;
        Send(A, 65532);
      },
      1,
      testing::Eq("Ошибка #1 !\n\nNearHeapSize: Обнаружены ошибочные блоки памяти\n\nПрограмма "
                  "остановлена ...\n"));
}

TEST_F(CommandsTest, MemoryRunningOutIsError4) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build has no memory limit";
  EXPECT_FATAL(
      {
        const PointXY glass = Item(1, 12);
        Desk.MoveMouse(glass.X, glass.Y);
        // Once the desktop stands, Enter asks for window 2 with no memory left for it.
        Desk.AtEnd = [] {
          PushKey(13);
          SetHeapLimit(HeapInUse() + 64);
        };
        RunProgram();
      },
      4, testing::Eq("Ошибка #4 !\n\nНет памяти (Out of memory)\n\nПрограмма остановлена ...\n"));
}

}  // namespace
