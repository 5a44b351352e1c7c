// A rendering that the program itself ends before its files are in place: by a numbered
// error, or by the break key (the window's close button, Ctrl-C). No temporary file stays.
#include <filesystem>
#include <string>
#include <vector>

#include "desktop.h"
#include "output/wholefile.h"
#include "platform/error.h"
#include "platform/keyboard.h"
#include "platform/videocard.h"
#include "support/fatal.h"

namespace {

// What the program does at its first poll in the rendering mode.
class EndingHost : public DesktopHost {
public:
  explicit EndingHost(void (*end)()) : End(end) {}
  void Pump(bool idle) override {
    if (Card().Mode >= 0x100) End();
    DesktopHost::Pump(idle);
  }

private:
  void (*End)();
};

// The names in PICT that begin as the program's temporary files do.
std::vector<std::string> Temporaries() {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator("PICT"))
    if (e.path().filename().string().rfind(TemporaryPrefix, 0) == 0)
      found.push_back(e.path().filename().string());
  return found;
}

struct Ending {
  const char* Name;
  void (*End)();
  int Status;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.Name; }

class RenderingEndTest : public DesktopTest, public testing::WithParamInterface<Ending> {};

TEST_P(RenderingEndTest, LeavesNoTemporaryFile) {
  EXPECT_FATAL(
      {
        static EndingHost host(GetParam().End);
        const PointXY render = Item(1, 16);
        host.MoveMouse(render.X, render.Y);
        host.Key(13);
        RunProgram();
      },
      GetParam().Status, "");
  ASSERT_TRUE(std::filesystem::is_directory("PICT")) << "the rendering had begun";
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists("PICT/pict0000.tga"));
}

INSTANTIATE_TEST_SUITE_P(
    Program, RenderingEndTest,
    testing::Values(Ending{"WindowClosed", BreakKey, 0},
                    Ending{"NumberedError", [] { error(errStackOverflow, nullptr); },
                           errStackOverflow}),
    [](const testing::TestParamInfo<Ending>& i) { return std::string(i.param.Name); });

}  // namespace
