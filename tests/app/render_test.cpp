#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/application.h"
#include "app/counter.h"
#include "fixture.h"
#include "objects/circle.h"
#include "output/targa.h"
#include "output/wholefile.h"
#include "platform/headless/png.h"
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
  A.Type = 1;
  RenderVessel(A);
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
    A.Type = 1;
    RenderVessel(A);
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

// Another program takes this rendering's number while it runs: the picture gets the next
// free number, and the counter the one after it, not the one after the number of the start.
TEST_F(RenderTest, NumberTakenMeanwhileByAnotherProgramIsNotGivenAgain) {
  struct OtherRendering : HeadlessHost {
    void Pump(bool idle) override {
      if (!Done) WriteBytes(CounterFile, {7, 0});
      Done = true;
      HeadlessHost::Pump(idle);
    }
    bool Done = false;
  };
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  {
    OtherRendering other;
    RenderDisc(A);
  }
  EXPECT_FALSE(std::filesystem::exists("PICT/pict0000.tga"));
  EXPECT_EQ(Bytes("PICT/pict0007.tga").size(), 18u + 4 + 200 * 480 * 3);
  EXPECT_EQ(Bytes(CounterFile), (std::vector<uint8_t>{8, 0}));
  EXPECT_EQ(A.PictN, 8);
}

