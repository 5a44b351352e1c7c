// The shipped desktop: every command can be reached, every label fits, nothing overlaps,
// and no window hides the buttons of another one that can be open with it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "app/application.h"
#include "app/datafolder.h"
#include "app/parameters.h"
#include "desktop.h"
#include "desktop/allimages.h"
#include "desktop/windows.h"
#include "objects/property.h"
#include "platform/codepage.h"

namespace {

// Columns and rows on the screen, both ends included.
struct Box {
  // Since both ends belong to the box, two boxes that share a single column or row overlap: X2 =
  // 10 meets X1 = 10 but not X1 = 11.
  int X1, Y1, X2, Y2;
  bool Overlaps(const Box& b) const { return X1 <= b.X2 && b.X1 <= X2 && Y1 <= b.Y2 && b.Y1 <= Y2; }
  bool Inside(const Box& b) const { return b.X1 <= X1 && X2 <= b.X2 && b.Y1 <= Y1 && Y2 <= b.Y2; }
};

// Lets the failure messages below print a box by its corners.
std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << "(" << b.X1 << ", " << b.Y1 << ")-(" << b.X2 << ", " << b.Y2 << ")";
}

const int CharWidth = 8;  // the desktop's font

// What an item covers when drawn: a button's frame reaches one pixel above and left of it
// and two below and right; a line has its light partner one pixel below or right.
Box Covered(const WItem& i) {
  const TRect& R = i.R;
  // A line may run left or up, with a negative dX or dY, so its ends are sorted first. A
  // horizontal line then gains a row for its partner, any other line a column.
  if (i.Type == WItemType::Line) {
    Box b{std::min(R.P.X, R.P.X + R.dX), std::min(R.P.Y, R.P.Y + R.dY),
          std::max(R.P.X, R.P.X + R.dX), std::max(R.P.Y, R.P.Y + R.dY)};
    (R.dY == 0 ? b.Y2 : b.X2) += 1;
    return b;
  }
  Box b{R.P.X, R.P.Y, R.P.X + R.dX, R.P.Y + R.dY};
  // Edit lines have a frame whatever their command. Other items have one when they carry a
  // command, except an icon that steps through several pictures.
  const bool framed = i.Type == WItemType::Edit ||
                      (i.Command != 0 && !(i.Type == WItemType::Icon && i.Info.Icon->Count > 1));
  // An item at X = 30 with dX = 60 covers columns 30 to 90 itself and 29 to 92 with its frame.
  if (framed) b = {b.X1 - 1, b.Y1 - 1, b.X2 + 2, b.Y2 + 2};
  return b;
}

Box Covered(const TWindow& w) {  // with its one-pixel frame
  return {w.R.P.X - 1, w.R.P.Y - 1, w.R.P.X + w.R.dX + 1, w.R.P.Y + w.R.dY + 1};
}

// Icons know their pictures by number; the file name has to be looked up in the shared list.
std::string PictureName(int n) {
  for (AI_Item* a = AllImages::First; a; a = a->Next)
    if (a->Number == n) return a->Name;
  // An unknown number gives an empty name, which fails the comparison in the calling test instead
  // of stopping the run.
  return "";
}

class WinsDatTest : public AppTest {
protected:
  // Reads the seven windows and indexes their items for the tests. A window just read is the last
  // of the list, which is how it is found here.
  void SetUp() override {
    AppTest::SetUp();
    InFolder data(ShippedData);
    Wins = std::make_unique<TWindows>();
    for (int n = 1; n <= 7; ++n) {
      Wins->Read(n);
      TWindow* w = Wins->Last;
      for (WItem* i = w->P_First; i; i = i->Next) Items[n].push_back(i);
      WItem* i = w->A_First;
      // The passive items are followed until a null link, but the ones with commands are counted
      // off, so this loop does not depend on how their list ends.
      for (int k = 0; k < w->Count; ++k, i = i->Next) {
        Items[n].push_back(i);
        // A command used twice would leave the later item here; EveryCommandHasItsItem is the test
        // that notices duplicates.
        ByCommand[i->Command] = i;
      }
      Window[n] = w;
    }
  }
  // The icons refer to pictures in the shared list, so the windows are deleted before the list is
  // emptied, and both before the base fixture is taken down.
  void TearDown() override {
    Wins.reset();
    AllImages::Done();
    AppTest::TearDown();
  }

  // Owns the windows and, through them, the items; the three maps below hold plain pointers that
  // are valid until TearDown resets this.
  std::unique_ptr<TWindows> Wins;
  std::map<int, TWindow*> Window;
  std::map<int, std::vector<WItem*>> Items;
  // Filled from the list of items with commands, not from the passive ones.
  std::map<int, WItem*> ByCommand;
};

