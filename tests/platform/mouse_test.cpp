#include "platform/mouse.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/bios.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"

namespace {

REGS Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  REGS r;
  r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
  int33(r);
  return r;
}

TEST(MouseDriver, AbsentDriverLeavesTheVectorEmptyAndAnswersNothing) {
  HeadlessHost host;
  host.SetMouseInstalled(false);
  EXPECT_EQ(getvect(0x33), 0u);
  EXPECT_EQ(Call(0).ax, 0);
  REGS r = Call(3, 0x1234, 0x5678, 0x9ABC);
  EXPECT_EQ(r.bx, 0x1234);
  EXPECT_EQ(r.cx, 0x5678);
}

// The driver counts where it put the cursor itself, for a host with a real pointer to follow;
// the hardware's own moves within the limits are not counted.
TEST(MouseDriver, CountsThePlacesItPutTheCursorItself) {
  struct Case {
    const char* What;
    std::function<void()> Do;
    bool Placed;
    std::function<void()> Before = [] {};
  };
  const Case cases[] = {
      {"reset", [] { Call(0); }, true},
      {"function 4", [] { Call(4, 0, 500, 300); }, true},
      {"a limit that moves the cursor", [] { Call(7, 0, 400, 639); }, true},
      {"a limit that leaves it", [] { Call(8, 0, 0, 479); }, false},
      {"a move within the limits", [] { MouseMotion(10, 20); }, false},
      {"a move a limit stops", [] { MouseMotion(500, 20); }, true, [] { Call(7, 0, 100, 400); }},
      {"a poll", [] { Call(3); }, false},
      {"show and hide",
       [] {
         Call(1);
         Call(2);
       },
       false},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    c.Before();
    const uint32_t before = Mouse().Placed;
    c.Do();
    EXPECT_EQ(Mouse().Placed != before, c.Placed) << c.What;
  }
}

TEST(MouseDriver, ResetAnswersHiddenAndCentred) {
  HeadlessHost host;
  EXPECT_NE(getvect(0x33), 0u);
  Call(1);
  Call(4, 0, 5, 5);
  Call(7, 0, 100, 200);
  REGS r = Call(0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
  EXPECT_LT(Mouse().Shown, 0);
  r = Call(3);
  EXPECT_EQ(r.cx, 320);
  EXPECT_EQ(r.dx, 240);
  Call(4, 0, 639, 0);
  EXPECT_EQ(Call(3).cx, 639) << "reset gives the whole screen back";
}

// Show (1) and hide (2) nest; shows beyond visible do not pile up.
struct Nesting {
  std::vector<uint16_t> Calls;
  bool Visible;
};

std::ostream& operator<<(std::ostream& out, const Nesting& n) {
  for (uint16_t s : n.Calls) out << (s == 1 ? "show " : "hide ");
  return out;
}

class MouseNesting : public testing::TestWithParam<Nesting> {};

TEST_P(MouseNesting, VisibleOnlyWhenEveryHideWasMatched) {
  HeadlessHost host;
  Call(0);
  for (uint16_t s : GetParam().Calls) Call(s);
  EXPECT_EQ(Mouse().Shown == 0, GetParam().Visible);
}

INSTANTIATE_TEST_SUITE_P(Calls, MouseNesting,
                         testing::Values(Nesting{{}, false}, Nesting{{1}, true},
                                         Nesting{{1, 2}, false}, Nesting{{1, 2, 2, 1}, false},
                                         Nesting{{1, 2, 2, 1, 1}, true},
                                         Nesting{{1, 1, 1, 2}, false}, Nesting{{2, 1, 1}, true}),
                         [](const testing::TestParamInfo<Nesting>& i) {
                           std::string name = i.param.Calls.empty() ? "NoCall" : "";
                           for (uint16_t s : i.param.Calls) name += s == 1 ? "Show" : "Hide";
                           return name;
                         });

TEST(MouseDriver, LimitsHoldForMovesMotionAndSwappedBounds) {
  HeadlessHost host;
  Call(0);
  Call(7, 0, 300, 100);  // given backwards
  Call(8, 0, 50, 60);
  REGS r = Call(3);
  EXPECT_EQ(r.cx, 300) << "the centre is clipped into the new limits";
  EXPECT_EQ(r.dx, 60);
  Call(4, 0, static_cast<uint16_t>(-5), 55);
  r = Call(3);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 55);
  MouseMotion(639, 0);
  r = Call(3);
  EXPECT_EQ(r.cx, 300);
  EXPECT_EQ(r.dx, 50);
}

TEST(MouseDriver, ShortClickIsSeenDownThenUp) {
  HeadlessHost host;
  Call(0);
  MouseButton(kLeftButton, true);
  MouseButton(kLeftButton, false);
  MouseButton(kRightButton, true);
  std::vector<uint16_t> seen;
  for (int i = 0; i < 3 * kPollsPerChange + 1; ++i) seen.push_back(Call(3).bx);
  std::vector<uint16_t> want;
  for (uint16_t b : {1, 0, 2})
    for (int i = 0; i < kPollsPerChange; ++i) want.push_back(b);
  want.push_back(2);
  EXPECT_EQ(seen, want);
}

// A click that starts a key loop of its own (the edit line): once the program has read a key,
// the next poll goes on to the release instead of showing the press again.
TEST(MouseDriver, KeyReadBetweenPollsEndsTheReportOfAClick) {
  HeadlessHost host;
  Call(0);
  MouseButton(kLeftButton, true);
  MouseButton(kLeftButton, false);
  EXPECT_EQ(Call(3).bx, 1u);
  PushKey(13);
  EXPECT_EQ(getch(), 13);
  EXPECT_EQ(Call(3).bx, 0u);
}

TEST(MouseDriver, RepeatedStateIsNoChange) {
  HeadlessHost host;
  Call(0);
  MouseButton(kLeftButton, true);
  MouseButton(kLeftButton, true);
  EXPECT_EQ(Mouse().Changes.size(), 1u);
}

TEST(MouseDriver, DisplayPage) {
  HeadlessHost host;
  Call(0x1D, 3);
  EXPECT_EQ(Call(0x1E).bx, 3);
}

// After a time without polls the changes queued meanwhile are dropped; a button still held
// counts as up, so that its release reports nothing, and the next press is reported.
TEST(MouseDriver, ForgottenChangesAndAHeldButtonReportNothing) {
  HeadlessHost host;
  MouseButton(kLeftButton, true);
  MouseButton(kLeftButton, false);
  MouseButton(kRightButton, true);
  ForgetButtonChanges();
  std::vector<uint16_t> seen;
  auto poll = [&seen](int n) {
    for (int i = 0; i < n; ++i) seen.push_back(Call(3).bx);
  };
  poll(2);
  MouseButton(kRightButton, false);
  poll(2);
  MouseButton(kLeftButton, true);
  poll(1);
  EXPECT_EQ(seen, (std::vector<uint16_t>{0, 0, 0, 0, 1}));
}

}  // namespace
