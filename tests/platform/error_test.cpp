#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/videocard.h"
#include "support/fatal.h"

namespace {

HeadlessHost* host = nullptr;

// What a fatal error leaves besides its standard output: the text screen (rows without
// their trailing blanks, up to the last row with text) and whether the scripted keys were
// all read.
void ShowAtExit() {
  SetHeapLimit(HeapUnlimited);
  std::string rows[25];
  int last = -1;
  for (int r = 0; r < 25; ++r) {
    for (uint16_t cell : Card().Text[r]) rows[r] += static_cast<char>(cell & 0xFF);
    rows[r].erase(rows[r].find_last_not_of(' ') + 1);
    if (!rows[r].empty()) last = r;
  }
  std::string s = "-- screen\n";
  for (int r = 0; r <= last; ++r) s += Cp866ToUtf8(rows[r]) + "\n";
  s += "-- keys read: ";
  s += host->ScriptDone() && KeysWaiting() == 0 ? "all" : "not all";
  s += "\n";
  std::fputs(s.c_str(), stderr);
}

// Runs in the death test's child: a fresh headless machine, standard output where the death
// test reads it, and the rest of the evidence written at exit.
void Prepare() {
  static HeadlessHost headless;
  host = &headless;
  Card();
  dup2(STDERR_FILENO, STDOUT_FILENO);
  std::atexit(ShowAtExit);
}

// A screen's lines as both standard output and the text screen show them.
std::string Expected(const std::vector<std::string>& lines, const char* keys = "all") {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out + "-- screen\n" + out + "-- keys read: " + keys + "\n";
}

const std::string Stopped = "Программа остановлена ...";

struct Screen {
  const char* Name;
  int Flag;
  const char* Text;  // in code page 866
  int Status;
  std::vector<std::string> Lines;
  std::vector<const char*> List = {};  // the caller's words below the message
};

class ErrorScreen : public testing::TestWithParam<Screen> {};

TEST_P(ErrorScreen, ShowsTheMessageAndExitsWithItsNumber) {
  const Screen& s = GetParam();
  EXPECT_EXIT(
      {
        Prepare();
        error(s.Flag, s.Text, s.List);
      },
      testing::ExitedWithCode(s.Status), testing::Eq(Expected(s.Lines)));
}

INSTANTIATE_TEST_SUITE_P(
    Error, ErrorScreen,
    testing::Values(
        Screen{"MissingFile",
               3,
               "wins.dat",
               3,
               {"Ошибка #3 !", "", "Файл 'wins.dat' не найден", "", Stopped}},
        Screen{"UnknownKeyword",
               9,
               "FOO",
               9,
               {"Ошибка #9 !", "", "Неизвестная команда 'FOO' в файле 'wins.dat'",
                "Список допустимых команд:", "  ;", "  TEXT", "  DY", "", Stopped},
               {";", "TEXT", "DY"}},
        Screen{"DamagedHeap",
               1,
               "Stack::Put",
               1,
               {"Ошибка #1 !", "", "Stack::Put: Обнаружены ошибочные блоки памяти", "", Stopped}},
        Screen{"LongLine",
               8,
               "wins.dat",
               8,
               {"Ошибка #8 !", "", "В файле 'wins.dat'",
                "длина одной строки не должна превышать 79 символов", "", Stopped}},
        Screen{"WindowNotFound",
               10,
               "4",
               10,
               {"Ошибка #10 !", "", "Окно номер 4 не найдено.",
                "В файле 'wins.dat' окна должны следовать в порядке возрастания их номеров", "",
                Stopped}},
        Screen{"NoVesaMode",
               7,
               nullptr,
               7,
               {"Ошибка #7 !", "",
                "Установленная видеокарта не поддерживает режимы HiColor и TrueColor 640x480", "",
                Stopped}},
        Screen{"CyrillicFileName",
               18,
               "PICT/\xe0\xa8\xe1.tga",
               18,
               {"Ошибка #18 !", "", "Не могу создать файл 'PICT/рис.tga'", "", Stopped}},
        Screen{
            "NumberZero", 0, "caller's text", 0, {"Ошибка #0 !", "", "caller's text", "", Stopped}},
        Screen{"NumberWithoutText",
               19,
               nullptr,
               19,
               {"Ошибка #19 !", "", "Неизвестная ошибка", "", Stopped}},
        Screen{
            "Negative", -2, nullptr, 254, {"Ошибка #-2 !", "", "Неизвестная ошибка", "", Stopped}}),
    [](const testing::TestParamInfo<Screen>& i) { return std::string(i.param.Name); });

// A file's error: the name as the system gives it, UTF-8, and the cause below the message.
struct FileScreen {
  const char* Name;
  const char* File;
  const char* Cause;
  std::vector<std::string> Output;
  std::vector<std::string> Shown = {};  // the text screen, where it differs from the output
};

class FileErrorScreen : public testing::TestWithParam<FileScreen> {};

TEST_P(FileErrorScreen, ShowsTheNameAsTheSystemGivesItAndTheCause) {
  const FileScreen& f = GetParam();
  std::string out, screen;
  for (const std::string& l : f.Output) out += l + "\n";
  for (const std::string& l : f.Shown) screen += l + "\n";
  EXPECT_EXIT(
      {
        Prepare();
        FileError(errCannotCreate, f.File, f.Cause);
      },
      testing::ExitedWithCode(18),
      testing::Eq(out + "-- screen\n" + (f.Shown.empty() ? out : screen) + "-- keys read: all\n"));
}

const char* const Heading = "Ошибка #18 !";

INSTANTIATE_TEST_SUITE_P(
    Error, FileErrorScreen,
    testing::Values(
        FileScreen{"Utf8Name",
                   "PICT/картинка.tga",
                   "No space left on device",
                   {Heading, "", "Не могу создать файл 'PICT/картинка.tga'",
                    "No space left on device", "", Stopped}},
        FileScreen{"ControlBytes",
                   "a\x1b[2J\a.tga",
                   nullptr,
                   {Heading, "", "Не могу создать файл 'a\\x1B[2J\\x07.tga'", "", Stopped}},
        FileScreen{"C1Control",
                   "a\xc2\x9b"
                   "2J",
                   nullptr,
                   {Heading, "", "Не могу создать файл 'a\\xC2\\x9B2J'", "", Stopped}},
        FileScreen{
            "WithoutCp866",
            "日€.tga",
            "Input/output error",
            {Heading, "", "Не могу создать файл '日€.tga'", "Input/output error", "", Stopped},
            {Heading, "", "Не могу создать файл '\\xE6\\x97\\xA5\\xE2\\x82\\xAC.tga'",
             "Input/output error", "", Stopped}},
        FileScreen{"NotUtf8",
                   "\xff\xfe.tga",
                   nullptr,
                   {Heading, "", "Не могу создать файл '\\xFF\\xFE.tga'", "", Stopped}}),
    [](const testing::TestParamInfo<FileScreen>& i) { return std::string(i.param.Name); });

TEST(ErrorDeathTest, TextAloneWithoutText) {
  EXPECT_EXIT(
      {
        Prepare();
        error(nullptr);
      },
      testing::ExitedWithCode(255), testing::Eq(Expected({"Неизвестная ошибка", "", Stopped})));
}

// A text longer than a screen row wraps on the screen and stays one line on standard output.
TEST(ErrorDeathTest, LongTextAlone) {
  const std::string text(200, 'x');
  const std::string out = text + "\n\n" + Stopped + "\n";
  const std::string screen = std::string(80, 'x') + "\n" + std::string(80, 'x') + "\n" +
                             std::string(40, 'x') + "\n\n" + Stopped + "\n";
  EXPECT_EXIT(
      {
        Prepare();
        error(text.c_str());
      },
      testing::ExitedWithCode(255),
      testing::Eq(out + "-- screen\n" + screen + "-- keys read: all\n"));
}

TEST(ErrorDeathTest, WaitsForAKeyWhenOneCanCome) {
  EXPECT_EXIT(
      {
        Prepare();
        host->Key('x');
        error(5, nullptr);
      },
      testing::ExitedWithCode(5),
      testing::Eq(Expected({"Ошибка #5 !", "", "Стек пуст", "", Stopped})));
}

// A host whose key wait itself fails fatally, as an allocation might while memory is out.
class FailingHost : public Host {
public:
  using Host::Host;
  void Pump(bool) override { error(4, nullptr); }
  bool HasWindow() const override { return true; }
  bool KeyCanCome() const override { return true; }
  const char* ScreenError() const override { return nullptr; }
  bool HasSpeaker() const override { return false; }
};

TEST(ErrorDeathTest, ErrorDuringTheKeyWaitEndsAtOnce) {
  EXPECT_EXIT(
      {
        Prepare();
        static FailingHost failing(CurrentMachine());
        error(3, "wins.dat");
      },
      testing::ExitedWithCode(4),
      testing::Eq("Ошибка #3 !\n\nФайл 'wins.dat' не найден\n\n" + Stopped + "\n" +
                  "Ошибка #4 !\n\nНет памяти (Out of memory)\n\n" + Stopped + "\n" +
                  "-- screen\nОшибка #3 !\n\nФайл 'wins.dat' не найден\n\n" + Stopped + "\n" +
                  "-- keys read: all\n"));
}

TEST(CheckDeathTest, DamagedBlockIsError1WithTheLabel) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizers stop the damaging write itself";
  EXPECT_EXIT(
      {
        Prepare();
        char* volatile block = new char[8];
        volatile int past = 8;
        block[past] = 0;
        _Check("Scene::~Scene");
      },
      testing::ExitedWithCode(1),
      testing::Eq(Expected(
          {"Ошибка #1 !", "", "Scene::~Scene: Обнаружены ошибочные блоки памяти", "", Stopped})));
}

