/*
 * Decodes the emulated card's state into a plain RGB picture. ScreenImage chooses the decoder by
 * the card's mode: character cells drawn through the font, palette indices, or direct-colour
 * bytes. The decoders start from a black Blank picture and write into it with Put. ShownScreen
 * then lays the mouse arrow over that copy, so the card's memory stays as the program wrote it.
 */
#include "platform/screenimage.h"

#include "platform/font.h"
#include "platform/machine.h"

const uint32_t Palette16[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

uint32_t RgbImage::At(int x, int y) const {
  const uint8_t* p = &Pixels[(size_t(y) * Width + x) * 3];
  return uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
}

namespace {

void Put(RgbImage& image, int x, int y, uint32_t rgb) {
  uint8_t* p = &image.Pixels[(size_t(y) * image.Width + x) * 3];
  p[0] = uint8_t(rgb >> 16), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb);
}

RgbImage Blank(int width, int height) {
  RgbImage image;
  image.Width = width, image.Height = height;
  image.Pixels.assign(size_t(width) * height * 3, 0);
  return image;
}

// Characters in the low byte, foreground in bits 8-11, background in bits 12-14.
RgbImage TextScreen(const VideoCard& card) {
  RgbImage image = Blank(640, 400);
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      const uint16_t cell = card.Text[row][col];
      const uint8_t* glyph = Font8x16[cell & 0xFF];
      // Cell 0x1F41 is character 0x41 in colour 15 (white) on colour 1 (blue). Bit 15 is masked
      // off, so it has no effect on the picture.
      const uint32_t fg = Palette16[cell >> 8 & 15], bg = Palette16[cell >> 12 & 7];
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
          Put(image, col * 8 + x, row * 16 + y, glyph[y] & (0x80 >> x) ? fg : bg);
    }
  return image;
}

// An 8-bit channel from a field of `bits` bits.
uint8_t Widen(unsigned v, int bits) { return uint8_t(v << (8 - bits) | v >> (2 * bits - 8)); }

// The direct-colour modes: 110h 1:5:5:5 and 111h 5:6:5 in two bytes (low first), 112h as
// blue, green, red.
RgbImage VesaScreen(const VideoCard& card) {
  RgbImage image = Blank(640, 480);
  const int bytes = card.Mode == 0x112 ? 3 : 2, line = bytes == 3 ? 1920 : 1280;
  // With less memory than a whole picture the result stays black, as the loop below would read
  // past the end.
  if (card.Memory.size() < size_t(line) * 480) return image;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t* p = &card.Memory[size_t(y) * line + x * bytes];
      uint32_t rgb;
      if (bytes == 3) {
        rgb = uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
      } else {
        const unsigned v = p[0] | p[1] << 8;
        const int greenBits = card.Mode == 0x111 ? 6 : 5;
        // In 5:6:5 red starts at bit 11, in 1:5:5:5 at bit 10, where the mask of 31 also drops the
        // unused top bit.
        const unsigned r = v >> (5 + greenBits) & 31, g = v >> 5 & ((1u << greenBits) - 1),
                       b = v & 31;
        // Widen repeats a field's top bits in the low ones, so that full intensity stays full: 31
        // becomes 248 | 7 = 255, and a 6-bit 63 becomes 252 | 3 = 255.
        rgb = uint32_t(Widen(r, 5)) << 16 | Widen(g, greenBits) << 8 | Widen(b, 5);
      }
      Put(image, x, y, rgb);
    }
  return image;
}

// The mouse arrow, its tip at the top left: B black edge, W white inside.
const char* const Arrow[] = {
    "B",        "BB",       "BWB",       "BWWB",       "BWWWB",       "BWWWWB",
    "BWWWWWB",  "BWWWWWWB", "BWWWWWWWB", "BWWWWWWWWB", "BWWWWWBBBBB", "BWWBWWB",
    "BWB BWWB", "BB  BWWB", "B    BWWB", "     BWWB",  "      BB",
};

void DrawArrow(RgbImage& image, int x, int y) {
  for (int row = 0; row < int(sizeof Arrow / sizeof *Arrow); ++row)
    for (int col = 0; Arrow[row][col]; ++col) {
      const char c = Arrow[row][col];
      // Blanks let the screen show through. Only the right and bottom edges are clipped here, so x
      // and y must not be negative.
      if (c == ' ' || x + col >= image.Width || y + row >= image.Height) continue;
      Put(image, x + col, y + row, c == 'W' ? 0xFFFFFF : 0x000000);
    }
}

}  // namespace

void ScreenSize(const VideoCard& card, int& width, int& height) {
  width = 640;
  // Must agree with the sizes ScreenImage produces: the SDL host places the picture by its own
  // size but converts mouse positions with this one.
  height = card.Mode == 3 ? 400 : 480;
}

RgbImage ScreenImage(const VideoCard& card) {
  switch (card.Mode) {
    case 3: return TextScreen(card);
    case 0x12: {
      RgbImage image = Blank(640, 480);
      // The mask keeps the index inside the 16 palette entries.
      for (int i = 0; i < 640 * 480; ++i) Put(image, i % 640, i / 640, Palette16[card.Vga[i] & 15]);
      return image;
    }
    case 0x110:
    case 0x111:
    case 0x112: return VesaScreen(card);
    default: return Blank(640, 480);
  }
}

RgbImage ShownScreen(const Machine& pc) {
  RgbImage image = ScreenImage(pc.Card);
  const MouseDriver& m = pc.Mouse;
  // The program may set negative limits through interrupt 33h, so the position can be negative,
  // which DrawArrow does not handle.
  if (pc.Card.Mode == 0x12 && m.Installed && m.Shown == 0 && m.X >= 0 && m.Y >= 0)
    DrawArrow(image, m.X, m.Y);
  return image;
}
