#pragma once
// The emulated video card: its capabilities (settable, so that tests can build the cards
// that start-up must refuse) and its state, which the BIOS, the graphics library, the text
// screen and the hosts share.
#include <cstdint>

#include "platform/hardware.h"

struct VideoCard {
  // Capabilities.
  bool HasVbe = true;                 // a VBE BIOS answers function 00h
  uint16_t VbeVersion = 0x0200;       // BCD
  uint16_t MemoryBlocks = 64;         // video memory in 64 KB blocks
  HardwareVector<uint16_t> Modes = {0x110, 0x111, 0x112};  // VESA modes offered
  bool ModeListInBlock = false;       // function 00h puts the mode list inside the caller's block

  // State.
  int Mode = 3;                        // 3 text 80x25, 0x12 VGA 640x480x16, 0x110..0x112 VESA
  HardwareVector<uint8_t> Memory;      // video memory of MemoryBlocks * 64 KB
  int Bank = 0;                        // position of window A in 64 KB units
  HardwareVector<uint8_t> Vga;         // mode 12h: 640*480 palette indices, row by row
  uint16_t Text[25][80] = {};          // mode 3: character (cp866) | attribute << 8
  int CursorRow = 0, CursorColumn = 0; // text cursor
  uint32_t Changes = 0;                // counts writes, so a host redraws only after a change
};

// The card of the emulated PC.
VideoCard& Card();
// Puts in a card with the given capabilities, all its state reset (mode 3, blank memory).
void InstallCard(const VideoCard& capabilities);
