#pragma once
// The console keyboard in DOS codes. Extended keys arrive as 0 followed by the scan code.
// The calls work on the keyboard of the machine in charge (machine.h).
#include <cstdint>

#include "platform/hardware.h"

class Machine;

// 1 if a key is waiting. Every call also lets the host pump its events.
int kbhit();
// The next key without echo; waits (pumping the host) until one comes.
int getch();
// The BIOS keyboard flag byte at 0040h:0017h: bit 0/1 right/left Shift, bit 3 Alt,
// bit 4 Scroll Lock on.
uint8_t BiosKeyFlags();
// Whether a key can ever come: a window is open or standard input is a terminal.
bool KeyCanCome();

// The break-key hook (Ctrl-C, Ctrl-Break, the window's close button); it does not return.
void ctrlbrk(int (*handler)());

// The host's side of the keyboard: what the outside world types arrives here.
enum : uint8_t {
  kShiftRight = 0x01,
  kShiftLeft = 0x02,
  kCtrl = 0x04,
  kAlt = 0x08,
  kScrollLock = 0x10
};
// Puts a key into the buffer; an extended key goes in as 0 and its scan code.
void PushKey(uint8_t code);
void PushExtendedKey(uint8_t scan);
// Keys in the buffer not yet read by getch (an extended key counts as two).
int KeysWaiting();
void SetBiosKeyFlags(uint8_t flags);
// How often the program has read the flag byte; a host can tell from it whether a change
// was seen.
uint32_t BiosKeyFlagReads();
// How many keys getch has handed out.
uint32_t KeyReads();
// Whether the program is inside getch waiting for a key that is not there yet.
bool WaitingInGetch();
// The break key: calls the hook; without a hook, or when the hook returns, the program
// ends with status 0.
void BreakKey();

// The keyboard of a machine: the buffer, the flag byte and the break hook.
class Keyboard {
public:
  explicit Keyboard(Machine& pc) : Pc(pc) {}

  int Hit();
  int Get();
  uint8_t ReadFlags() {
    ++FlagReads;
    return Flags;
  }
  bool KeyCanCome() const;
  void Push(uint8_t code) { Buffer.push_back(code); }
  void PushExtended(uint8_t scan);
  int Waiting() const { return static_cast<int>(Buffer.size()); }
  [[noreturn]] void Break();

  uint8_t Flags = 0;
  uint32_t FlagReads = 0;
  uint32_t Reads = 0;
  bool InGetch = false;
  int (*Hook)() = nullptr;

private:
  Machine& Pc;
  HardwareDeque<uint8_t> Buffer;
};
