// The graphics library, drawing into the card's mode 12h screen.
#include "platform/graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/bios.h"
#include "platform/font.h"
#include "platform/host.h"
#include "platform/videocard.h"

const int EGAVGA_driver = VGA;

namespace {

constexpr int Width = 640, Height = 480;

struct Settings {
  int Color = 15;
  int FillColor = 15;
  int WriteMode = COPY_PUT;
  uint16_t Pattern = 0xFFFF;
  int JustifyX = LEFT_TEXT, JustifyY = TOP_TEXT;
};

Settings settings;
int result = grOk;
std::string hostError;  // why the host could not open a screen

// Coordinates are 16-bit values, as the program's integers are.
int Coordinate(int v) { return static_cast<int16_t>(v); }

void Plot(int x, int y, int color, int mode) {
  if (x < 0 || x >= Width || y < 0 || y >= Height) return;
  uint8_t& p = Card().Vga[y * Width + x];
  p = mode == XOR_PUT ? (p ^ color) & 15 : color & 15;
}

// Draws the pixels from (x1, y1) to (x2, y2) with the line pattern, starting at its bit 15.
void Line(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (int i = 0;; ++i) {
    if (settings.Pattern & (0x8000 >> (i & 15))) Plot(x1, y1, settings.Color, settings.WriteMode);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

// Mode 12h with a cleared screen, and every setting at its default.
void Open() {
  REGS r;
  r.ax = 0x0012;
  int10(r);
  settings = Settings();
  result = grOk;
}

}  // namespace

int registerbgidriver(const int* driver) {
  return driver == &EGAVGA_driver ? int(VGA) : int(grInvalidDriver);
}

void initgraph(int* driver, int* mode, const char* /*path: the driver is linked in*/) {
  if (const char* why = CurrentHost().ScreenError()) {
    hostError = why;
    result = grNotDetected;
    return;
  }
  if (*driver != VGA || *mode != VGAHI) {
    result = grInvalidMode;
    return;
  }
  Open();
}

int graphresult() { return std::exchange(result, grOk); }

const char* grapherrormsg(int code) {
  static std::string text;
  switch (code) {
    case grOk: return "No error";
    case grNotDetected:
      text = "Graphics hardware not detected";
      if (!hostError.empty()) text += " (" + hostError + ")";
      return text.c_str();
    case grInvalidDriver: return "Invalid graphics driver";
    case grInvalidMode: return "Invalid graphics mode";
    default:
      text = "Graphics error " + std::to_string(code);
      return text.c_str();
  }
}

void closegraph() {
  REGS r;
  r.ax = 0x0003;
  int10(r);
}

int getgraphmode() { return VGAHI; }

void setgraphmode(int mode) {
  if (mode != VGAHI) {
    result = grInvalidMode;
    return;
  }
  Open();
}

void getaspectratio(int* xasp, int* yasp) {
  *xasp = 10000;  // square pixels
  *yasp = 10000;
}

int getmaxx() { return Width - 1; }
int getmaxy() { return Height - 1; }

void cleardevice() {
  std::fill(Card().Vga.begin(), Card().Vga.end(), 0);
  ++Card().Changes;
}

void setcolor(int color) { settings.Color = color & 15; }
int getcolor() { return settings.Color; }

void setfillstyle(int /*pattern: every fill is solid*/, int color) { settings.FillColor = color & 15; }

void setwritemode(int mode) { settings.WriteMode = mode == XOR_PUT ? XOR_PUT : COPY_PUT; }

void setlinestyle(int style, unsigned pattern, int /*thickness: always one pixel*/) {
  settings.Pattern = style == USERBIT_LINE ? static_cast<uint16_t>(pattern) : 0xFFFF;
}

void line(int x1, int y1, int x2, int y2) {
  Line(Coordinate(x1), Coordinate(y1), Coordinate(x2), Coordinate(y2));
  ++Card().Changes;
}

void rectangle(int left, int top, int right, int bottom) {
  int l = Coordinate(left), t = Coordinate(top), r = Coordinate(right), b = Coordinate(bottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  Line(l, t, r, t);
  if (b > t) Line(l, b, r, b);
  if (b - t > 1) {
    Line(l, t + 1, l, b - 1);
    if (r > l) Line(r, t + 1, r, b - 1);
  }
  ++Card().Changes;
}

void bar(int left, int top, int right, int bottom) {
  int l = Coordinate(left), t = Coordinate(top), r = Coordinate(right), b = Coordinate(bottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, Width - 1), b = std::min(b, Height - 1);
  // An area wholly off the screen fills nothing.
  if (l > r || t > b) return;
  uint8_t* vga = Card().Vga.data();
  for (int y = t; y <= b; ++y) std::fill(vga + y * Width + l, vga + y * Width + r + 1, settings.FillColor);
  ++Card().Changes;
}

void putpixel(int x, int y, int color) {
  Plot(Coordinate(x), Coordinate(y), color, COPY_PUT);
  ++Card().Changes;
}

unsigned getpixel(int x, int y) {
  x = Coordinate(x), y = Coordinate(y);
  if (x < 0 || x >= Width || y < 0 || y >= Height) return 0;
  return Card().Vga[y * Width + x];
}

void settextstyle(int /*font*/, int /*direction*/, int /*size*/) {}

void settextjustify(int horizontal, int vertical) {
  settings.JustifyX = horizontal;
  settings.JustifyY = vertical;
}

void outtextxy(int x, int y, const char* text) {
  const int w = textwidth(text), h = textheight(text);
  x = Coordinate(x) - (settings.JustifyX == 1 ? w / 2 : settings.JustifyX == 2 ? w : 0);
  y = Coordinate(y) - (settings.JustifyY == 1 ? h / 2 : settings.JustifyY == 0 ? h : 0);
  for (const char* p = text; *p; ++p, x += 8) {
    const uint8_t* glyph = Font8x8[static_cast<uint8_t>(*p)];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (glyph[row] & (0x80 >> col)) Plot(x + col, y + row, settings.Color, COPY_PUT);
  }
  ++Card().Changes;
}

int textwidth(const char* text) { return 8 * static_cast<int>(std::strlen(text)); }

int textheight(const char*) { return 8; }

void putimage(int x, int y, const void* image, unsigned size, int op) {
  if (size < 4 || (op != COPY_PUT && op != XOR_PUT)) return;
  const auto* data = static_cast<const uint8_t*>(image);
  const int width = (data[0] | data[1] << 8) + 1, height = (data[2] | data[3] << 8) + 1;
  const size_t rowBytes = (width + 1) / 2;
  x = Coordinate(x), y = Coordinate(y);
  for (int row = 0; row < height && y + row < Height; ++row) {
    const size_t start = 4 + row * rowBytes;
    if (start >= size) break;  // the data ends before the header's last row
    if (y + row < 0) continue;
    const int columns = static_cast<int>(std::min<size_t>(width, 2 * (size - start)));
    for (int col = 0; col < columns && x + col < Width; ++col) {
      const uint8_t byte = data[start + col / 2];
      Plot(x + col, y + row, col % 2 ? byte & 15 : byte >> 4, op);
    }
  }
  ++Card().Changes;
}
