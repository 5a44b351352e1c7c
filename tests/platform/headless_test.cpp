/*
 * Checks how scripted input reaches a program through the calls it makes itself. Each test queues
 * steps on a HeadlessHost, then calls kbhit, getch or the mouse interrupt, and those calls move
 * the script on. Steps keep their order, so one that has not been noticed yet can hold back those
 * behind it.
 */
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace {

struct Poll {
  int X, Y, Buttons;
};

// Function 3 of interrupt 33h returns the buttons in bx and the position in cx and dx. The casts
// keep the sign: 0xFFFF becomes -1, not 65535.
Poll PollMouse() {
  REGS r;
  r.ax = 3;
  int33(r);
  return {static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx), r.bx};
}

TEST(HeadlessScript, KeysReachTheBufferOneAtATime) {
  HeadlessHost host;
  host.Text("ab");
  host.ExtendedKey(45);
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(KeysWaiting(), 1);
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(KeysWaiting(), 1) << "the second key must wait until the first is read";
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 'b');
  // An extended key takes two reads, first 0 and then its code, so three queued keys need four
  // getch calls.
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 45);
  EXPECT_TRUE(host.ScriptDone());
}

TEST(HeadlessScript, EveryMouseStepIsReportedByAPollOfItsOwn) {
  HeadlessHost host;
  host.MoveMouse(100, 50);
  host.Press(kLeftButton);
  host.MoveMouse(200, 60);
  host.Release(kLeftButton);
  Poll p = PollMouse();
  EXPECT_EQ(p.X, 100);
  EXPECT_EQ(p.Y, 50);
  EXPECT_EQ(p.Buttons, 0);
  // The move to 200 stays queued until kPollsPerChange polls have seen the button down.
  for (int i = 0; i < kPollsPerChange; ++i) {
    p = PollMouse();
    EXPECT_EQ(p.X, 100) << "the press happens where the mouse was";
    EXPECT_EQ(p.Buttons, 1);
  }
  p = PollMouse();
  EXPECT_EQ(p.X, 200);
  EXPECT_EQ(p.Buttons, 1);
  p = PollMouse();
  EXPECT_EQ(p.Buttons, 0);
  EXPECT_TRUE(host.ScriptDone());
}

TEST(HeadlessScript, KeysWaitBehindMouseSteps) {
  HeadlessHost host;
  host.Press(kLeftButton);
  host.Key('x');
  EXPECT_EQ(kbhit(), 0) << "the press comes first";
  for (int i = 0; i < kPollsPerChange; ++i) EXPECT_EQ(PollMouse().Buttons, 1);
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(getch(), 'x');
}

TEST(HeadlessScript, GetchGoesPastMouseStepsThatNobodyPolls) {
  HeadlessHost host;
  host.MoveMouse(10, 10);
  host.SetKeyFlags(kShiftLeft);
  host.Key(27);
  EXPECT_EQ(getch(), 27);
  // Steps that getch passes still take effect: the mouse has moved and the flags are set.
  EXPECT_EQ(Mouse().X, 10);
  EXPECT_EQ(BiosKeyFlags(), kShiftLeft);
}

TEST(HeadlessScript, FlagChangeWaitsUntilTheFlagsWereRead) {
  HeadlessHost host;
  host.SetKeyFlags(kShiftRight);
  host.SetKeyFlags(0);
  kbhit();
  // This second pump must not bring in the 0, because nobody has read kShiftRight yet.
  kbhit();
  EXPECT_EQ(BiosKeyFlags(), kShiftRight);
  kbhit();
  EXPECT_EQ(BiosKeyFlags(), 0);
}

TEST(HeadlessScript, IdleLetsPumpsPassWithoutInput) {
  HeadlessHost host;
  host.Idle(9);
  host.Key('k');
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(kbhit(), 0) << "pump " << i;
  // Nine pumps are used up by Idle(9), so the tenth finds the key.
  EXPECT_EQ(kbhit(), 1);
}

TEST(HeadlessScript, WaitForGetchHoldsKeysBackFromKbhit) {
  HeadlessHost host;
  host.WaitForGetch();
  host.Key(' ');
  for (int i = 0; i < 20; ++i) EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(getch(), ' ');
}

TEST(HeadlessScript, AKeyCanComeWhileTheScriptHoldsOne) {
  HeadlessHost host;
  EXPECT_FALSE(KeyCanCome());
  host.MoveMouse(1, 1);
  EXPECT_FALSE(KeyCanCome());
  host.Key('q');
  EXPECT_TRUE(KeyCanCome());
  EXPECT_EQ(getch(), 'q');
  EXPECT_FALSE(KeyCanCome());
}

TEST(HeadlessScript, MouseStepsPassWithoutAMouse) {
  HeadlessHost host;
  host.SetMouseInstalled(false);
  host.Press(kLeftButton);
  host.Key('z');
  EXPECT_EQ(getch(), 'z');
}

}  // namespace
