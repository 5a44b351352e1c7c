// The whole program, started as a user starts it, driven by scripts of user input.
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/application.h"
#include "app/commands.h"
#include "desktop.h"
#include "desktop/allimages.h"
#include "desktop/windows.h"
#include "objects/property.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "support/fatal.h"

namespace {

class ProgramTest : public DesktopTest {
protected:
  // The picture that `render` makes without the desktop, in a folder of its own, from the
  // start values: the picture file's bytes.
  std::vector<uint8_t> Picture(const std::function<void(Application&)>& render) {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directory("reference");
    std::filesystem::current_path("reference");
    {
      Application A{WithoutDesktop()};
      A.VESAMode = 0x112;
      render(A);
    }
    std::filesystem::current_path(here);
    return Bytes("reference/PICT/pict0000.tga");
  }
  // Starts a rendering with Enter over its button and breaks it off after the first row:
  // the report is written all the same.
  void RenderBrokenOff() {
    const PointXY render = Item(1, 16);
    Desk.MoveMouse(render.X, render.Y);
    Desk.Key(13);
    Desk.Key(' ');
  }
};

TEST_F(ProgramTest, StartDrawsWindow1) {
  EXPECT_EQ(RunProgram(), 0);
  ASSERT_FALSE(Desk.Screen.empty());
  EXPECT_EQ(Desk.Screen, Drawn({1}));
}

TEST_F(ProgramTest, TypedGlassIndexAndVesselFromTheIconReachThePicture) {
  Click(Item(1, 12));
  TypeInto(Item(2, 21), "1.7");
  Click(Item(2, 20));
  Click(Item(1, 11));  // from the cocktail glass to the wine glass
  Click(Item(1, 16));
  Desk.WaitForGetch();
  Desk.Key(' ');  // the picture is finished: back to the desktop
  EXPECT_EQ(RunProgram(), 0);

  const std::vector<uint8_t> picture = Bytes("PICT/pict0000.tga");
  EXPECT_EQ(Lines("PICT/pict0000.dat").at(1), "  Eta  = 1.7");
  EXPECT_EQ(Bytes("PICT/pict_num.dat"), (std::vector<uint8_t>{1, 0}));
  EXPECT_TRUE(picture == Picture([](Application& A) {
                m_Glass.Eta = 1.7;
                A.Type = 2;
                RenderVessel(A);
              }))
      << "the wine glass with the glass index 1.7";
}

TEST_F(ProgramTest, FacetedTumblerWithTheTypedNumberOfFacets) {
  Click(Item(1, 11));
  Click(Item(1, 11));  // on to the tumbler
  Click(Item(1, 14));  // with facets
  TypeInto(Item(1, 15), "6");
  Click(Item(1, 16));
  Desk.WaitForGetch();
  Desk.Key(' ');
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(Bytes("PICT/pict0000.tga") == Picture([](Application& A) {
                A.grcount = 6;
                A.Type = 1;
                A.fgr = 1;
                RenderVessel(A);
              }))
      << "the tumbler with six facets";
}

// Both buttons held are the left one: the window under the mouse is not dragged.
TEST_F(ProgramTest, BothButtonsHeldAreTheLeftButton) {
  const PointXY title(108, 18);  // window 1's title, a passive item
  Desk.MoveMouse(title.X, title.Y);
  Desk.Press(kLeftButton);
  Desk.Press(kRightButton);
  Desk.MoveMouse(title.X + 40, title.Y + 40);
  Desk.Release(kRightButton);
  Desk.Release(kLeftButton);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(Desk.Screen, Drawn({1}));
}

// Enter over an edit line that was not edited sends its own text, not the one edited last.
TEST_F(ProgramTest, EnterOverAnotherEditLineKeepsItsValue) {
  Click(Item(1, 12));
  TypeInto(Item(2, 21), "1.7");
  const PointXY kabs = Item(2, 22);
  Desk.MoveMouse(kabs.X, kabs.Y);
  Desk.Key(13);
  Click(Item(2, 20));
  RenderBrokenOff();
  EXPECT_EQ(RunProgram(), 0);
  const std::vector<std::string> report = Lines("PICT/pict0000.dat");
  EXPECT_EQ(report.at(1), "  Eta  = 1.7");
  EXPECT_EQ(report.at(2), "  Kabs = 0.01");
}

TEST_F(ProgramTest, KeyDuringTheRenderingStopsItAndKeepsTheCounter) {
  RenderBrokenOff();
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(Desk.Screen, Drawn({1}));
  EXPECT_FALSE(std::filesystem::exists("PICT/pict_num.dat"));
  const std::vector<std::string> report = Lines("PICT/pict0000.dat");
  ASSERT_EQ(report.size(), 34u) << "the report is complete";
  EXPECT_EQ(report.back().rfind("Время синтеза = ", 0), 0u);
}

TEST_F(ProgramTest, PresetChangesTheLiquidOfTheNextReport) {
  Click(Item(1, 13));
  Click(Item(5, 52));  // red wine
  RenderBrokenOff();
  EXPECT_EQ(RunProgram(), 0);
  const std::vector<std::string> report = Lines("PICT/pict0000.dat");
  const std::vector<std::string> liquid(report.begin() + 12, report.begin() + 23);
  EXPECT_EQ(liquid,
            (std::vector<std::string>{"Параметры жидкости", "  Eta  = 1.36", "  Kabs = 0",
                                      "  Ka   = 1", "  Kd   = 0", "  Ks   = 0.5", "  Kt   = 1",
                                      "  p    = 10", "  R    = 1", "  G    = 0", "  B    = 0"}));
  EXPECT_EQ(Desk.Screen, Drawn({1})) << "the preset closes window 5";
}

TEST_F(ProgramTest, LiquidChoiceIsNotOfferedWhileItsParametersAreOpen) {
  Click(Item(1, 13));
  Click(Item(5, 59));  // on to the liquid's parameters
  Click(Item(1, 13));  // refused: the parameters are open
  Click(Item(1, 13));
  Desk.MoveMouse(600, 470);  // away from every button
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(Desk.Screen, Drawn({1, 3}));
}

TEST_F(ProgramTest, EveryOptionalWindowOpensBesideTheOthers) {
  for (int command : {12, 101, 18, 19}) {
    Click(Item(1, command));
    Click(Item(1, command));  // once more: the window stays one
  }
  Click(Item(1, 13));
  Desk.MoveMouse(600, 475);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(Desk.Screen, Drawn({1, 2, 4, 6, 7, 5}));
}

// The machine of a run that counts the renderings; `During` happens at the start of each,
// `After` at the first pump after a picture left the screen: what the user did after the key
// that ended the picture's wait, while the desktop was not back on the screen yet.
class RenderingHost : public DesktopHost {
public:
  std::function<void()> During, After;
  int Renderings = 0;

