#pragma once
// The console keyboard in DOS codes. Extended keys arrive as 0 followed by the scan code.
#include <cstdint>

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
