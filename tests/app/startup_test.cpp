// The start-up's checks of the machine, each with its error screen and exit status, and the
// command-line switch.
#include <unistd.h>

#include <functional>

#include "app/datafolder.h"
#include "app/program.h"
#include "desktop.h"
#include "desktop/windows.h"
#include "platform/videocard.h"
#include "support/fatal.h"

namespace {

// Starts the program on machines that each fall short somewhere and compares the exit status and
// the complete error text, then on one that just meets the limits, and lastly feeds word lists to
// ScanSwitch. Each table row carries a function that changes the headless host, a fresh video card
// or the data folders. RunProgram takes no arguments, so the card must be changed and installed
// before it is called. The switch cases share the global fSpeed, which is cleared before each scan
// and after the last.
const std::string Stopped = "Программа остановлена ...";

struct Failure {
  const char* Name;
  std::function<void(HeadlessHost&, VideoCard&)> Machine;
  int Status;
  // The middle of the error screen: the test puts the numbered heading before it and Stopped after
  // it, with blank lines between.
  std::string Message;
};

class StartUpTest : public DesktopTest, public testing::WithParamInterface<Failure> {};

TEST_P(StartUpTest, StopsWithItsError) {
  const Failure& f = GetParam();
  EXPECT_FATAL(
      {
        VideoCard card;
        f.Machine(Desk, card);
        InstallCard(card);
        RunProgram();
      },
      f.Status,
      testing::Eq("Ошибка #" + std::to_string(f.Status) + " !\n\n" + f.Message + "\n\n" + Stopped +
                  "\n"));
}

// In the order of the checks: each machine would also fail every later check.
INSTANTIATE_TEST_SUITE_P(
    Program, StartUpTest,
    testing::Values(
        Failure{"NoMouse",
                [](HeadlessHost& h, VideoCard& c) {
                  // The missing VBE alone would give 14, so status 15 shows that the mouse is
                  // tested first.
                  h.SetMouseInstalled(false);
                  c.HasVbe = false;
                },
                15, "Драйвер мыши не установлен"},
        Failure{"NoVbe",
                [](HeadlessHost&, VideoCard& c) {
                  c.HasVbe = false;
                  c.VbeVersion = 0x0101;
                },
                14, "VBE не поддерживается"},
        Failure{"Vbe11",
                [](HeadlessHost&, VideoCard& c) {
                  // The version is high byte major, low byte minor: 0x0101 is 1.1, just below the
                  // 1.2 wanted.
                  c.VbeVersion = 0x0101;
                  c.MemoryBlocks = 15;
                },
                16, "Версия VBE должна быть 1.2 или выше"},
        Failure{"FifteenMemoryBlocks",
                [](HeadlessHost&, VideoCard& c) {
                  // VBE counts memory in blocks of 64 KB, so 15 blocks are 960 KB.
                  c.MemoryBlocks = 15;
                  c.Modes = {0x101};
                },
                17, "Объем видеопамяти должен быть 1Мбайт или больше"},
        Failure{"NoUsableMode",
                [](HeadlessHost& h, VideoCard& c) {
                  // Each mode misses in one way: 0x101 is 640x480 with 256 colours, 0x10F is
                  // TrueColor at 320x200, 0x113 is HiColor at 800x600.
                  c.Modes = {0x101, 0x10F, 0x113};
                  h.SetScreenError("no window");
                },
                7, "Установленная видеокарта не поддерживает режимы HiColor и TrueColor 640x480"},
        Failure{"NoScreen", [](HeadlessHost& h, VideoCard&) { h.SetScreenError("no window"); }, 2,
                "Ошибка графики: Graphics hardware not detected (no window)"},
        Failure{"NoWinsDat", [](HeadlessHost&, VideoCard&) { DataFolders = {"no-such-folder"}; }, 3,
                "Файл 'wins.dat' не найден"}),
    [](const testing::TestParamInfo<Failure>& i) { return std::string(i.param.Name); });

TEST_F(StartUpTest, Vbe12IsEnoughAndSixteenBlocksAreAMegabyte) {
  VideoCard card;
  card.VbeVersion = 0x0102;
  // 16 x 64 KB is exactly 1 MB, so this limit, like the version's, must accept equality.
  card.MemoryBlocks = 16;
  InstallCard(card);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_FALSE(Desk.Screen.empty()) << "the desktop came up";
}

TEST(SwitchTest, AWordWithALowerCaseSTurnsLiveDraggingOn) {
  struct Case {
    std::vector<std::string> Words;
    int fSpeed;
  };
  const Case cases[] = {
      {{"bokal"}, 0},
      {{"bokal", "s"}, 1},
      {{"bokal", "-s"}, 1},
      {{"bokal", "/s"}, 1},
      {{"bokal", "fast"}, 1},
      {{"bokal", "S"}, 0},
      {{"bokal", "-x", "S", "slow"}, 1},
      // The program's own path counts as DOS gives it, in upper case.
      {{"/usr/bin/bokal"}, 0},
      {{"/home/user/src/bokals"}, 0},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    // A copy, as ScanSwitch takes writable characters; it must outlive argv, which points into it.
    std::vector<std::string> words = c.Words;
    for (std::string& w : words) argv.push_back(w.data());
    fSpeed = 0;
    ScanSwitch(int(argv.size()), argv.data());
    EXPECT_EQ(fSpeed, c.fSpeed) << testing::PrintToString(c.Words);
  }
  fSpeed = 0;
}

}  // namespace
