// The files the desktop reads are refused at once when they are no regular files, and a
// read error ends in the file's error, never in a loop; text from them is printed safely.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop/windows.h"
#include "toolkit_fixture.h"

namespace {

class WinsFileTest : public ToolkitTest {};

constexpr unsigned Timeout = 20;  // seconds before a child that waits or loops is killed

// Each case ends with its error well before the child's alarm; -1 there means it hung.
struct SpecialFile {
  const char* Name;
  void (*Make)();  // puts the file in place
  int Window;
  int Status;
  const char* Message;
};

void PrintTo(const SpecialFile& c, std::ostream* os) { *os << c.Name; }

class SpecialFileTest : public WinsFileTest, public testing::WithParamInterface<SpecialFile> {};

TEST_P(SpecialFileTest, EndsWithItsErrorAtOnce) {
  const SpecialFile& c = GetParam();
  c.Make();
  EXPECT_FATAL(
      {
        alarm(Timeout);
        TWindows W;
        W.Read(c.Window);
      },
      c.Status, c.Message);
}

void Text(const char* name, const char* content) {
  FILE* f = std::fopen(name, "wb");
  std::fputs(content, f);
  std::fclose(f);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SpecialFileTest,
    testing::Values(
        SpecialFile{"WinsDatIsAFolder", [] { mkdir("wins.dat", 0777); }, 1, 3,
                    "Файл 'wins.dat' не найден"},
        SpecialFile{"WinsDatIsAFifo", [] { mkfifo("wins.dat", 0666); }, 1, 3,
                    "Файл 'wins.dat' не найден"},
        SpecialFile{"PictureIsAFifo",
                    [] {
                      Text("wins.dat", "[1]\nICON = 1, 0, 0, \"pipe.img\"\n");
                      mkfifo("PIPE.IMG", 0666);
                    },
                    1, 3, "Файл 'PIPE.IMG' не найден"},
        // Control bytes of the file are shown as escapes, on the screen and the terminal.
        SpecialFile{"ControlBytesInAKeyword",
                    [] {
                      Text("wins.dat",
                           "[1]\nFO\x15O\rB\x1b"
                           "c = 1\n");
                    },
                    1, 9, "Неизвестная команда 'FO\\\\x15O\\\\x0DB\\\\x1BC' в файле"},
        SpecialFile{"ControlBytesInAPictureName",
                    [] { Text("wins.dat", "[1]\nICON = 1, 0, 0, \"a\x07\x7f.img\"\n"); }, 1, 3,
                    "Файл 'A\\\\x07\\\\x7F.IMG' не найден"}),
    [](const testing::TestParamInfo<SpecialFile>& i) { return i.param.Name; });

// A read error is no end of file: it does not end the reading loop by itself.
TEST_F(WinsFileTest, ReadErrorInWinsDatIsError3) {
  Text("wins.dat", "[1]\nX = 1\n");
  EXPECT_FATAL(
      {
        alarm(Timeout);
        TWindows W;
        // A stream on a folder opens, and every read of it fails.
        ASSERT_NE(std::freopen(".", "r", W.F), nullptr);
        W.Read(1);
      },
      3, "Файл 'wins.dat' не найден");
}

// Items added after the current item moved along the ring still go in before it, and the
// ring stays whole: a window is read quickly without losing that order.
TEST_F(WinsFileTest, ItemsAddedAfterTheCurrentItemMovedKeepTheRingOrder) {
  TWindow W;
  auto add = [&W](const char* item) {
    std::string line = item;
    W.AddItem(WItemType::Text, line.data());
  };
  auto ring = [&W] {
    std::vector<int> commands;
    WItem* item = W.A_First;
    for (int i = 0; i < W.Count; ++i, item = item->Next) commands.push_back(item->Command);
    EXPECT_EQ(item, W.A_First) << "a ring of Count items";
    return commands;
  };
  add("1, 0, 0, 10, 10, \"A\"");
  add("2, 0, 0, 10, 10, \"B\"");
  add("3, 0, 0, 10, 10, \"C\"");
  EXPECT_EQ(ring(), (std::vector<int>{3, 2, 1}));
  W.A_First = W.A_First->Next;  // the mouse went over item 2
  add("4, 0, 0, 10, 10, \"D\"");
  EXPECT_EQ(ring(), (std::vector<int>{4, 2, 1, 3}));
  add("5, 0, 0, 10, 10, \"E\"");
  EXPECT_EQ(ring(), (std::vector<int>{5, 4, 2, 1, 3}));
}

}  // namespace
