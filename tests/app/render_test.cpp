#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/application.h"
#include "app/counter.h"
#include "fixture.h"
#include "objects/circle.h"
#include "output/wholefile.h"
#include "platform/keyboard.h"
#include "support/fatal.h"
#include "trace/scene.h"

namespace {

class RenderTest : public AppTest {
protected:
  // A small disc in the middle of the picture: quick to render, never all black.
  void RenderDisc(Application& A) {
    Circle disc(Point(0, 75, 0), Vector(0, 0, 1), 30);
    disc.Eigenschaft(Color(1, 0.5, 0), 0, 0, SurfaceProperty(1, 0, 0, 0, 1));
    Scene S;
    S << A.UserCamera(150, 150) << &A.L << &disc;
    A.Show(S);
  }
};

TEST_F(RenderTest, ReportHasTheThirtyLinesWithTheStartValues) {
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  A.Type1();
  const std::vector<std::string> expected = {"Параметры стекла",
                                             "  Eta  = 1.5",
                                             "  Kabs = 0.01",
                                             "  Ka   = 1",
                                             "  Kd   = 0.2",
                                             "  Ks   = 0.5",
                                             "  Kt   = 0.8",
                                             "  p    = 10",
                                             "  R    = 0",
                                             "  G    = 0",
                                             "  B    = 0.3",
                                             "",
                                             "Параметры жидкости",
                                             "  Eta  = 1.33",
                                             "  Kabs = 0",
                                             "  Ka   = 1",
                                             "  Kd   = 0",
                                             "  Ks   = 0.5",
                                             "  Kt   = 1",
                                             "  p    = 10",
                                             "  R    = 0",
                                             "  G    = 1",
                                             "  B    = 0",
                                             "",
                                             "Камера",
                                             "  Alfa = 11.3099",
                                             "",
                                             "Источник света",
                                             "  X = 100",
                                             "  Y = 150",
                                             "  Z = -100",
                                             "  I = 1",
                                             ""};
  const std::vector<std::string> lines = Lines("PICT/pict0000.dat");
  ASSERT_EQ(lines.size(), expected.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  // The last line: the time in seconds as a number.
  const std::string head = "Время синтеза = ", tail = " секунд", last = lines.back();
  ASSERT_GT(last.size(), head.size() + tail.size()) << last;
  EXPECT_EQ(last.substr(0, head.size()), head);
  EXPECT_EQ(last.substr(last.size() - tail.size()), tail);
  const std::string time = last.substr(head.size(), last.size() - head.size() - tail.size());
  char* end;
  EXPECT_GE(strtod(time.c_str(), &end), 0);
  EXPECT_EQ(*end, '\0') << time;
  const std::vector<uint8_t> report = Bytes("PICT/pict0000.dat");
  EXPECT_EQ(std::count(report.begin(), report.end(), '\r'), 0) << "line ends are LF";
}

TEST_F(RenderTest, FirstPictureCreatesTheFolderAndCountsOn) {
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  EXPECT_EQ(A.PictN, 0);
  RenderDisc(A);
  EXPECT_EQ(Bytes("PICT/pict_num.dat"), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(A.PictN, 1);
  const std::vector<uint8_t> tga = Bytes("PICT/pict0000.tga");
  ASSERT_EQ(tga.size(), 18u + 4 + 200 * 480 * 3);
  EXPECT_EQ(std::string(tga.begin() + 18, tga.begin() + 22), std::string("ZUV\0", 4));
  RenderDisc(A);
  EXPECT_TRUE(std::filesystem::exists("PICT/pict0001.tga"));
  EXPECT_EQ(Bytes("PICT/pict_num.dat"), (std::vector<uint8_t>{2, 0}));
}

TEST_F(RenderTest, CounterWrapsFrom9999To0) {
  std::filesystem::create_directory("PICT");
  WriteBytes("PICT/pict_num.dat", {0x0F, 0x27});
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  ASSERT_EQ(A.PictN, 9999);
  RenderDisc(A);
  EXPECT_TRUE(std::filesystem::exists("PICT/pict9999.tga"));
  EXPECT_TRUE(std::filesystem::exists("PICT/pict9999.dat"));
  EXPECT_EQ(Bytes("PICT/pict_num.dat"), (std::vector<uint8_t>{0, 0}));
  RenderDisc(A);
  EXPECT_TRUE(std::filesystem::exists("PICT/pict0000.tga"));
}

TEST_F(RenderTest, BrokenOffPictureKeepsTheCounterAndReadsTheKey) {
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  Host.Key('x');  // comes at the key test after the first row
  RenderDisc(A);
  EXPECT_FALSE(std::filesystem::exists("PICT/pict_num.dat"));
  EXPECT_EQ(A.PictN, 0);
  EXPECT_EQ(KeysWaiting(), 0) << "the key that broke off was read";
  EXPECT_EQ(Bytes("PICT/pict0000.tga").size(), 18u + 4 + 200 * 3);
  const std::vector<std::string> lines = Lines("PICT/pict0000.dat");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("Время синтеза = ", 0), 0u);
  // The next rendering uses the same number again.
  RenderDisc(A);
  EXPECT_EQ(Bytes("PICT/pict0000.tga").size(), 18u + 4 + 200 * 480 * 3);
  EXPECT_EQ(Bytes("PICT/pict_num.dat"), (std::vector<uint8_t>{1, 0}));
}

TEST_F(RenderTest, ExtendedKeyAtTheEndIsReadWhole) {
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  Host.WaitForGetch();
  Host.ExtendedKey(72);
  RenderDisc(A);
  EXPECT_TRUE(Host.ScriptDone());
  EXPECT_EQ(KeysWaiting(), 0);
  EXPECT_EQ(A.PictN, 1) << "the picture was finished before the key came";
}

TEST_F(RenderTest, SceneWithoutLightOrObjectsTouchesNoFile) {
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  Circle disc(Point(0, 75, 0), Vector(0, 0, 1), 30);
  Scene noLight;
  noLight << &disc;
  A.Show(noLight);
  Scene noObjects;
  noObjects << &A.L;
  A.Show(noObjects);
  EXPECT_FALSE(std::filesystem::exists("PICT"));
  EXPECT_EQ(Card().Mode, 3) << "the display was not switched";
  EXPECT_EQ(A.PictN, 0);
}

TEST_F(RenderTest, PictureIsTheSameInEveryModeAndOnTheScreen) {
  std::vector<std::vector<uint8_t>> pictures;
  for (int16_t mode : {0x110, 0x111, 0x112}) {
    Application A{WithoutDesktop()};
    A.VESAMode = mode;
    A.Type1();
    pictures.push_back(Bytes("PICT/pict" +
                             std::string(mode == 0x110   ? "0000"
                                         : mode == 0x111 ? "0001"
                                                         : "0002") +
                             ".tga"));
  }
  ASSERT_EQ(pictures[0].size(), 18u + 4 + 200 * 480 * 3);
  EXPECT_TRUE(pictures[0] == pictures[1]) << "110h and 111h differ";
  EXPECT_TRUE(pictures[0] == pictures[2]) << "110h and 112h differ";
  // Mode 112h keeps blue, green, red like the file: columns 200 to 399 of the screen.
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 200; x += 3)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(Card().Memory[1920 * y + 3 * (200 + x) + c],
                  pictures[2][22 + 3 * (200 * y + x) + c])
            << x << "," << y;
  EXPECT_EQ(Card().Mode, 0x12) << "back in the desktop's mode";
}

// Takes the picture folder away, or renames it, while the first row is being rendered.
class FolderMover : public HeadlessHost {
public:
  explicit FolderMover(bool rename) : Rename(rename) {}
  void Pump(bool idle) override {
    std::error_code ec;  // once: the folder is gone afterwards
    if (Rename)
      std::filesystem::rename("PICT", "OLD", ec);
    else
      std::filesystem::remove_all("PICT", ec);
    HeadlessHost::Pump(idle);
  }
  bool Rename;
};

// The smallest rectangle around the pixels of a picture that are not black, from its
// Targa file: first column, first row, end column, end row.
struct Extent {
  int X1, Y1, X2, Y2;
};

Extent LitExtent(const std::vector<uint8_t>& tga, int width, int height) {
  Extent e{width, height, 0, 0};
  const size_t start = 18 + tga[0];
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = start + 3 * (size_t(y) * width + x);
      if (tga[at] || tga[at + 1] || tga[at + 2]) {
        e.X1 = std::min(e.X1, x);
        e.Y1 = std::min(e.Y1, y);
        e.X2 = std::max(e.X2, x + 1);
        e.Y2 = std::max(e.Y2, y + 1);
      }
    }
  return e;
}