  void Pump(bool idle) override {
    const bool rendering = Card().Mode >= 0x100;
    if (rendering && !Rendering) {
      ++Renderings;
      if (During) During();
    }
    if (!rendering && Rendering && After) After();
    Rendering = rendering;
    DesktopHost::Pump(idle);
  }

private:
  bool Rendering = false;
};

// What the user does, by name.
struct Action {
  const char* Name;
  std::function<void()> Act;
};

void PrintTo(const Action& a, std::ostream* os) { *os << a.Name; }

// What the user does while a picture is rendered, after a rendering started with Enter on
// its button; a rendering after the first is broken off at once.
class WhileRenderingTest : public DesktopTest, public testing::WithParamInterface<Action> {};

TEST_P(WhileRenderingTest, LeavesNoTraceOnTheDesktop) {
  RenderingHost host;
  host.During = [&host] {
    PushKey(' ');  // breaks the rendering off
    if (host.Renderings == 1) GetParam().Act();
  };
  const PointXY render = Item(1, 16);
  host.MoveMouse(render.X, render.Y);
  host.Key(13);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(host.Renderings, 1);
  EXPECT_FALSE(host.Screen.empty()) << "the program ended before its script did";
}

INSTANTIATE_TEST_SUITE_P(
    Program, WhileRenderingTest,
    testing::Values(Action{"AClickOnTheRenderButton",
                           [] {
                             MouseButton(kLeftButton, true);
                             MouseButton(kLeftButton, false);
                           }},
                    Action{"ThreeClicks",
                           [] {
                             for (int i = 0; i < 3; ++i) {
                               MouseButton(kLeftButton, true);
                               MouseButton(kLeftButton, false);
                             }
                           }},
                    Action{"AClickOnTheExitButton",
                           [] {
                             const PointXY exit = Item(1, 17);
                             MouseMotion(exit.X, exit.Y);
                             MouseButton(kLeftButton, true);
                             MouseButton(kLeftButton, false);
                           }},
                    Action{"EscAfterTheKeyThatBreaksItOff", [] { PushKey(27); }}),
    [](const testing::TestParamInfo<Action>& i) { return std::string(i.param.Name); });

class AfterThePictureTest : public DesktopTest, public testing::WithParamInterface<Action> {};

// A finished picture ended with a space; the input that follows it comes before the desktop
// is back on the screen, and is dropped: no second rendering, no end of the program.
TEST_P(AfterThePictureTest, InputBeforeTheDesktopIsBackIsDropped) {
  RenderingHost host;
  host.During = [&host] {
    if (host.Renderings > 1) PushKey(' ');  // breaks a second rendering off at once
  };
  host.After = GetParam().Act;
  const PointXY render = Item(1, cmRender);
  host.MoveMouse(render.X, render.Y);
  host.Key(13);
  host.WaitForGetch();
  host.Key(' ');
  host.Idle(10);             // time for what came meanwhile to act, if it does
  host.MoveMouse(600, 470);  // then away from every button
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(host.Renderings, 1);
  EXPECT_FALSE(host.Screen.empty()) << "the program ended before its script did";
  EXPECT_EQ(host.Screen, Drawn({1})) << "no window opened";
}

void Click(PointXY p) {
  MouseMotion(p.X, p.Y);
  MouseButton(kLeftButton, true);
  MouseButton(kLeftButton, false);
}

INSTANTIATE_TEST_SUITE_P(
    Program, AfterThePictureTest,
    testing::Values(Action{"Esc", [] { PushKey(27); }}, Action{"AltX", [] { PushExtendedKey(45); }},
                    Action{"EnterOnTheRenderButton", [] { PushKey(13); }},
                    Action{"AClickOnTheRenderButton", [] { Click(Item(1, cmRender)); }},
                    Action{"AClickOnTheExitButton", [] { Click(Item(1, cmExit)); }},
                    Action{"AClickOnTheGlassButton", [] { Click(Item(1, cmGlassWindow)); }}),
    [](const testing::TestParamInfo<Action>& i) { return std::string(i.param.Name); });

// A click on the finished picture, on the place of the render button or of the exit button,
// before the key that ends the picture's wait.
TEST_F(ProgramTest, AClickOnTheFinishedPictureLeavesNoTrace) {
  for (int command : {16, 17}) {
    SCOPED_TRACE(command);
    std::filesystem::remove_all("PICT");
    RenderingHost host;
    InstallCard(VideoCard());
    host.During = [&host] {
      if (host.Renderings > 1) PushKey(' ');
    };
    const PointXY render = Item(1, 16), where = Item(1, command);
    host.MoveMouse(render.X, render.Y);
    host.Key(13);
    host.WaitForGetch();
    host.MoveMouse(where.X, where.Y);
    host.Press(kLeftButton);
    host.Release(kLeftButton);
    host.Key(' ');
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(host.Renderings, 1);
    EXPECT_FALSE(host.Screen.empty()) << "the program ended before its script did";
    EXPECT_EQ(Bytes("PICT/pict_num.dat"), (std::vector<uint8_t>{1, 0}));
  }
}

// Clicks on the glass window's close button and on the exit button while the glass index is
// edited: the editing run ends at the first Enter, the window stays and the program goes on.
TEST_F(ProgramTest, ClicksDuringAnEditingRunLeaveNoTrace) {
  Click(Item(1, 12));
  const PointXY eta = Item(2, 21);
  Desk.MoveMouse(eta.X, eta.Y);
  Desk.Press(kLeftButton);
  Desk.Release(kLeftButton);
  Desk.ExtendedKey(79);  // End
  for (int i = 0; i < 5; ++i) Desk.Key(8);
  Desk.Text("1.7");
  for (int command : {20, 17}) Click(command == 20 ? Item(2, 20) : Item(1, 17));
  Desk.Key(13);
  Desk.Text("9\r");  // for the desktop, not for the edit line
  Desk.Idle(10);
  const PointXY render = Item(1, 16);
  Desk.MoveMouse(render.X, render.Y);
  Desk.Key(13);  // brings window 1 up
  Desk.Idle(4);
  RenderBrokenOff();
  EXPECT_EQ(RunProgram(), 0);
  const std::vector<std::string> report = Lines("PICT/pict0000.dat");
  ASSERT_GE(report.size(), 2u) << "no rendering";
  EXPECT_EQ(report[1], "  Eta  = 1.7");
  // The glass window stays open: the row of its close button is drawn as with it.
  const int y = Item(2, 20).Y;
  const auto row = [y](const std::vector<uint8_t>& screen) {
    return screen.empty() ? screen : std::vector<uint8_t>(&screen[y * 640], &screen[(y + 1) * 640]);
  };
  EXPECT_EQ(row(Desk.Screen), row(Drawn({1, 2})));
}

// The glass index typed as "1.70", the glass window closed and opened again: it shows the
// index in effect, 1.7.
TEST_F(ProgramTest, AReopenedGlassWindowShowsTheTypedIndex) {
  Click(Item(1, 12));
  TypeInto(Item(2, 21), "1.70");
  Click(Item(2, 20));
  Click(Item(1, 12));
  Desk.MoveMouse(600, 470);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(Desk.Screen, Drawn({1, 2}, {{21, "1.7"}}));
}

// A click on a lower window brings it up and issues no command, be it as short as the
// script can make it or held for ten passes; the next click on it is its button's.
TEST_F(ProgramTest, AClickOnALowerWindowOnlyBringsItUp) {
  struct Case {
    int Held;  // pumps between press and release
    bool ClickAgain;
    std::vector<int> Windows;
  };
  for (const Case& c : {Case{0, false, {1, 6, 7}}, Case{20, false, {1, 6, 7}},
                        Case{0, true, {1, 7}}, Case{20, true, {1, 7}}}) {
    SCOPED_TRACE(testing::Message() << c.Held << (c.ClickAgain ? " and again" : ""));
    DesktopHost host;
    InstallCard(VideoCard());
    auto click = [&host, &c](PointXY p) {
      host.MoveMouse(p.X, p.Y);
      host.Press(kLeftButton);
      host.Idle(c.Held);
      host.Release(kLeftButton);
    };
    click(Item(1, 18));  // the camera's window
    click(Item(1, 19));  // brings window 1 up
    click(Item(1, 19));  // the light's window
    click(Item(6, 60));  // the camera window's close button
    if (c.ClickAgain) click(Item(6, 60));
    host.MoveMouse(600, 470);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(host.Screen, Drawn(c.Windows));
  }
}

// The render button of window 1 under the glass window: the first click brings window 1 up,
// the second renders.
TEST_F(ProgramTest, TheRenderButtonOfALowerWindowDoesNotRender) {
  for (int clicks : {1, 2}) {
    SCOPED_TRACE(clicks);
    std::filesystem::remove_all("PICT");
    RenderingHost host;
    InstallCard(VideoCard());
    host.During = [] { PushKey(' '); };
    const PointXY glass = Item(1, 12), render = Item(1, 16);
    host.MoveMouse(glass.X, glass.Y);
    host.Press(kLeftButton);
    host.Release(kLeftButton);
    for (int i = 0; i < clicks; ++i) {
      host.MoveMouse(render.X, render.Y);
      host.Press(kLeftButton);
      host.Release(kLeftButton);
      host.MoveMouse(600, 470);
    }
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(host.Renderings, clicks - 1);
  }
}

// The machine of a run whose last step is a click shorter than one poll: the button goes down
// and up between two polls of the mouse.
class QuickClickHost : public DesktopHost {
public:
  void Pump(bool idle) override {
    if (!Clicked && ScriptDone()) {
      MouseButton(kLeftButton, true);
      MouseButton(kLeftButton, false);
      Clicked = true;
    }
    DesktopHost::Pump(idle);
  }

private:
  bool Clicked = false;
};

TEST_F(ProgramTest, AClickShorterThanAPollOnTheTopWindowIssuesItsCommand) {
  QuickClickHost host;
  const PointXY glass = Item(1, 12);
  host.MoveMouse(glass.X, glass.Y);
  host.Idle(4);  // the button is lit up
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(host.Screen, Drawn({1, 2}));
}

// The same click on the close button of the camera's window under the light's: the camera's
// window comes up and stays open, as '/' shows at the end.
TEST_F(ProgramTest, AClickShorterThanAPollOnALowerWindowOnlyBringsItUp) {
  QuickClickHost host;
  for (int command : {18, 19, 19}) {  // the first 19 brings window 1 up
    const PointXY p = Item(1, command);
    host.MoveMouse(p.X, p.Y);
    host.Press(kLeftButton);
    host.Release(kLeftButton);
  }
  const PointXY close = Item(6, 60);
  host.MoveMouse(close.X, close.Y);
  host.Idle(4);
  host.AtEnd = [] {
    PushKey('/');
    PushKey(27);
  };
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "N = 6, X = 216, Y = 384\n");
}

