// The graphics library, drawing into the card's mode 12h screen.
#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/font.h"
#include "platform/machine.h"

// Turns drawing calls into palette indices stored one byte per pixel in the card's video memory.
// Lines, rectangles, text and images go pixel by pixel through Plot, which clips; Bar clips its
// area once and fills whole rows directly. A drawing call raises the card's Changes count once,
// after its pixels are written. Colours, pattern, write mode and justification persist between
// calls until Open resets them.
const int EGAVGA_driver = VGA;

namespace {

constexpr int Width = 640, Height = 480;

// Coordinates are 16-bit values, as the program's integers are.
int Coordinate(int v) { return static_cast<int16_t>(v); }

}  // namespace

// Compares addresses, not values: another int that also holds 9 is refused.
int registerbgidriver(const int* driver) {
  return driver == &EGAVGA_driver ? int(VGA) : int(grInvalidDriver);
}

int getgraphmode() { return VGAHI; }

void getaspectratio(int* xasp, int* yasp) {
  *xasp = 10000;  // square pixels
  *yasp = 10000;
}

int getmaxx() { return Width - 1; }
int getmaxy() { return Height - 1; }

int textwidth(const char* text) { return 8 * static_cast<int>(std::strlen(text)); }

int textheight(const char*) { return 8; }

void GraphicsLibrary::Plot(int x, int y, int color, int mode) {
  if (x < 0 || x >= Width || y < 0 || y >= Height) return;
  uint8_t& p = Pc.Card.Vga[y * Width + x];
  // XOR drawn twice restores the pixel: 12 ^ 10 gives 6, and 6 ^ 10 gives 12 again.
  p = mode == XOR_PUT ? (p ^ color) & 15 : color & 15;
}

