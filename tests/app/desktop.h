#pragma once
// Runs of the whole program on the headless machine, driven by a script of user input, with
// the desktop shipped in the source tree's data folder and a folder of their own for the
// pictures.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop/rect.h"
#include "fixture.h"
#include "platform/mouse.h"

// The shipped data folder.
extern const std::string ShippedData;

// The machine of a whole run. When its script has been played and the desktop has stood
// still for a few polls, it keeps a copy of the screen and presses Esc (or does `AtEnd`),
// so that every run comes to an end.
class DesktopHost : public HeadlessHost {
public:
  using HeadlessHost::HeadlessHost;
  void Pump(bool idle) override;
  // Asked while the speaker sounds, for the length of a beep: counts the beep. The machine
  // stays silent.
  bool HasSpeaker() const override;

  std::function<void()> AtEnd;  // instead of Esc
  std::vector<uint8_t> Screen;  // the desktop's palette indices at the end of the script
  // Every video mode that a poll found; kept without allocating, so that the program's
  // blocks can be counted.
  std::array<bool, 0x200> ModesSeen{};
  mutable int Beeps = 0;      // beeps sounded
  mutable unsigned Tone = 0;  // the frequency of the last one

private:
  int Quiet = 0;
  bool Ended = false;
  long AfterEnd = 0;
};

// The middle of the item that sends `command` in window `window` of the shipped desktop.
PointXY Item(int window, int command);
// The screen of the shipped desktop with the windows `windows` drawn in this order, the edit
// lines of the commands in `texts` showing their texts there.
std::vector<uint8_t> Drawn(const std::vector<int>& windows,
                           const std::map<int, std::string>& texts = {});

class DesktopTest : public AppFolderTest {
protected:
  DesktopHost Desk;

  void SetUp() override;
  void TearDown() override;

  // The script of a left click on p, and of typing `text` (code page 866) into the edit
  // line at p in place of what it holds.
  void Click(PointXY p);
  void TypeInto(PointXY p, const std::string& text);
  // The program run as the command line `args` starts it; its exit status.
  int RunProgram(std::vector<std::string> args = {"bokal"});
};
