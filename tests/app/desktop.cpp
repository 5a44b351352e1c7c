/*
 * Runs the whole program on a scripted mouse and keyboard, and draws the screens that tests
 * compare with. A test queues its input through Click and TypeInto, and RunProgram then calls the
 * program in the test's own process. Pump watches for the end of the script, keeps a copy of the
 * screen and sends the key that ends the program. Item and Drawn read the shipped windows
 * themselves, for the places to click and the pixels to expect.
 */
#include "desktop.h"

#include <filesystem>
#include <map>
#include <new>

#include "app/datafolder.h"
#include "app/program.h"
#include "desktop/allimages.h"
#include "desktop/windows.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/sound.h"

// BOKAL_TEST_DATA is tests/app/data of the source tree.
const std::string ShippedData =
    (std::filesystem::path(BOKAL_TEST_DATA).parent_path().parent_path().parent_path() / "data")
        .string();

void DesktopHost::Pump(bool idle) {
  HeadlessHost::Pump(idle);
  if (Card().Mode >= 0 && Card().Mode < int(ModesSeen.size())) ModesSeen[Card().Mode] = true;
  if (Ended) {
    // A program that does not end would hang the tests.
    if (++AfterEnd > 1000000) {
      std::fputs("the program did not end after its script\n", stderr);
      std::_Exit(99);
    }
    return;
  }
  if (!ScriptDone()) return;
  // Quiet: on the desktop, no key left to read.
  Quiet = Card().Mode == 0x12 && KeysWaiting() == 0 && !WaitingInGetch() ? Quiet + 1 : 0;
  // One pump that finds the program busy sets the count back to 0, so only 20 quiet ones in a row
  // end the run; work begun by the last input can finish first.
  if (Quiet < 20) return;
  Ended = true;
  Screen.assign(Card().Vga.begin(), Card().Vga.end());
  // AtEnd takes the place of Esc, so it must bring about the end itself, or the limit above stops
  // the whole test run with code 99.
  if (AtEnd)
    AtEnd();
  else
    PushKey(27);
}

// Answers no, but uses the question to note the tone: each call while a frequency is set counts as
// one beep.
bool DesktopHost::HasSpeaker() const {
  if (const unsigned tone = SpeakerFrequency()) {
    ++Beeps;
    Tone = tone;
  }
  return false;
}

void DesktopTest::SetUp() {
  AppFolderTest::SetUp();
  DataFolders = {ShippedData};
  fSpeed = 0;
}

// These are globals of the process, so what one test leaves in them would reach the next.
void DesktopTest::TearDown() {
  std::set_new_handler(nullptr);
  DataFolders.clear();
  fSpeed = 0;
  AppFolderTest::TearDown();
}

// The middle of the item with this command, in screen coordinates. The first call reads windows 1
// to 7 and keeps all the places for later calls. An unknown pair fails the test but does not stop
// it, hence the check for end() before the return.
PointXY Item(int window, int command) {
  static std::map<std::pair<int, int>, PointXY> items;
  if (items.empty()) {
    InFolder data(ShippedData);
    TWindows wins;
    for (int n = 1; n <= 7; ++n) {
      wins.Read(n);
      WItem* item = wins.Last->A_First;
      for (int i = 0; i < wins.Last->Count; ++i, item = item->Next)
        items[{n, item->Command}] =
            PointXY(item->R.P.X + item->R.dX / 2, item->R.P.Y + item->R.dY / 2);
    }
    AllImages::Done();
  }
  const auto i = items.find({window, command});
  EXPECT_NE(i, items.end()) << "window " << window << " has no item for command " << command;
  return i == items.end() ? PointXY() : i->second;
}

void DesktopTest::Click(PointXY p) {
  Desk.MoveMouse(p.X, p.Y);
  Desk.Press(kLeftButton);
  Desk.Release(kLeftButton);
}

void DesktopTest::TypeInto(PointXY p, const std::string& text) {
  Desk.MoveMouse(p.X, p.Y);
  Desk.Press(kLeftButton);    // starts the editing run
  Desk.Release(kLeftButton);  // let go while typing
  Desk.ExtendedKey(79);       // End
  // Backspaces from the end clear up to 20 characters; a longer text would keep its beginning.
  for (int i = 0; i < 20; ++i) Desk.Key(8);
  Desk.Text(text);
  Desk.Key(13);
  Desk.Idle(10);  // the end of the click reaches the line before the mouse moves on
}

// The pointers lead into the strings of args, which is a copy and lives until the program returns.
// The closing null is not counted, as for main.
int DesktopTest::RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return Program(int(args.size()), argv.data(), TestThreads());
}

// Sets up graphics afresh and closes it again, so a caller copies the screen it wants to compare
// beforehand. The texts go by command into each window listed, and may name only edit lines, since
// the item's type is not checked.
std::vector<uint8_t> Drawn(const std::vector<int>& windows,
                           const std::map<int, std::string>& texts) {
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  std::vector<uint8_t> screen;
  {
    InFolder data(ShippedData);
    TWindows wins;
    for (int n : windows) {
      wins.Read(n);
      WItem* item = wins.Last->A_First;
      for (int i = 0; i < wins.Last->Count; ++i, item = item->Next)
        if (const auto t = texts.find(item->Command); t != texts.end())
          item->Info.Edit->SetText(t->second.c_str());
    }
    wins.Draw();
    screen.assign(Card().Vga.begin(), Card().Vga.end());
  }
  AllImages::Done();
  closegraph();
  return screen;
}