TEST_F(WinsDatTest, EveryCommandHasItsItem) {
  std::set<int> commands;
  // Both kinds of item are scanned, so a command number on an item in the passive list would show
  // up as well.
  for (const auto& [n, items] : Items)
    for (const WItem* i : items)
      if (i->Command) {
        EXPECT_TRUE(commands.insert(i->Command).second) << "command " << i->Command << " twice";
      }
  const std::set<int> expected = {11, 12, 13, 14, 15,  16, 17, 18, 19, 101, 20, 21, 22, 23, 24, 25,
                                  26, 27, 28, 29, 210, 30, 31, 32, 33, 34,  35, 36, 37, 38, 39, 310,
                                  40, 50, 51, 52, 53,  54, 59, 60, 61, 70,  71, 72, 73, 74};
  // Equal sets mean that no command is missing and none is unknown; the table below then ties each
  // to its window.
  EXPECT_EQ(commands, expected);
  // Each in the window that the commands are about.
  const std::map<int, std::set<int>> where = {{1, {11, 12, 13, 14, 15, 16, 17, 18, 19, 101}},
                                              {2, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 210}},
                                              {3, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 310}},
                                              {4, {40}},
                                              {5, {50, 51, 52, 53, 54, 59}},
                                              {6, {60, 61}},
                                              {7, {70, 71, 72, 73, 74}}};
  for (const auto& [n, wanted] : where) {
    std::set<int> found;
    for (const WItem* i : Items[n])
      if (i->Command) found.insert(i->Command);
    EXPECT_EQ(found, wanted) << "window " << n;
  }
}

TEST_F(WinsDatTest, EveryParameterIsAnEditLineShowingItsStartValue) {
  // The expected values come from the program's own start state, so changing a default without
  // changing the shipped file fails here.
  Application A{WithoutDesktop()};
  std::map<int, double> start = {{15, A.grcount}, {61, A.Alfa * 180 / M_PI},
                                 {71, A.L.C.X},   {72, A.L.C.Y},
                                 {73, A.L.C.Z},   {74, A.L.I.R}};
  const double glass[10] = {m_Glass.Eta,   m_Glass.Kabs,  Surf_Glass.Ka, Surf_Glass.Kd,
                            Surf_Glass.Ks, Surf_Glass.Kt, Surf_Glass.p,  Color_Glass.R,
                            Color_Glass.G, Color_Glass.B};
  const double liquid[10] = {m_Water.Eta,   m_Water.Kabs,  Surf_Water.Ka, Surf_Water.Kd,
                             Surf_Water.Ks, Surf_Water.Kt, Surf_Water.p,  Color_Water.R,
                             Color_Water.G, Color_Water.B};
  // The value arrays follow the order of GlassCommands and LiquidCommands: entry k of an array
  // belongs to command k of the table. Reordering one means reordering the other.
  for (int k = 0; k < 10; ++k) {
    start[GlassCommands[k]] = glass[k];
    start[LiquidCommands[k]] = liquid[k];
  }
  for (const auto& [command, value] : start) {
    // Checked before the lookup, because operator[] would add a null item for a missing command
    // and the next line would dereference it.
    ASSERT_TRUE(ByCommand.count(command)) << command;
    const WItem* i = ByCommand[command];
    ASSERT_EQ(i->Type, WItemType::Edit) << command;
    // As the report prints the value.
    char shown[32];
    // With six significant digits, rounding from the conversion of radians to degrees disappears:
    // 29.999999999999996 is shown as 30.
    std::snprintf(shown, sizeof shown, "%g", value);
    EXPECT_STREQ(i->Info.Edit->Text, shown) << "command " << command;
  }
  // The other direction: an edit line without an expected value is an error too.
  for (const auto& [command, item] : ByCommand)
    if (item->Type == WItemType::Edit) {
      EXPECT_TRUE(start.count(command)) << "edit line " << command;
    }
}

