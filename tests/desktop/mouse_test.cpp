/*
 * Tests the mouse calls on the headless machine: the driver check and reset, the count of cursor
 * shows, position, buttons and page, and that the cursor stays out of video memory.
 */
#include "desktop/mouse.h"

#include <gtest/gtest.h>

#include "platform/mouse.h"
#include "screen.h"
#include "support/print_desktop.h"

namespace {

TEST(IsMouseCheck, AbsentDriver) {
  HeadlessHost host;
  host.SetMouseInstalled(false);
  EXPECT_EQ(IsMouse(), 0);
}

TEST(IsMouseCheck, InstalledDriverIsResetAndHidden) {
  HeadlessHost host;
  // Two calls raise the show count, so a return to -1 must come from the reset.
  ShowMouse();
  ShowMouse();
  EXPECT_EQ(IsMouse(), 1);
  EXPECT_EQ(Mouse().Shown, -1);
  PointXY p;
  int buttons;
  GetMouseCoo(p, buttons);
  EXPECT_EQ(p, PointXY(320, 240));
  EXPECT_EQ(buttons, 0);
}

TEST(MouseCalls, PositionButtonsAndPage) {
  HeadlessHost host;
  IsMouse();
  ShowMouse();
  SetMouseCoo(PointXY(10, 20));
  EXPECT_EQ(Mouse().Shown, 0) << "SetMouseCoo shows the cursor again";
  MouseButton(kRightButton, true);
  int x, y, buttons;
  GetMouseCoo(x, y, buttons);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(buttons, 2);
  // (10, 20) lies outside the new window, so the cursor is pulled to its nearest corner.
  SetMouseWindow(50, 60, 70, 80);
  GetMouseCoo(x, y, buttons);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  SetMousePage(1);
  EXPECT_EQ(GetMousePage(), 1);
}

using Cursor = Screen;

TEST_F(Cursor, IsNeverDrawnIntoVideoMemory) {
  IsMouse();
  putpixel(320, 240, 4);
  const std::vector<uint8_t> before = Vga();
  ShowMouse();
  SetMouseCoo(320, 240);
  int x, y, b;
  GetMouseCoo(x, y, b);
  EXPECT_EQ(getpixel(320, 240), 4u);
  EXPECT_EQ(Vga(), before);
}

}  // namespace
