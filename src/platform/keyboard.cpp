// The keyboard buffer, the BIOS flag byte and the break hook.
#include "platform/keyboard.h"

#include <cstdio>
#include <cstdlib>

#include "platform/machine.h"

int Keyboard::Hit() {
  // The keyboard test never waits: the frame loop tests it after every row, and a wait there
  // would slow a rendering down by milliseconds a row. A program that is idle polls the mouse
  // too, and that poll is the one that may wait.
  Pc.Driver().Pump(false);
  return Buffer.empty() ? 0 : 1;
}

int Keyboard::Get() {
  if (Buffer.empty()) Pc.Driver().Pump(true);
  InGetch = true;
  while (Buffer.empty()) {
    // Waiting for a key that nothing can deliver would hang the program for ever.
    if (!Pc.Driver().KeyCanCome()) {
      std::fputs(
          "getch: waiting for a key, but no key can come (no window, no terminal, "
          "no scripted input)\n",
          stderr);
      std::exit(255);
    }
    Pc.Driver().Pump(true);
  }
  InGetch = false;
  const uint8_t c = Buffer.front();
  Buffer.pop_front();
  ++Reads;
  return c;
}

bool Keyboard::KeyCanCome() const { return !Buffer.empty() || Pc.Driver().KeyCanCome(); }

void Keyboard::PushExtended(uint8_t scan) {
  Buffer.push_back(0);
  Buffer.push_back(scan);
}

void Keyboard::Break() {
  if (Hook) Hook();
  std::exit(0);
}