struct ExitPath {
  const char* Name;
  std::function<void(HeadlessHost&)> Script;
};

class ExitTest : public DesktopTest, public testing::WithParamInterface<ExitPath> {};

TEST_P(ExitTest, EndsWithACleanShutdown) {
  // A first run lets the emulated BIOS make what it keeps for good (its strings).
  Desk.Key(27);
  EXPECT_EQ(RunProgram(), 0);
  GetParam().Script(Desk);
  // What lives before the program starts, and must live again after it ended.
  const size_t before = HeapInUse();
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(Desk.Screen.empty()) << "the script itself ended the program";
  EXPECT_NE(heapcheck(), HEAP_CORRUPT);
  if (HeapGuarded) {
    EXPECT_EQ(HeapInUse(), before) << "every block of the program was freed";
  }
  EXPECT_EQ(AllImages::First, nullptr);
  EXPECT_EQ(Card().Mode, 3) << "the graphics screen is closed";
  EXPECT_EQ(Mouse().Shown, -1) << "the mouse pointer is hidden";
}

INSTANTIATE_TEST_SUITE_P(
    Program, ExitTest,
    testing::Values(ExitPath{"Esc", [](HeadlessHost& h) { h.Key(27); }},
                    ExitPath{"AltX", [](HeadlessHost& h) { h.ExtendedKey(45); }},
                    ExitPath{"ExitButton",
                             [](HeadlessHost& h) {
                               const PointXY p = Item(1, 17);
                               h.MoveMouse(p.X, p.Y);
                               h.Press(kLeftButton);
                               h.Release(kLeftButton);
                             }},
                    ExitPath{"RightButtonAtTheCorner",
                             [](HeadlessHost& h) {
                               h.MoveMouse(0, 0);
                               h.Press(kRightButton);
                               h.Release(kRightButton);
                             }},
                    ExitPath{"AltXWhileEditing",
                             [](HeadlessHost& h) {
                               const PointXY p = Item(1, 15);
                               h.MoveMouse(p.X, p.Y);
                               h.Press(kLeftButton);
                               h.ExtendedKey(45);
                             }}),
    [](const testing::TestParamInfo<ExitPath>& i) { return std::string(i.param.Name); });

