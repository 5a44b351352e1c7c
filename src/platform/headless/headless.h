#pragma once
// The emulated PC without a window, for tests and batch runs. A test builds one (on a machine
// it is given, or on a machine of its own that it puts in charge), queues a script of input
// and runs the code under test:
//
//   HeadlessHost host;
//   host.MoveMouse(100, 50);
//   host.Press(kLeftButton);
//   host.Release(kLeftButton);
//   host.Text("1.5\r");
//
// The steps reach the machine one at a time, each when the program has seen the one before:
// a key once it was read, a move once a poll of the mouse (interrupt 33h, service 3) reported
// it, a button change once the polls have reported it (every change stays for
// kPollsPerChange polls), a flag byte once it was read. While the program waits in getch it looks
// at no mouse, so there a mouse or flag step counts as seen after one pump.
//
// The screen is read back with getpixel (graphics.h) or as RGB with ShownScreen()
// (screenimage.h), and saved for a person to look at with SavePng. The headless machine has
// no speaker.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"

// The machine that a host makes for itself, made before the host takes it over.
struct OwnMachine {
  explicit OwnMachine(bool make) {
    if (make) Own.emplace();
  }
  std::optional<Machine> Own;
};

class HeadlessHost : private OwnMachine, public Host {
public:
  // On a machine of its own, just switched on and put in charge.
  HeadlessHost();
  explicit HeadlessHost(Machine& pc);

  // The script.
  void Key(uint8_t code);             // a key in DOS code (13 Enter, 27 Esc, 'a', 0xA0 'а')
  void ExtendedKey(uint8_t scan);     // 0 then the scan code (72 up, 45 Alt-X)
  void Text(std::string_view cp866);  // one key per byte
  void MoveMouse(int x, int y);
  void Press(int button);  // kLeftButton or kRightButton (platform/mouse.h)
  void Release(int button);
  void SetKeyFlags(uint8_t flags);  // the BIOS flag byte (kShiftLeft, kAlt, …)
  void Idle(int pumps);             // the next `pumps` pumps of the host bring nothing
  void WaitForGetch();              // the next step waits until the program waits in getch
  // Whether every step has reached the machine.
  bool ScriptDone() const { return Next == Steps.size(); }

  // The machine.
  void SetMouseInstalled(bool installed);  // false: no mouse driver
  void SetScreenError(std::string why);    // non-empty: initgraph fails with this text

  // Writes what the screen shows now, the mouse arrow included, as a PNG file; false with
  // the reason in `why` when the file cannot be written.
  bool SavePng(const std::string& path, std::string& why) const;

  void Pump(bool idle) override;
  bool HasWindow() const override { return false; }
  bool KeyCanCome() const override;
  const char* ScreenError() const override;
  bool HasSpeaker() const override { return false; }

private:
  enum class Kind { Key, Move, Press, Release, Flags, Idle, WaitForGetch };
  struct Step {
    Kind What;
    int A = 0, B = 0;
  };
  bool Seen(const Step& s) const;
  void Apply(const Step& s);

  std::vector<Step> Steps;
  size_t Next = 0;        // the first step not yet applied
  uint32_t PollMark = 0;  // the poll or read count when the last step was applied
  int IdleLeft = 0;
  bool Applied = false;  // the step before Next has been applied and awaits being seen
  std::string Why;
};
