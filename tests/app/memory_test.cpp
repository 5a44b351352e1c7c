// The emulated PC's memory: the free memory the program sees lies within it, and a program
// that needs more than the machine has stops with error 4.
#include <unistd.h>

#include <string>

#include "app/application.h"
#include "app/datafolder.h"
#include "desktop.h"
#include "desktop/windows.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/machine.h"

namespace {

class MemoryTest : public DesktopTest {};

// '*' draws the free memory of the machine: what its memory leaves beside the live blocks.
TEST_F(MemoryTest, FreeMemoryIsWhatTheMachinesMemoryLeaves) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer's heap has no limit";
  const std::size_t memory = std::size_t(3) << 20;
  Machine pc(VideoCard(), memory);
  DesktopHost host(pc);
  Application A;
  {
    InFolder data(ShippedData);
    A.Wins->Read(1);
  }
  const unsigned long expected = memory - HeapInUse();
  EXPECT_EQ(coreleft(), expected);
  TEvent e;
  e.What = evCommand;
  e.Info.C = 65532;
  A.ExecuteCommand(e);
  const std::vector<uint8_t> drawn(Card().Vga.begin(), Card().Vga.end());
  const std::string text = std::to_string(expected);
  cleardevice();
  setcolor(15);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(2, 0, text.c_str());
  EXPECT_TRUE(drawn == std::vector<uint8_t>(Card().Vga.begin(), Card().Vga.end()))
      << "the digits of " << expected << " in white at (2, 0)";
  const TRect& main = A.Wins->Last->R;
  EXPECT_LE(2 + textwidth(text.c_str()), main.P.X + main.dX) << "within the main window's width";
}

TEST_F(MemoryTest, AMachineTooSmallForTheDesktopStopsWithError4) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build has no memory limit";
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Machine small(VideoCard(), HeapInUse() + 64 * 1024);
        DesktopHost host(small);
        RunProgram();
      },
      testing::ExitedWithCode(4),
      testing::Eq("Ошибка #4 !\n\nНет памяти (Out of memory)\n\nПрограмма остановлена ...\n"));
}

}  // namespace