// A process that has ended.
pid_t EndedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// A temporary file of a run that ended without removing it is removed by the next rendering:
// a file named as the program names its temporaries, with the number of a process that has
// ended, and that no writer holds. Nothing else is: not a living process's file, not a held
// one, not a user's file that merely begins like a temporary, not a folder.
TEST_F(RenderTest, OnlyTheTemporariesOfEndedRunsAreRemoved) {
  std::filesystem::create_directory("PICT");
  const std::string prefix = std::string("PICT/") + TemporaryPrefix;
  const std::string ended = std::to_string(EndedProcess()), living = std::to_string(getpid());
  const std::string left = prefix + ended + "-0123456789ab";
  const std::string held = prefix + ended + "-heldheldheld";
  const std::vector<std::string> kept = {prefix + living + "-0123456789ab", held,
                                         prefix + "notes.txt", prefix + ended + "-0123456789a",
                                         prefix + ended + "x-0123456789ab"};
  WriteBytes(left, {1, 2, 3});
  for (const std::string& k : kept) WriteBytes(k, {1, 2, 3});
  std::filesystem::create_directory(prefix + ended + "-folderfolder");
  const int fd = open(held.c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  RenderDisc(A);
  close(fd);
  EXPECT_FALSE(std::filesystem::exists(left));
  for (const std::string& k : kept) EXPECT_EQ(Bytes(k), (std::vector<uint8_t>{1, 2, 3})) << k;
  EXPECT_TRUE(std::filesystem::is_directory(prefix + ended + "-folderfolder"));
  EXPECT_TRUE(std::filesystem::exists("PICT/pict0000.tga"));
}

// A name of the program's temporary files is no output: a later run could take it for one.
TEST_F(RenderTest, OutputNamedLikeATemporaryIsRefused) {
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  A.Output = std::string(TemporaryPrefix) + "mine.tga";
  EXPECT_FATAL(RenderDisc(A), 18, "Не могу создать файл '" + A.Output + "'");
  EXPECT_TRUE(std::filesystem::is_empty(".")) << "nothing was written";
}

// The number of a rendering broken off, or killed before the counter moved on, is taken
// again by the next one: its files are those of the next rendering alone, without the PNG
// copy that the earlier one made.
TEST_F(RenderTest, ReusedNumberCarriesOnlyTheFilesOfItsRendering) {
  std::filesystem::create_directory("PICT");
  for (const char* name : {"PICT/pict0000.tga", "PICT/pict0000.dat", "PICT/pict0000.png"})
    WriteBytes(name, {'o', 'l', 'd'});
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  RenderDisc(A);
  EXPECT_FALSE(std::filesystem::exists("PICT/pict0000.png")) << "a PNG of another rendering";
  EXPECT_EQ(Bytes("PICT/pict0000.tga").size(), 18u + 4 + 200 * 480 * 3);
  EXPECT_EQ(Bytes(CounterFile), (std::vector<uint8_t>{1, 0}));
}

bool CopyAsPng(FILE* targa, FILE* png) {
  RgbImage image;
  return ReadTarga(targa, image) && WritePng(png, image);
}

// The folder whose lock the PNG copy below tests, and what it found.
const char* LockedFolder = nullptr;
bool LockWasFree = false;

bool CopyAsPngNotingTheLock(FILE* targa, FILE* png) {
  const int fd = open(LockedFolder, O_RDONLY | O_DIRECTORY);
  LockWasFree = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return CopyAsPng(targa, png);
}

// The PNG copy, which takes long for a large picture, is made before the folder is locked:
// the other renderings in the folder need not wait for it.
TEST_F(RenderTest, PngCopyIsMadeWithoutTheFolderLocked) {
  for (const char* output : {"", "out.tga"}) {
    Application A{WithoutDesktop()};
    A.VESAMode = 0x112;
    A.Output = output;
    A.PngCopy = CopyAsPngNotingTheLock;
    LockedFolder = *output ? "." : "PICT";
    LockWasFree = false;
    RenderDisc(A);
    EXPECT_TRUE(LockWasFree) << LockedFolder;
    EXPECT_TRUE(std::filesystem::exists(*output ? "out.png" : "PICT/pict0000.png"));
  }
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

// One call that puts the files in place fails, as on a full disk or a failing one.
struct Fault {
  const char* Name;
  enum Kind { Rename, FileSync, FolderSync, CounterWrite } What;
  const char* Target;  // the name renamed onto; for a file's sync the kind of file, "report"
  int Error;
  const char* Output;  // "" for the numbered files
  bool Png;
  const char* Shown;  // the name the message gives
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.Name; }

const Fault* Injected = nullptr;

bool IsReport(int fd) {
  char first[2];
  return pread(fd, first, 2, 0) == 2 && memcmp(first, "\xD0\x9F", 2) == 0;  // "П"
}

int FailingSync(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 &&
      ((Injected->What == Fault::FolderSync && S_ISDIR(st.st_mode)) ||
       (Injected->What == Fault::FileSync && S_ISREG(st.st_mode) && IsReport(fd)))) {
    errno = Injected->Error;
    return -1;
  }
  return fsync(fd);
}

int FailingRename(int fromFolder, const char* from, int toFolder, const char* to) {
  if (Injected->What == Fault::Rename && strcmp(to, Injected->Target) == 0) {
    errno = Injected->Error;
    return -1;
  }
  return renameat(fromFolder, from, toFolder, to);
}

ssize_t FailingWrite(int fd, const void* bytes, size_t size) {
  if (Injected->What == Fault::CounterWrite) {
    errno = Injected->Error;
    return -1;
  }
  return write(fd, bytes, size);
}

class PlacingFailure : public RenderTest, public testing::WithParamInterface<Fault> {};

// Whatever call fails once the first file could be in place, the rendering ends with error 18,
// the name of the file it could not make and the system's reason, and leaves the folder as it
// was: no file of the new picture, the counter where it stood, an earlier picture at the
// output whole.
TEST_P(PlacingFailure, LeavesTheFolderAsItWas) {
  const Fault& f = GetParam();
  const std::string folder = *f.Output ? "." : "PICT";
  std::filesystem::create_directory("PICT");
  const std::vector<uint8_t> counter = {5, 0};
  WriteBytes(CounterFile, counter);
  const std::vector<std::string> earlier = {"out.tga", "out.dat", "out.png"};
  if (*f.Output)
    for (const std::string& name : earlier) WriteBytes(name, {'o', 'l', 'd', uint8_t(name[4])});
  const auto before = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }();
  Application A{WithoutDesktop()};
  A.VESAMode = 0x112;
  A.Output = f.Output;
  if (f.Png) A.PngCopy = CopyAsPng;
  EXPECT_FATAL(
      {
        Injected = &f;
        Calls.Fsync = FailingSync;
        Calls.Rename = FailingRename;
        Calls.Write = FailingWrite;
        RenderDisc(A);
      },
      18, std::string("Не могу создать файл '") + f.Shown + "'\n" + strerror(f.Error) + "\n");
  std::vector<std::string> after;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    after.push_back(e.path().filename().string());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(Bytes(CounterFile), counter);
  if (*f.Output) {
    for (const std::string& name : earlier)
      EXPECT_EQ(Bytes(name), (std::vector<uint8_t>{'o', 'l', 'd', uint8_t(name[4])})) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlacingFailure,
    testing::Values(
        Fault{"ReportRenamed", Fault::Rename, "pict0005.dat", EIO, "", false, "PICT/pict0005.dat"},
        Fault{"PngRenamed", Fault::Rename, "pict0005.png", EIO, "", true, "PICT/pict0005.png"},
        Fault{"CounterRenamed", Fault::Rename, "pict_num.dat", EIO, "", true, "PICT/pict_num.dat"},
        Fault{"CounterWritten", Fault::CounterWrite, "", ENOSPC, "", false, "PICT/pict_num.dat"},
        Fault{"FolderSynced", Fault::FolderSync, "", EIO, "", true, "PICT/pict0005.tga"},
        Fault{"ReportSynced", Fault::FileSync, "report", EIO, "", false, "PICT/pict0005.dat"},
        Fault{"OutputReportRenamed", Fault::Rename, "out.dat", EIO, "out.tga", true, "out.dat"},
        Fault{"OutputPngRenamed", Fault::Rename, "out.png", ENOSPC, "out.tga", true, "out.png"},
        Fault{"OutputFolderSynced", Fault::FolderSync, "", EIO, "out.tga", false, "out.tga"}),
    [](const testing::TestParamInfo<Fault>& i) { return std::string(i.param.Name); });

}  // namespace
