// The whole program, started as a user starts it, driven by scripts of user input.
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/application.h"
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
    A.Type2();
  })) << "the wine glass with the glass index 1.7";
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
    A.Type4();
  })) << "the tumbler with six facets";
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
  EXPECT_EQ(liquid, (std::vector<std::string>{"Параметры жидкости", "  Eta  = 1.36", "  Kabs = 0",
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
    testing::Values(
        ExitPath{"Esc", [](HeadlessHost& h) { h.Key(27); }},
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
    for (int m : {0x110, 0x111, 0x112}) EXPECT_EQ(host.ModesSeen[m], m == c.Expected) << std::hex << m;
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
  std::fprintf(stderr, "mode %d, pointer %s, heap %s\n", Card().Mode, Mouse().Shown < 0 ? "hidden" : "shown",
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