TEST_F(RenderTest, ScaleGivesTheSameViewAtThatResolution) {
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  RenderDisc(A);
  const std::vector<uint8_t> once = Bytes("PICT/pict0000.tga");
  ASSERT_EQ(once.size(), 18u + once[0] + 200 * 480 * 3);
  A.Scale = 2;
  RenderDisc(A);
  const std::vector<uint8_t> twice = Bytes("PICT/pict0001.tga");
  ASSERT_EQ(twice.size(), 18u + twice[0] + 400 * 960 * 3);
  EXPECT_EQ(twice[12] | twice[13] << 8, 400);
  EXPECT_EQ(twice[14] | twice[15] << 8, 960);
  // The disc covers twice as many pixels in each direction, at the same place of the view.
  const Extent e1 = LitExtent(once, 200, 480), e2 = LitExtent(twice, 400, 960);
  ASSERT_LT(e1.X1, e1.X2);
  EXPECT_NEAR(e2.X1, 2 * e1.X1, 2);
  EXPECT_NEAR(e2.X2, 2 * e1.X2, 2);
  EXPECT_NEAR(e2.Y1, 2 * e1.Y1, 2);
  EXPECT_NEAR(e2.Y2, 2 * e1.Y2, 2);
}

TEST_F(RenderTest, ScaledRenderingLeavesTheScenesCamera) {
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  A.Scale = 3;
  Circle disc(Point(0, 75, 0), Vector(0, 0, 1), 30);
  Scene S;
  S << A.UserCamera(150, 150) << &A.L << &disc;
  const Camera before = S.Cam;
  A.Show(S);
  EXPECT_TRUE(S.Cam.I == before.I && S.Cam.J == before.J);
}