// Checks held back find the damage at the end, under the first label held.
TEST(CheckDeathTest, HeldChecksFindTheDamageOnceAtTheEnd) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizers stop the damaging write itself";
  EXPECT_EXIT(
      {
        Prepare();
        {
          HeldChecks once;
          char* volatile block = new char[8];
          volatile int past = 8;
          block[past] = 0;
          _Check("TWindow::AddItem");
          _Check("WItem::~WItem");
          std::fputs("held\n", stdout);
        }
        std::fputs("not reached\n", stdout);
      },
      testing::ExitedWithCode(1),
      testing::Eq("held\n" +
                  Expected({"Ошибка #1 !", "",
                            "TWindow::AddItem: Обнаружены ошибочные блоки памяти", "", Stopped})));
}

TEST(CheckDeathTest, CorrectHeapReturnsQuietly) {
  EXPECT_FATAL(
      {
        _Check("Done");
        std::fflush(stdout);
        std::_Exit(42);
      },
      42, testing::Eq(""));
}

TEST(MemoryDeathTest, FailedAllocationUnderTheLimitIsError4) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build has no memory limit";
  EXPECT_EXIT(
      {
        Prepare();
        std::set_new_handler([] { error(4, nullptr); });
        SetHeapLimit(HeapInUse());
        char* volatile block = new char[100];
        static_cast<void>(block);
      },
      testing::ExitedWithCode(4),
      testing::Eq(Expected({"Ошибка #4 !", "", "Нет памяти (Out of memory)", "", Stopped})));
}

