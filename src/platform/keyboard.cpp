// The keyboard buffer, the BIOS flag byte and the break hook.
#include "platform/keyboard.h"

#include <cstdio>
#include <cstdlib>

#include "platform/hardware.h"
#include "platform/host.h"

namespace {

struct Keyboard {
  HardwareDeque<uint8_t> Buffer;
  uint8_t Flags = 0;
  uint32_t FlagReads = 0;
  uint32_t Reads = 0;
  bool Waiting = false;
  int (*Hook)() = nullptr;
};

Keyboard& Kbd() {
  static Keyboard k;
  return k;
}

}  // namespace

int kbhit() {
  // The keyboard test never waits: the frame loop tests it after every row, and a wait there
  // would slow a rendering down by milliseconds a row. A program that is idle polls the mouse
  // too, and that poll is the one that may wait.
  CurrentHost().Pump(false);
  return Kbd().Buffer.empty() ? 0 : 1;
}

int getch() {
  Keyboard& k = Kbd();
  if (k.Buffer.empty()) CurrentHost().Pump(true);
  k.Waiting = true;
  while (k.Buffer.empty()) {
    // Waiting for a key that nothing can deliver would hang the program for ever.
    if (!CurrentHost().KeyCanCome()) {
      std::fputs("getch: waiting for a key, but no key can come (no window, no terminal, "
                 "no scripted input)\n", stderr);
      std::exit(255);
    }
    CurrentHost().Pump(true);
  }
  k.Waiting = false;
  uint8_t c = k.Buffer.front();
  k.Buffer.pop_front();
  ++k.Reads;
  return c;
}

uint8_t BiosKeyFlags() {
  ++Kbd().FlagReads;
  return Kbd().Flags;
}

bool KeyCanCome() { return KeysWaiting() > 0 || CurrentHost().KeyCanCome(); }

void ctrlbrk(int (*handler)()) { Kbd().Hook = handler; }

void PushKey(uint8_t code) { Kbd().Buffer.push_back(code); }

void PushExtendedKey(uint8_t scan) {
  Kbd().Buffer.push_back(0);
  Kbd().Buffer.push_back(scan);
}

int KeysWaiting() { return static_cast<int>(Kbd().Buffer.size()); }

void SetBiosKeyFlags(uint8_t flags) { Kbd().Flags = flags; }

uint32_t BiosKeyFlagReads() { return Kbd().FlagReads; }

uint32_t KeyReads() { return Kbd().Reads; }

bool WaitingInGetch() { return Kbd().Waiting; }

void BreakKey() {
  if (Kbd().Hook) Kbd().Hook();
  std::exit(0);
}

void ResetKeyboard() { Kbd() = Keyboard(); }
