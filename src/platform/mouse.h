#pragma once
// The emulated mouse driver behind interrupt 33h (bios.h): the host's side of it, and its
// state for a host that draws the cursor over the screen. The calls work on the driver of
// the machine in charge (machine.h).
#include <cstdint>

#include "platform/bios.h"
#include "platform/hardware.h"

class Machine;

enum { kLeftButton = 0, kRightButton = 1 };
// A button change stays for this many polls before the next queued one: the program may
// read the mouse twice in one pass of its loop (the hot keys read the position too), and
// the read that looks at the buttons must still see every change. A key read between two
// polls also completes the report: the program has gone on to a key loop of its own (the
// edit line), so the state it saw before is not to be shown to it once more afterwards.
constexpr int kPollsPerChange = 2;

class MouseDriver {
public:
  explicit MouseDriver(Machine& pc) : Pc(pc) {}

  void Int33(REGS& r);
  // The hardware moved the mouse to (x, y); the driver keeps it within its limits.
  void Motion(int x, int y);
  // A button went down or up. Changes queue in order and polls report them one after the
  // other, so that a click shorter than one poll is still seen down and then up.
  void Button(int button, bool down);
  // The program looks at the buttons again after a time in which it did not (a rendering,
  // an editing run): the changes queued meanwhile are dropped, and a button held now counts
  // as up until it is pressed anew.
  void ForgetChanges();

  bool Installed = true;                           // false leaves interrupt vector 33h empty
  int X = 320, Y = 240;                            // cursor position in screen pixels
  int Shown = -1;                                  // show/hide count: the cursor is visible at 0
  int MinX = 0, MaxX = 639, MinY = 0, MaxY = 479;  // limits of the cursor, inclusive
  uint16_t Buttons = 0;             // bit 0 left, bit 1 right, as the last poll reported them
  int Reported = kPollsPerChange;   // polls that have reported Buttons
  HardwareDeque<uint16_t> Changes;  // button states not yet reported, oldest first
  int Page = 0;                     // display page of the cursor
  uint32_t Polls = 0;               // how often the program read position and buttons
  uint32_t KeyReads = 0;            // keys read by the program up to the last poll
  // How often the cursor was put somewhere the hardware did not move it: by the program
  // (function 0, 4, a new limit) or by a limit that stopped a move. A host with a real
  // pointer puts that pointer there too.
  uint32_t Placed = 0;

private:
  void Clip();

  Machine& Pc;
};

// The state of the driver of the machine in charge, for tests.
const MouseDriver& Mouse();
// The hardware of the machine in charge moved the mouse (MouseDriver::Motion), or a button
// went down or up (MouseDriver::Button); for tests.
void MouseMotion(int x, int y);
void MouseButton(int button, bool down);
// MouseDriver::ForgetChanges of the machine in charge.
void ForgetButtonChanges();
