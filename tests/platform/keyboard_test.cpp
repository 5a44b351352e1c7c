/*
 * Pushes keys into the machine of a HeadlessHost and reads them back with kbhit and getch. The
 * host has to be built first in each test, since it brings the keyboard that the calls reach.
 * Cases that end the program build it inside EXPECT_EXIT, which runs them in a child process.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace {

TEST(Keyboard, KeysComeOutInOrderAndExtendedKeysAsTwoBytes) {
  HeadlessHost host;
  EXPECT_EQ(kbhit(), 0);
  PushKey('a');
  PushExtendedKey(72);
  PushKey(13);
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 72);
  EXPECT_EQ(getch(), 13);
  EXPECT_EQ(kbhit(), 0);
}

TEST(Keyboard, BytesAbove127ComeOutUnsigned) {
  HeadlessHost host;
  PushKey(0xA0);  // cp866 'а'
  EXPECT_EQ(getch(), 0xA0);
}

TEST(Keyboard, FlagByteAsSet) {
  HeadlessHost host;
  EXPECT_EQ(BiosKeyFlags(), 0);
  SetBiosKeyFlags(kShiftLeft | kAlt);
  EXPECT_EQ(BiosKeyFlags(), kShiftLeft | kAlt);
}

TEST(KeyboardDeathTest, WaitingForAKeyThatCannotComeEndsTheProgram) {
  EXPECT_EXIT(
      {
        HeadlessHost host;
        getch();
      },
      testing::ExitedWithCode(255), "no key can come");
}

// The status 7 and the printed line tell the hook's exit from the plain ending without a hook,
// which has status 0.
int BreakHook() {
  std::fputs("hook ran\n", stderr);
  std::exit(7);
}

TEST(KeyboardDeathTest, BreakKeyCallsTheHook) {
  EXPECT_EXIT(
      {
        HeadlessHost host;
        ctrlbrk(BreakHook);
        BreakKey();
      },
      testing::ExitedWithCode(7), "hook ran");
}

TEST(KeyboardDeathTest, BreakKeyWithoutHookEndsTheProgram) {
  EXPECT_EXIT(
      {
        HeadlessHost host;
        BreakKey();
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