TEST_F(ProgramTest, RightButtonReleasedElsewhereGoesToTheWindows) {
  Desk.MoveMouse(1, 0);
  Desk.Press(kRightButton);
  Desk.Release(kRightButton);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_FALSE(Desk.Screen.empty()) << "the program went on after the release";
}

TEST_F(ProgramTest, LiveDraggingWithTheSwitch) {
  // Window 1 dragged by 40 pixels to the right: with live dragging it follows at once,
  // without it only an outline moves until the release.
  const PointXY title = Item(1, 17);
  for (const char* word : {"s", ""}) {
    SCOPED_TRACE(word);
    DesktopHost host;
    host.MoveMouse(title.X, title.Y);
    host.Press(kRightButton);
    host.AtEnd = [&host] {
      host.Screen.assign(Card().Vga.begin(), Card().Vga.end());
      PushKey(27);
    };
    host.MoveMouse(title.X + 40, title.Y);
    InstallCard(VideoCard());
    fSpeed = 0;
    std::vector<std::string> args = {"bokal"};
    if (*word) args.push_back(word);
    EXPECT_EQ(RunProgram(args), 0);
    EXPECT_EQ(fSpeed, *word ? 1 : 0);
    ASSERT_FALSE(host.Screen.empty());
    // Right of the window's old right edge (207) and left of its new one it is grey only
    // when the window moved live.
    EXPECT_EQ(host.Screen[100 * 640 + 230] == 7, *word != 0);
  }
}

