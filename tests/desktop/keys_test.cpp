/*
 * Tests how keys are compared and how TKeys turns events into commands, button events and cursor
 * moves. Pass wraps a key in an event, sends it through HandleEvent and returns the event as the
 * handler left it, so a test reads the outcome from What and Info. State carries over from one
 * pass to the next: the added hot keys and Step in keys, the cursor and the keyboard flags in the
 * headless host.
 */
#include "desktop/keys.h"

#include <gtest/gtest.h>

#include "desktop/mouse.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "support/print_desktop.h"

namespace {

// Event stands to the left of == and Hot to the right; the cases settle the result for that order
// alone.
struct Match {
  TKey Event, Hot;
  bool Equal;
};

TEST(TKeyCompare, OrdinaryKeysOnCodeExtendedKeysOnScanCode) {
  const Match cases[] = {
      {TKey(27, 0), TKey(27, 0), true},   // Esc
      {TKey(27, 5), TKey(27, 0), true},   // the extended byte of an ordinary key is ignored
      {TKey(0, 27), TKey(27, 0), false},  // an extended key with scan code 27 is no Esc
      {TKey(0, 45), TKey(0, 45), true},   // Alt-X
      {TKey(0, 45), TKey(9, 45), true},   // for an extended key only the scan codes count
      {TKey(0, 72), TKey(0, 80), false},
      {TKey('a', 0), TKey('A', 0), false},  // no case folding
      {TKey(char(0xA0), 0), TKey(char(0xA0), 0), true},
  };
  for (const Match& c : cases)
    EXPECT_EQ(c.Event == c.Hot, c.Equal) << int(c.Event.Code) << "/" << int(c.Event.ExtCode)
                                         << " vs " << int(c.Hot.Code) << "/" << int(c.Hot.ExtCode);
}

TEST(TEventRecord, ClearKeepsTheInfo) {
  TEvent e;
  EXPECT_EQ(e.What, evNothing);
  e.What = evCommand;
  e.Info.C = 12;
  e.Info.P = PointXY(3, 4);
  // Just What is reset; the 12 and the point stay readable.
  e.Clear();
  EXPECT_EQ(e.What, evNothing);
  EXPECT_EQ(e.Info.C, 12);
  EXPECT_EQ(e.Info.P.X, 3);
}

class Keys : public testing::Test {
protected:
  // IsMouse resets the driver, leaving the cursor hidden at (320, 240).
  void SetUp() override { IsMouse(); }
  TEvent Pass(TKey k) {
    TEvent e;
    e.What = evKey;
    e.Info.K = k;
    keys.HandleEvent(e);
    return e;
  }
  // Declared before keys, so the machine exists for as long as keys does.
  HeadlessHost host;
  TKeys keys;
};

TEST_F(Keys, HotKeyBecomesItsCommandAndTheLaterAddedWins) {
  keys.Add(100, 27, 0);
  keys.Add(200, 27, 0);
  keys.Add(300, 0, 59);
  TEvent e = Pass(TKey(27, 0));
  EXPECT_EQ(e.What, evCommand);
  EXPECT_EQ(e.Info.C, 200);
  e = Pass(TKey(0, 27));
  EXPECT_EQ(e.What, evKey) << "an extended key with scan code 27 is no Esc";
  e = Pass(TKey(0, 59));
  EXPECT_EQ(e.Info.C, 300);
}

TEST_F(Keys, OnlyKeyEventsBecomeCommands) {
  keys.Add(100, 27, 0);
  TEvent e;
  e.What = evMouseMove;
  e.Info.K = TKey(27, 0);
  keys.HandleEvent(e);
  EXPECT_EQ(e.What, evMouseMove);
}

struct Builtin {
  TKey Key;
  signed char What;
  uint16_t C;
};

TEST_F(Keys, BuiltInKeys) {
  const Builtin cases[] = {{TKey(0, 45), evCommand, 65535},
                           {TKey(9, 0), evCommand, 65534},
                           {TKey(13, 0), evLeftUp, 0},
                           {TKey('x', 0), evKey, 0},
                           {TKey(0, 71), evKey, 0}};
  for (const Builtin& c : cases) {
    TEvent e = Pass(c.Key);
    EXPECT_EQ(e.What, c.What) << testing::PrintToString(c.Key) << " gave "
                              << testing::PrintToString(e);
    // C means something for commands alone; the other rows carry a filler 0.
    if (c.What == evCommand) {
      EXPECT_EQ(e.Info.C, c.C);
    }
  }
}

struct StepCase {
  int Before;
  char Key;
  int After;
};

TEST_F(Keys, StepKeysKeepTheirBounds) {
  // Step stays within 1..100: 99 goes to 100, while 100 and 1 stay where they are.
  const StepCase cases[] = {{5, '+', 6}, {100, '+', 100}, {99, '+', 100}, {5, '-', 4}, {1, '-', 1}};
  for (const StepCase& c : cases) {
    keys.Step = c.Before;
    TEvent e = Pass(TKey(c.Key, 0));
    EXPECT_EQ(keys.Step, c.After) << c.Before << " " << c.Key;
    EXPECT_EQ(e.What, evKey);
  }
}

TEST_F(Keys, HotKeysGoBeforeTheStepKeys) {
  keys.Add(65533, '+', 0);
  TEvent e = Pass(TKey('+', 0));
  EXPECT_EQ(e.What, evCommand);
  // Step keeps its starting 5, as a + taken as a hot key does not reach the step handling.
  EXPECT_EQ(keys.Step, 5);
}

struct Arrow {
  char Scan;
  int X, Y;  // from (320, 240) with Step 5
};

TEST_F(Keys, ArrowsMoveTheCursorByStep) {
  const Arrow cases[] = {{72, 320, 235}, {80, 320, 245}, {75, 315, 240}, {77, 325, 240}};
  for (const Arrow& c : cases) {
    // The host keeps the cursor from the case before, so each case starts from the middle again.
    SetMouseCoo(320, 240);
    TEvent e = Pass(TKey(0, c.Scan));
    EXPECT_EQ(e.What, evKey) << "the main loop reports the movement";
    int x, y, b;
    GetMouseCoo(x, y, b);
    EXPECT_EQ(x, c.X) << int(c.Scan);
    EXPECT_EQ(y, c.Y) << int(c.Scan);
  }
}

TEST_F(Keys, ArrowsStopAtTheLimits) {
  SetMouseWindow(100, 100, 200, 200);
  SetMouseCoo(102, 198);
  // 102 - 5 would be 97 and 198 + 5 would be 203; the window stops them at 100 and 200.
  Pass(TKey(0, 75));
  Pass(TKey(0, 80));
  int x, y, b;
  GetMouseCoo(x, y, b);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  SetMouseWindow(0, 0, 639, 479);
  SetMouseCoo(0, 0);
  Pass(TKey(0, 72));
  GetMouseCoo(x, y, b);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(Mouse().Shown, -1) << "moving the cursor leaves it as hidden as it was";
}

TEST_F(Keys, ShiftHeldIsTheRightButtonInEveryPassAndItsReleaseOnce) {
  keys.Add(100, 27, 0);
  SetBiosKeyFlags(kShiftLeft);
  TEvent e;
  keys.HandleEvent(e);
  EXPECT_EQ(e.What, evRightDown) << "also a pass without input";
  e = Pass(TKey('x', 0));
  EXPECT_EQ(e.What, evRightDown) << "a key that is no hot key";
  e = Pass(TKey(27, 0));
  EXPECT_EQ(e.What, evCommand) << "a hot key still becomes its command";
  EXPECT_EQ(e.Info.C, 100);
  // Going from one shift key to the other is no release: the next pass still gives evRightDown,
  // even in place of a mouse move.
  SetBiosKeyFlags(kShiftRight);
  e.What = evMouseMove;
  keys.HandleEvent(e);
  EXPECT_EQ(e.What, evRightDown);
  SetBiosKeyFlags(0);
  // The handler leaves its answer in e, so What is emptied before the event is used again.
  e.What = evNothing;
  keys.HandleEvent(e);
  EXPECT_EQ(e.What, evRightUp);
  e.What = evNothing;
  keys.HandleEvent(e);
  EXPECT_EQ(e.What, evNothing) << "the release comes once";
}

TEST_F(Keys, WithoutShiftNothingBecomesARightButton) {
  SetBiosKeyFlags(kAlt | kScrollLock);
  TEvent e;
  keys.HandleEvent(e);
  EXPECT_EQ(e.What, evNothing);
}

}  // namespace