// Draws the pixels from (x1, y1) to (x2, y2) with the line pattern, starting at its bit 15.
void GraphicsLibrary::Draw(int x1, int y1, int x2, int y2) {
  // Bresenham's algorithm with dy kept negative, so one error term serves all directions. From (0,
  // 0) to (3, 1), err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (int i = 0;; ++i) {
    // The pattern repeats every 16 pixels. Clipped pixels advance i too, so dashes do not shift at
    // a screen edge.
    if (Pattern & (0x8000 >> (i & 15))) Plot(x1, y1, Color, WriteMode);
    // Tested after plotting, so a line whose ends coincide still draws one pixel.
    if (x1 == x2 && y1 == y2) break;
    // Both tests need the error from before this step, as the first one may change err.
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

// Mode 12h with a cleared screen, and every setting at its default.
void GraphicsLibrary::Open() {
  REGS r;
  r.ax = 0x0012;
  Pc.Card.Int10(r);
  Color = FillColor = 15;
  WriteMode = COPY_PUT;
  Pattern = 0xFFFF;
  JustifyX = LEFT_TEXT, JustifyY = TOP_TEXT;
  Result = grOk;
}

void GraphicsLibrary::InitGraph(int* driver, int* mode) {
  // The host is asked first, so its refusal wins over a wrong mode. Either failure leaves the
  // screen and settings untouched.
  if (const char* why = Pc.Driver().ScreenError()) {
    HostError = why;
    Result = grNotDetected;
    return;
  }
  if (*driver != VGA || *mode != VGAHI) {
    Result = grInvalidMode;
    return;
  }
  Open();
}

int GraphicsLibrary::GraphResult() { return std::exchange(Result, grOk); }

// Messages built in ErrorText stay valid only until the next call that builds one.
const char* GraphicsLibrary::GraphErrorMsg(int code) {
  switch (code) {
    case grOk: return "No error";
    case grNotDetected:
      ErrorText = "Graphics hardware not detected";
      if (!HostError.empty()) ErrorText += " (" + HostError + ")";
      return ErrorText.c_str();
    case grInvalidDriver: return "Invalid graphics driver";
    case grInvalidMode: return "Invalid graphics mode";
    default: ErrorText = "Graphics error " + std::to_string(code); return ErrorText.c_str();
  }
}

void GraphicsLibrary::CloseGraph() {
  REGS r;
  r.ax = 0x0003;
  Pc.Card.Int10(r);
}

// A valid mode clears the screen and resets the settings as InitGraph does, but without asking the
// host again.
void GraphicsLibrary::SetGraphMode(int mode) {
  if (mode != VGAHI) {
    Result = grInvalidMode;
    return;
  }
  Open();
}

void GraphicsLibrary::ClearDevice() {
  std::fill(Pc.Card.Vga.begin(), Pc.Card.Vga.end(), 0);
  ++Pc.Card.Changes;
}

void GraphicsLibrary::SetLineStyle(int style, unsigned pattern) {
  // Any style but USERBIT_LINE ignores the given pattern and draws solid.
  Pattern = style == USERBIT_LINE ? static_cast<uint16_t>(pattern) : 0xFFFF;
}

void GraphicsLibrary::Line(int x1, int y1, int x2, int y2) {
  // Wrapping comes before clipping: 65535 becomes -1, just off the left edge.
  Draw(Coordinate(x1), Coordinate(y1), Coordinate(x2), Coordinate(y2));
  ++Pc.Card.Changes;
}

void GraphicsLibrary::Rectangle(int left, int top, int right, int bottom) {
  int l = Coordinate(left), t = Coordinate(top), r = Coordinate(right), b = Coordinate(bottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  Draw(l, t, r, t);
  if (b > t) Draw(l, b, r, b);
  // The sides leave out the corner rows. With b - t equal to 1, a side would run backwards from b
  // to t and draw the corners again.
  if (b - t > 1) {
    Draw(l, t + 1, l, b - 1);
    if (r > l) Draw(r, t + 1, r, b - 1);
  }
  ++Pc.Card.Changes;
}

void GraphicsLibrary::Bar(int left, int top, int right, int bottom) {
  int l = Coordinate(left), t = Coordinate(top), r = Coordinate(right), b = Coordinate(bottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, Width - 1), b = std::min(b, Height - 1);
  // An area wholly off the screen fills nothing.
  if (l > r || t > b) return;
  uint8_t* vga = Pc.Card.Vga.data();
  // The fill's end is exclusive, hence the + 1. The write mode plays no part here.
  for (int y = t; y <= b; ++y) std::fill(vga + y * Width + l, vga + y * Width + r + 1, FillColor);
  ++Pc.Card.Changes;
}

void GraphicsLibrary::PutPixel(int x, int y, int color) {
  Plot(Coordinate(x), Coordinate(y), color, COPY_PUT);
  ++Pc.Card.Changes;
}

unsigned GraphicsLibrary::GetPixel(int x, int y) const {
  x = Coordinate(x), y = Coordinate(y);
  if (x < 0 || x >= Width || y < 0 || y >= Height) return 0;
  return Pc.Card.Vga[y * Width + x];
}

void GraphicsLibrary::SetTextJustify(int horizontal, int vertical) {
  JustifyX = horizontal;
  JustifyY = vertical;
}

void GraphicsLibrary::OutTextXY(int x, int y, const char* text) {
  const int w = textwidth(text), h = textheight(text);
  // For "AB", w is 16: at x = 100 the text starts at 100, 92 or 84 for left, centre or right.
  x = Coordinate(x) - (JustifyX == 1 ? w / 2 : JustifyX == 2 ? w : 0);
  y = Coordinate(y) - (JustifyY == 1 ? h / 2 : JustifyY == 0 ? h : 0);
  for (const char* p = text; *p; ++p, x += 8) {
    // Without the cast, codes above 127 would be negative indexes where char is signed.
    const uint8_t* glyph = Font8x8[static_cast<uint8_t>(*p)];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (glyph[row] & (0x80 >> col)) Plot(x + col, y + row, Color, COPY_PUT);
  }
  ++Pc.Card.Changes;
}

void GraphicsLibrary::PutImage(int x, int y, const void* image, unsigned size, int op) {
  if (size < 4 || (op != COPY_PUT && op != XOR_PUT)) return;
  const auto* data = static_cast<const uint8_t*>(image);
  const int width = (data[0] | data[1] << 8) + 1, height = (data[2] | data[3] << 8) + 1;
  // An odd width rounds up to a whole byte: 5 pixels take 3 bytes.
  const size_t rowBytes = (width + 1) / 2;
  x = Coordinate(x), y = Coordinate(y);
  for (int row = 0; row < height && y + row < Height; ++row) {
    const size_t start = 4 + row * rowBytes;
    if (start >= size) break;  // the data ends before the header's last row
    // Rows above the screen are skipped, but start still counts them, so later rows read their own
    // data.
    if (y + row < 0) continue;
    // A cut-off row shows what its bytes hold: with width 10 and 3 bytes left, 6 pixels are drawn.
    const int columns = static_cast<int>(std::min<size_t>(width, 2 * (size - start)));
    for (int col = 0; col < columns && x + col < Width; ++col) {
      const uint8_t byte = data[start + col / 2];
      Plot(x + col, y + row, col % 2 ? byte & 15 : byte >> 4, op);
    }
  }
  ++Pc.Card.Changes;
}