// A window that never delivers a key by itself; its close button is the break key.
class QuietWindow : public Host {
public:
  QuietWindow(Machine& pc, bool closed) : Host(pc), Closed(closed) {}
  void Pump(bool) override {
    if (Closed && ++Pumps == 3) BreakKey();
  }
  bool HasWindow() const override { return true; }
  bool KeyCanCome() const override { return true; }
  const char* ScreenError() const override { return nullptr; }
  bool HasSpeaker() const override { return false; }

private:
  bool Closed;
  int Pumps = 0;
};

TEST(ErrorDeathTest, ClosingTheWindowEndsWithTheErrorsStatus) {
  EXPECT_EXIT(
      {
        Prepare();
        ctrlbrk([] { return 0; });  // the program's own hook, which the error screen replaces
        static QuietWindow window(CurrentMachine(), true);
        error(3, "wins.dat");
      },
      testing::ExitedWithCode(3),
      testing::Eq(Expected({"Ошибка #3 !", "", "Файл 'wins.dat' не найден", "", Stopped})));
}

// A window that cannot wait in the midst of the program (a page): it is never polled for the
// error's key (a poll ends the program with a status of its own), shows the message and the
// program ends at once.
class WindowWithoutWaits : public QuietWindow {
public:
  static constexpr int PolledStatus = 99;
  using QuietWindow::QuietWindow;
  void Pump(bool) override {
    std::fflush(stdout);
    std::_Exit(PolledStatus);
  }
  bool CanWaitAnywhere() const override { return false; }
  void ShowLast() override {
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
  }
};

TEST(ErrorDeathTest, AWindowThatCannotWaitShowsTheMessageAndEnds) {
  // The message, then the window's last sight of it, then the screen at the end.
  const std::string message = "Ошибка #4 !\n\nНет памяти (Out of memory)\n\n" + Stopped + "\n";
  const std::string shownBeforeTheEnd =
      message + "shown\n-- screen\n" + message + "-- keys read: all\n";
  EXPECT_EXIT(
      {
        Prepare();
        static WindowWithoutWaits window(CurrentMachine(), false);
        error(4, nullptr);
      },
      testing::ExitedWithCode(4), testing::Eq(shownBeforeTheEnd));
}

// In a window, a key typed on the terminal that started the program counts as well.
TEST(ErrorDeathTest, KeyFromTheTerminalEndsTheWaitInAWindow) {
  EXPECT_EXIT(
      {
        Prepare();
        alarm(20);  // a wait that misses the key fails instead of hanging
        // A terminal of its own, with this process in its foreground and a key typed on it.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::_Exit(100);
        setsid();
        const int slave = open(ptsname(master), O_RDWR);
        if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) std::_Exit(101);
        termios raw;
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);  // the key goes through without a line end
        tcsetattr(slave, TCSANOW, &raw);
        dup2(slave, STDIN_FILENO);
        if (write(master, "x", 1) != 1) std::_Exit(102);
        static QuietWindow window(CurrentMachine(), false);
        error(5, nullptr);
      },
      testing::ExitedWithCode(5),
      testing::Eq(Expected({"Ошибка #5 !", "", "Стек пуст", "", Stopped})));
}

}  // namespace
