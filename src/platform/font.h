#pragma once
// The code page 866 fonts of the emulated PC: 8x8 for the graphics library, 8x16 for the text
// screen. One byte per glyph row, top row first, the leftmost pixel in bit 7. Generated at
// build time from Debian console fonts (docs/fonts.md).
#include <cstdint>

extern const uint8_t Font8x8[256][8];
extern const uint8_t Font8x16[256][16];
