/*
 * Feeds mouse and key events to a window manager built from a small desktop and checks three
 * results: the event as it comes back, the order and position of the windows, and the pixels on
 * the emulated screen. The fixture writes the pictures and the window file, then loads window 1;
 * tests that need an overlapping window load window 2 themselves. Each call of Pass stands for one
 * turn of the main loop, and state carries over between calls, so the order of the passes is part
 * of each case. A release, for instance, gives a command only if an earlier pass highlighted the
 * item.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/keys.h"
#include "desktop/mouse.h"
#include "desktop/windows.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "platform/videocard.h"
#include "toolkit_fixture.h"

namespace {

// Window 1 holds every kind of item; window 2 lies over its bottom right corner.
const char* const Fixture =
    "[1]\n"
    "X = 20\n"
    "Y = 20\n"
    "DX = 300\n"
    "DY = 200\n"
    "TEXT = 0, 10, 10, 280, 14, \"Every kind of item\"\n"
    "LINE = 0, 10, 30, 290, 30\n"
    "TEXT = 11, 10, 40, 60, 16, \"One\"\n"
    "TEXT = 12, 90, 40, 60, 16, \"Two\"\n"
    "ICON = 13, 10, 70, \"FRAME.IMG\"\n"
    "ICON = 14, 60, 70, \"FRAME.IMG\", \"DOT.IMG\"\n"
    "EDIT = 15, 10, 110, 100, 16, \"1.5\"\n"
    "LINE = 0, 150, 70, 150, 130\n"
    "TEXT = 0, 170, 110, 100, 16, \"Passive\"\n"
    "[2]\n"
    "X = 250\n"
    "Y = 150\n"
    "DX = 200\n"
    "DY = 100\n"
    "TEXT = 21, 10, 10, 80, 16, \"Lower\"\n";

// Points on the items of the fixture.
const PointXY One(60, 68), Two(140, 68), Icon(38, 98), TwoPictures(88, 98), Edit(80, 138),
    Passive(240, 138), Nowhere(600, 20), Lower(300, 168);

// A 16 x 16 picture: a frame of `edge` around `inside`.
std::string FramedPicture(int edge, int inside) {
  // The length is given because the header contains zero bytes, at the first of which a plain C
  // string would end.
  std::string s("\x0F\x00\x0F\x00", 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; x += 2) {
      // Each byte holds two pixels, the left one in the high half. With edge 1 and inside 14, the
      // first byte of a middle row is 0x1E and the last 0xE1.
      auto at = [&](int i) { return (y == 0 || y == 15 || i == 0 || i == 15) ? edge : inside; };
      s += static_cast<char>(at(x) << 4 | at(x + 1));
    }
  return s;
}

// A copy, so it stays as it was while later passes draw.
std::vector<uint8_t> Screen() { return {Card().Vga.begin(), Card().Vga.end()}; }

class EventsTest : public ToolkitTest {
protected:
  // The files have to exist before Read parses the window and loads its pictures. Nothing is drawn
  // yet; each test calls Draw when its windows are in place.
  EventsTest() {
    Write("FRAME.IMG", FramedPicture(1, 14));
    Write("DOT.IMG", FramedPicture(4, 15));
    Write("wins.dat", Fixture);
    W = new TWindows;
    W->Read(1);
  }
  ~EventsTest() override {
    delete W;
    // fSpeed outlives the fixture, so live dragging is switched off again for the tests that
    // follow.
    fSpeed = 0;
  }

  // One pass of the main loop that made an event of kind `what` at `p`.
  TEvent Pass(signed char what, PointXY p) {
    // The window manager changes the event in place; the returned copy shows whether it became a
    // command or passed through unchanged.
    TEvent e;
    e.What = what;
    e.Info.P = p;
    W->HandleEvent(e);
    return e;
  }

  // Owned by the fixture and deleted in its destructor.
  TWindows* W;
};

struct Step {
  signed char What;
  PointXY P;
};

struct Clicks {
  const char* Name;
  std::vector<Step> Steps;
  signed char What;  // the last event as it leaves the window manager
  // Compared only when What is evCommand; the other cases just put 0 here.
  unsigned C;        // its command when it is one
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const Clicks& c, std::ostream* os) { *os << c.Name; }

class ClicksTest : public EventsTest, public testing::WithParamInterface<Clicks> {};

TEST_P(ClicksTest, GiveTheCommandOfTheItemReleasedOn) {
  W->Draw();
  TEvent e;
  // Only the result of the last step is kept; the steps before it serve to bring the highlight
  // into the wanted state.
  for (const Step& s : GetParam().Steps) e = Pass(s.What, s.P);
  EXPECT_EQ(e.What, GetParam().What);
  if (e.What == evCommand) {
    EXPECT_EQ(e.Info.C, GetParam().C);
  }
}

// The cases differ in what is highlighted when the button goes up. Moving from One to Two in a
// pass of its own makes the release give 12, but a release that itself arrives on Two finds One
// still highlighted, so it just moves the highlight and stays evLeftUp. Passive texts and lines
// have command 0 and give none. The names become parts of the test names, so they contain letters
// only.
INSTANTIATE_TEST_SUITE_P(
    Passes, ClicksTest,
    testing::Values(
        Clicks{"Click", {{evMouseMove, One}, {evLeftDown, One}, {evLeftUp, One}}, evCommand, 11},
        Clicks{"PressOnOneReleaseOnAnotherAfterAPass",
               {{evMouseMove, One}, {evLeftDown, One}, {evMouseMove, Two}, {evLeftUp, Two}},
               evCommand,
               12},
        Clicks{"ReleaseInThePassOfEnteringOnlyHighlights",
               {{evMouseMove, One}, {evLeftDown, One}, {evLeftUp, Two}},
               evLeftUp,
               0},
        Clicks{"ReleaseOnArrival", {{evLeftUp, One}}, evLeftUp, 0},
        Clicks{"Icon", {{evMouseMove, Icon}, {evLeftUp, Icon}}, evCommand, 13},
        Clicks{"PassiveText", {{evMouseMove, Passive}, {evLeftUp, Passive}}, evLeftUp, 0},
        Clicks{"Separator",
               {{evMouseMove, PointXY(100, 50)}, {evLeftUp, PointXY(100, 50)}},
               evLeftUp,
               0},
        Clicks{"OutsideEveryWindow", {{evMouseMove, Nowhere}, {evLeftUp, Nowhere}}, evLeftUp, 0},
        Clicks{"LeavingTheWindow", {{evMouseMove, One}, {evLeftUp, Nowhere}}, evLeftUp, 0}),
    [](const testing::TestParamInfo<Clicks>& i) { return i.param.Name; });

TEST_F(EventsTest, TheItemUnderTheMouseIsPressedWhileTheMouseIsOverIt) {
  W->Draw();
  // Item 11 starts at (20 + 10, 20 + 40) = (30, 60), and its frame lies one pixel outside, so (29,
  // 59) is the frame's corner: white when released, black when pressed. The corner of item 12 is
  // (109, 59) by the same sum.
  EXPECT_EQ(Pixel(29, 59), 15) << "released";
  Pass(evMouseMove, One);
  EXPECT_EQ(W->Last->fMouse, 1);
  // The highlighted item is moved to the front of its list, so A_First tells which one is current.
  EXPECT_EQ(W->Last->A_First->Command, 11);
  EXPECT_EQ(Pixel(29, 59), 0) << "pressed";
  Pass(evMouseMove, Two);
  EXPECT_EQ(Pixel(29, 59), 15) << "released again";
  EXPECT_EQ(Pixel(109, 59), 0) << "the next one pressed";
  Pass(evMouseMove, Passive);
  EXPECT_EQ(W->Last->fMouse, 0);
  EXPECT_EQ(Pixel(109, 59), 15);
  // fMouse says whether the highlight is on, A_First which item had it last; the two have to be
  // read together.
  EXPECT_EQ(W->Last->A_First->Command, 12) << "the last current item stays current";
}

TEST_F(EventsTest, EnterClicksTheItemUnderTheMouse) {
  W->Draw();
  SetMouseCoo(One);
  Pass(evMouseMove, One);
  TKeys keys;
  TEvent e;
  e.What = evKey;
  e.Info.K = TKey(13, 0);
  e.Info.P = One;
  keys.HandleEvent(e);
  // TKeys has to turn Enter into a release first; the window manager then treats it like one from
  // the mouse.
  ASSERT_EQ(e.What, evLeftUp);
  W->HandleEvent(e);
  EXPECT_EQ(e.What, evCommand);
  EXPECT_EQ(e.Info.C, 11);
}

TEST_F(EventsTest, AClickOnAnIconOfSeveralPicturesShowsTheNextOne) {
  W->Draw();
  // The point lies 8 pixels into the icon, inside the frame of either picture, so its colour tells
  // them apart: 15 for DOT.IMG, 14 for FRAME.IMG.
  EXPECT_EQ(Pixel(TwoPictures.X, TwoPictures.Y), 15) << "DOT.IMG, named last, shows first";
  Pass(evMouseMove, TwoPictures);
  TEvent e = Pass(evLeftUp, TwoPictures);
  EXPECT_EQ(e.Info.C, 14);
  EXPECT_EQ(Pixel(TwoPictures.X, TwoPictures.Y), 14);
  // The item is still highlighted, so a second release needs no move before it. With two pictures
  // it brings back the first.
  Pass(evLeftUp, TwoPictures);
  EXPECT_EQ(Pixel(TwoPictures.X, TwoPictures.Y), 15);
}

TEST_F(EventsTest, APressOnAnEditLineEditsItAndTheReleaseGivesItsCommand) {
  W->Draw();
  // The keys are queued before the press because the press itself runs the editing and takes keys
  // until Enter. The text starts at 30 + 8 = 38 and its three characters end at 62, so a click at
  // 80 puts the cursor behind them and the 7 is appended.
  Host.Text("7\r");
  Pass(evMouseMove, Edit);
  TEvent e = Pass(evLeftDown, Edit);
  EXPECT_EQ(e.What, evLeftDown);
  EXPECT_STREQ(InputLine, "1.57");
  e = Pass(evLeftUp, Edit);
  EXPECT_EQ(e.What, evCommand);
  EXPECT_EQ(e.Info.C, 15);
}

TEST_F(EventsTest, ALeftClickOnALowerWindowBringsItUpWithoutACommand) {
  W->Read(2);
  W->Draw();
  // Window 2 was read last and lies on top, which leaves window 1 first in the list.
  TWindow* one = W->First;
  // Window 1 ends at X = 320 and its frame is at 321, a column that window 2 covers from Y = 150
  // to 250.
  EXPECT_EQ(Pixel(321, 200), 7) << "window 2 over window 1's frame";
  TEvent e = Pass(evLeftDown, One);
  EXPECT_EQ(W->Last, one);
  EXPECT_EQ(one->Next, nullptr);
  EXPECT_EQ(e.What, evLeftDown);
  EXPECT_EQ(Pixel(321, 200), 0) << "window 1 drawn over window 2";
  EXPECT_EQ(Pixel(400, 200), 7) << "window 2 is still there";
  // Holding the button over item 11 must not turn the press that raised the window into a click on
  // the item.
  for (int held = 0; held < 3; ++held)
    EXPECT_EQ(Pass(evLeftDown, One).What, evLeftDown) << "the button held on window 1";
  EXPECT_EQ(Pass(evLeftUp, One).What, evLeftUp) << "the release ends the click unanswered";
  // The release has ended the raising click, so this press highlights the item again and the
  // release after it gives the command.
  Pass(evLeftDown, One);
  EXPECT_EQ(Pass(evLeftUp, One).Info.C, 11) << "the next click is the item's";
}

TEST_F(EventsTest, APressOutsideEveryWindowOnlySwitchesTheHighlightOff) {
  W->Read(2);
  W->Draw();
  // Taken before any highlight, so the comparison at the end shows that switching it off restores
  // each pixel.
  std::vector<uint8_t> before = Screen();
  Pass(evMouseMove, Lower);
  EXPECT_NE(Screen(), before);
  TWindow* top = W->Last;
  TEvent e = Pass(evLeftDown, Nowhere);
  EXPECT_EQ(e.What, evLeftDown);
  EXPECT_EQ(W->Last, top);
  EXPECT_EQ(Screen(), before);
}

// The screen that drawing the desktop anew gives, in the graphics library's default state.
std::vector<uint8_t> Redrawn(TWindows& W) {
  std::vector<uint8_t> now = Screen();
  // Dragging may leave another write mode or line style behind, which would spoil the reference
  // picture.
  setwritemode(COPY_PUT);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  W.Draw();
  std::vector<uint8_t> fresh = Screen();
  // Puts the pixels back, so the caller's screen is the same after the comparison.
  Card().Vga.assign(now.begin(), now.end());
  return fresh;
}

TEST_F(EventsTest, DraggingWithTheRightButtonMovesAnOutlineAndTheWindowAtTheEnd) {
  W->Read(2);
  W->Draw();
  std::vector<uint8_t> before = Screen();
  int shown = Mouse().Shown;
  // The grip is 50 pixels right of and below the corner of window 2 at (250, 150). That offset
  // stays fixed during the drag and appears in all the limits below.
  PointXY grip(300, 200);
  Pass(evRightDown, grip);
  EXPECT_EQ(W->fMove, 1);
  EXPECT_EQ(Mouse().Shown, shown - 1) << "no cursor while dragging";
  // The mouse is kept where the whole window stays on the screen.
  EXPECT_EQ(Mouse().MinX, 50);
  // At the right limit of 489 the window's corner is at 439 and its edge at 639, the last column;
  // at the lower limit of 429 its bottom edge is at 479.
  EXPECT_EQ(Mouse().MaxX, 639 - 200 + 50);
  EXPECT_EQ(Mouse().MinY, 50);
  EXPECT_EQ(Mouse().MaxY, 479 - 100 + 50);

  // The second point also shows that the outline at the first one has been removed, since any
  // pixel left there would count as a difference.
  for (PointXY p : {PointXY(310, 210), PointXY(330, 190)}) {
    Pass(evRightDown, p);
    EXPECT_EQ(W->Last->R.P, PointXY(250, 150)) << "the window stays until the release";
    // Only the outline at the new place differs from the screen before the drag.
    TRect H(p + PointXY(-50, -50), 200, 100);
    int outline = 0;
    std::vector<uint8_t> now = Screen();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        bool onOutline = H.In(PointXY(x, y)) &&
                         (x == H.P.X || x == H.P.X + H.dX || y == H.P.Y || y == H.P.Y + H.dY);
        size_t i = static_cast<size_t>(y) * 640 + x;
        if (now[i] != before[i]) {
          ++outline;
          EXPECT_TRUE(onOutline) << x << "," << y;
          // The outline is drawn by exclusive or with colour 2, so drawing it a second time at the
          // same place brings the old pixels back without a saved copy.
          EXPECT_EQ(now[i], before[i] ^ 2) << x << "," << y;
        }
      }
    EXPECT_NEAR(outline, 300, 10) << "dotted: half the 600 pixels of the outline";
  }
  // From the grip (300, 200) to (330, 190) is (30, -10), which takes the corner from (250, 150) to
  // (280, 140).
  Pass(evRightUp, PointXY(330, 190));
  EXPECT_EQ(W->fMove, 0);
  EXPECT_EQ(W->Last->R.P, PointXY(280, 140));
  EXPECT_EQ(W->Last->A_First->R.P, PointXY(290, 150)) << "the items move along";
  EXPECT_EQ(Screen(), Redrawn(*W));
  EXPECT_EQ(Mouse().Shown, shown);
  // The limits set for the drag have to be lifted, or the mouse could not reach the screen's
  // borders afterwards.
  EXPECT_EQ(Mouse().MinX, 0);
  EXPECT_EQ(Mouse().MaxX, 639);
  EXPECT_EQ(Mouse().MinY, 0);
  EXPECT_EQ(Mouse().MaxY, 479);
}

TEST_F(EventsTest, ADragThatEndsWhereItBeganRedrawsNothing) {
  W->Draw();
  // This point is outside window 1, so it survives unless the whole desktop is drawn again. It is
  // set before the screen is copied and so belongs to the expected picture.
  putpixel(630, 470, 14);  // a redraw would clear it
  std::vector<uint8_t> before = Screen();
  Pass(evRightDown, One);
  EXPECT_EQ(W->fMove, 1) << "also over an item";
  // The outline has to move away and come back, so that the end is judged by the final place and
  // not by the lack of movement.
  Pass(evRightDown, One + PointXY(40, 30));
  Pass(evRightDown, One);
  Pass(evRightUp, One);
  EXPECT_EQ(W->fMove, 0);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(W->Last->R.P, PointXY(20, 20));
}

TEST_F(EventsTest, LiveDraggingMovesTheWindowAtEveryStep) {
  // Selects live dragging, where the window itself follows the mouse and no outline is drawn.
  fSpeed = 1;
  W->Draw();
  Pass(evRightDown, PointXY(200, 200));
  Pass(evRightDown, PointXY(210, 205));
  EXPECT_EQ(W->Last->R.P, PointXY(30, 25));
  EXPECT_EQ(Screen(), Redrawn(*W));
  // Each step adds the distance from the previous point: (10, 5) and then (20, 10) take the corner
  // from (20, 20) to (50, 35). The release at the same point adds nothing.
  Pass(evRightDown, PointXY(230, 215));
  EXPECT_EQ(W->Last->R.P, PointXY(50, 35));
  Pass(evRightUp, PointXY(230, 215));
  EXPECT_EQ(W->Last->R.P, PointXY(50, 35));
  EXPECT_EQ(Screen(), Redrawn(*W));
}

TEST_F(EventsTest, Screenshots) {
  W->Draw();
  Screenshot("items");
  Pass(evMouseMove, One);
  Screenshot("text-highlighted");
  EXPECT_EQ(Pixel(29, 59), 0) << "pressed";
  Pass(evMouseMove, Icon);
  Screenshot("icon-highlighted");
  // The icon starts at (30, 90), so the corner of its frame is at (29, 89).
  EXPECT_EQ(Pixel(29, 89), 0) << "pressed";
  W->Read(2);
  W->Draw();
  Pass(evRightDown, PointXY(300, 200));
  // The drag goes by (-100, -100); this picture shows the outline there while window 2 is still at
  // its old place, as the move waits for the release.
  Pass(evRightDown, PointXY(200, 100));
  Screenshot("dragging");
  Pass(evRightUp, PointXY(200, 100));
  Screenshot("dragged");
  EXPECT_EQ(W->Last->R.P, PointXY(150, 50));
}

}  // namespace