TEST_F(RenderTest, FolderRemovedOrRenamedDuringTheRenderingIsError18) {
  for (bool rename : {false, true}) {
    std::filesystem::remove_all("OLD");
    Application A{WithoutDesktop()};
    A.VESAMode = 0x112;
    EXPECT_FATAL(
        {
          FolderMover mover(rename);
          RenderDisc(A);
        },
        18, "Не могу создать файл 'PICT/pict0000.tga'");
    EXPECT_FALSE(std::filesystem::exists(CounterFile));
    if (rename) {
      EXPECT_TRUE(std::filesystem::is_empty("OLD")) << "no file went to the renamed folder";
    }
  }
}

// The desktop takes its number at each rendering: pictures made meanwhile by another
// program in the folder stay.
TEST_F(RenderTest, NumberIsTakenAtEachRendering) {
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  ASSERT_EQ(A.PictN, 0);
  std::filesystem::create_directory("PICT");
  WriteBytes("PICT/pict0000.tga", {'o', 't', 'h', 'e', 'r'});
  WriteBytes(CounterFile, {1, 0});
  RenderDisc(A);
  EXPECT_EQ(Bytes("PICT/pict0000.tga"), (std::vector<uint8_t>{'o', 't', 'h', 'e', 'r'}));
  EXPECT_EQ(Bytes("PICT/pict0001.tga").size(), 18u + 4 + 200 * 480 * 3);
  EXPECT_EQ(Bytes(CounterFile), (std::vector<uint8_t>{2, 0}));
  EXPECT_EQ(A.PictN, 2);
}

// A temporary file that no living writer holds is a leftover of a killed run; the next
// rendering removes it. One that is held stays.
TEST_F(RenderTest, LeftoversOfKilledRunsAreRemoved) {
  std::filesystem::create_directory("PICT");
  const std::string left = std::string("PICT/") + TemporaryPrefix + "left";
  const std::string held = std::string("PICT/") + TemporaryPrefix + "held";
  WriteBytes(left, {1, 2, 3});
  WriteBytes(held, {1, 2, 3});
  const int fd = open(held.c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  RenderDisc(A);
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(held));
  close(fd);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator("PICT")) files += e.path() != held;
  EXPECT_EQ(files, 3) << "the picture, its report and the counter";
}

// A PNG copy that fails is error 18 with the PNG's name, before any file is in place.
TEST_F(RenderTest, FailedPngCopyChangesNothing) {
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  A.PngCopy = [](FILE*, FILE* png) {
    fputs("half", png);
    return false;
  };
  EXPECT_FATAL(RenderDisc(A), 18, "Не могу создать файл 'PICT/pict0000.png'");
  EXPECT_TRUE(std::filesystem::is_empty("PICT"));
}

struct Unwritable {
  const char* What;   // the file that is made unwritable
  bool Directory;     // a folder in its place, else a link to a full disk
  const char* Error;  // the name in the error message
};

class RenderFailure : public RenderTest, public testing::WithParamInterface<Unwritable> {};

TEST_P(RenderFailure, IsError18AndTheCounterStays) {
  const Unwritable& u = GetParam();
  std::filesystem::create_directory("PICT");
  if (u.Directory)
    std::filesystem::create_directory(u.What);
  else
    std::filesystem::create_symlink("/dev/full", u.What);
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  EXPECT_FATAL({ RenderDisc(A); }, 18, std::string("Не могу создать файл '") + u.Error + "'");
  if (std::string(u.What) != CounterFile) {
    EXPECT_FALSE(std::filesystem::exists(CounterFile));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RenderFailure,
    testing::Values(Unwritable{"PICT/pict0000.tga", false, "PICT/pict0000.tga"},
                    Unwritable{"PICT/pict0000.dat", false, "PICT/pict0000.dat"},
                    Unwritable{"PICT/pict0000.dat", true, "PICT/pict0000.dat"},
                    Unwritable{"PICT/pict_num.dat", true, "PICT/pict_num.dat"}),
    [](const testing::TestParamInfo<Unwritable>& i) {
      std::string name = i.param.What + 5;  // without "PICT/"
      std::replace(name.begin(), name.end(), '.', '_');
      return name + (i.param.Directory ? "IsAFolder" : "OnAFullDisk");
    });

}  // namespace