TEST_F(WinsDatTest, LabelsFitAndNothingOverlaps) {
  for (const auto& [n, items] : Items) {
    // The window's inside, without its frame. Items have screen coordinates like the window, so
    // the boxes can be compared directly.
    const Box window{Window[n]->R.P.X, Window[n]->R.P.Y, Window[n]->R.P.X + Window[n]->R.dX,
                     Window[n]->R.P.Y + Window[n]->R.dY};
    // The frame has to fit on the 640 x 480 screen as well.
    EXPECT_TRUE(Covered(*Window[n]).Inside(Box{0, 0, 639, 479})) << "window " << n;
    for (size_t a = 0; a < items.size(); ++a) {
      const WItem& i = *items[a];
      // R holds the distance to the last pixel, so the size is one more: dX = 60 means 61 columns.
      const int width = i.R.dX + 1, height = i.R.dY + 1;
      if (i.Type == WItemType::Text) {
        // For a button with dX = 60 the room is 61 - 4 = 57 pixels: seven characters take 56 and
        // fit, eight would need 64.
        const int len = int(std::strlen(i.Info.Text->Text));
        // A button keeps two pixels free inside its frame on either side.
        const int room = i.Command ? width - 4 : width;
        EXPECT_LE(len * CharWidth, room)
            << "window " << n << ": " << Cp866ToUtf8(i.Info.Text->Text);
        EXPECT_GE(height, i.Command ? 12 : 8)
            << "window " << n << ": " << Cp866ToUtf8(i.Info.Text->Text);
      }
      if (i.Type == WItemType::Edit) {
        // The start text in whole, between margins of one text height.
        const int len = int(std::strlen(i.Info.Edit->Text));
        // With dX = 100, ten characters end at 8 + 80 = 88, within the limit of 92; an eleventh
        // would reach 96.
        EXPECT_LE(8 + len * CharWidth, i.R.dX - 8) << "edit line " << i.Command;
        EXPECT_GE(height, 12) << "edit line " << i.Command;
      }
      EXPECT_TRUE(Covered(i).Inside(window)) << "window " << n << ", item at " << Covered(i);
      // Starting at a + 1 compares each pair once and keeps an item from being compared with
      // itself.
      for (size_t b = a + 1; b < items.size(); ++b)
        EXPECT_FALSE(Covered(i).Overlaps(Covered(*items[b])))
            << "window " << n << ": " << Covered(i) << " and " << Covered(*items[b]);
    }
  }
}

TEST_F(WinsDatTest, NoWindowHidesTheButtonsOfAnother) {
  for (const auto& [n, w] : Window) {
    // Both orders of a pair are visited, since either window may lie on top. Passive items may be
    // covered; those with a command may not.
    for (const auto& [m, items] : Items) {
      // The liquid's choice and its parameters are never open together.
      if (m == n || (n == 3 && m == 5) || (n == 5 && m == 3)) continue;
      for (const WItem* i : items) {
        if (i->Command) {
          EXPECT_FALSE(Covered(*w).Overlaps(Covered(*i)))
              << "window " << n << " over command " << i->Command << " of window " << m;
        }
      }
    }
  }
}

TEST_F(WinsDatTest, IconsShowTheVesselAndTheWallOfTheCurrentValues) {
  // Command 11 steps the scene type as the vessel table has it (3, 2, 1, 3 ...), from that of
  // the start vessel, its icon showing each vessel's picture; command 14 switches the faceted
  // wall on and off.
  struct Ring {
    // The command whose icon is looked at, and the picture names in the order that clicks should
    // show them.
    int Command;
    std::vector<std::string> Shown;
  };
  std::vector<std::string> vessels;
  signed char type = FindVessel(StartVessel)->Type;
  // The loop variable only sets the number of steps, one for each vessel without facets; the
  // pictures come from stepping the type, so the order is that of the clicks and not of the table.
  for (const VesselKind& v : Vessels) {
    if (v.Faceted) continue;
    vessels.push_back(ChosenVessel(type, 0).Icon);
    type = NextSceneType(type);
  }
  // Repeating the first picture at the end makes the test follow the step from the last picture
  // back to the first.
  vessels.push_back(vessels.front());
  for (const Ring& r : {Ring{cmNextVessel, vessels},
                        Ring{cmFacetedWall, {"ROUND.IMG", "FACETED.IMG", "ROUND.IMG"}}}) {
    ASSERT_TRUE(ByCommand.count(r.Command));
    const WItem* i = ByCommand[r.Command];
    ASSERT_EQ(i->Type, WItemType::Icon);
    // First is the picture on show before any click, so it has to match the start vessel or the
    // round wall.
    const Image* p = i->Info.Icon->First;
    for (const std::string& name : r.Shown) {
      EXPECT_EQ(PictureName(p->NImage), name) << "command " << r.Command;
      p = p->Next;
    }
  }
}

TEST_F(WinsDatTest, TextsAreRussianInCodePage866) {
  const WItem* title = nullptr;
  // The title is taken to be the topmost text of window 1, whether passive or not; of two at the
  // same height the earlier in Items counts.
  for (const WItem* i : Items[1])
    if (i->Type == WItemType::Text && (!title || i->R.P.Y < title->R.P.Y)) title = i;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(Cp866ToUtf8(title->Info.Text->Text), "Бокал с жидкостью");
  // The expected strings are UTF-8, so the bytes from the data file are converted before
  // comparing. Using at() makes a missing command throw instead of yielding a null item.
  EXPECT_EQ(Cp866ToUtf8(ByCommand.at(16)->Info.Text->Text), "Синтез изображения");
}

}  // namespace