TEST_F(ProgramTest, CardWithoutTrueColourRendersInTheFirstHiColourMode) {
  struct Case {
    std::vector<uint16_t> Modes;
    int Expected;
  };
  for (const Case& c : {Case{{0x110, 0x111}, 0x111}, Case{{0x110}, 0x110}}) {
    DesktopHost host;
    VideoCard card;
    card.Modes.assign(c.Modes.begin(), c.Modes.end());
    InstallCard(card);
    const PointXY render = Item(1, 16);
    host.MoveMouse(render.X, render.Y);
    host.Key(13);
    host.Key(' ');  // the first row is enough
    EXPECT_EQ(RunProgram(), 0);
    for (int m : {0x110, 0x111, 0x112})
      EXPECT_EQ(host.ModesSeen[m], m == c.Expected) << std::hex << m;
  }
}

// The machine of a run that the break key ends: on the desktop once the script has been
// played, or while a picture is rendered.
class BreakingHost : public DesktopHost {
public:
  explicit BreakingHost(bool rendering) : Rendering(rendering) {}
  void Pump(bool idle) override {
    if (Rendering && Card().Mode >= 0x100) BreakKey();
    DesktopHost::Pump(idle);
  }

private:
  bool Rendering;
};

void ShowStateAtExit() {
  std::fprintf(stderr, "mode %d, pointer %s, heap %s\n", Card().Mode,
               Mouse().Shown < 0 ? "hidden" : "shown",
               heapcheck() == HEAP_CORRUPT ? "damaged" : "correct");
}

TEST_F(ProgramTest, BreakKeyReleasesTheScreenAndEndsWithStatus0) {
  for (bool rendering : {false, true}) {
    SCOPED_TRACE(rendering ? "rendering" : "desktop");
    EXPECT_FATAL(
        {
          static BreakingHost host(rendering);
          host.AtEnd = [] { BreakKey(); };
          if (rendering) {
            const PointXY render = Item(1, 16);
            host.MoveMouse(render.X, render.Y);
            host.Key(13);
          }
          std::atexit(ShowStateAtExit);
          RunProgram();
        },
        0, testing::Eq("mode 3, pointer hidden, heap correct\n"));
  }
}

}  // namespace
