#pragma once
// The 16-colour graphics library of the desktop: 640x480, one palette index per pixel,
// the default palette, the 8x8 code page 866 font. Colours are taken modulo 16, screen
// coordinates as 16-bit values, and everything is clipped at the screen's edges. The calls
// draw on the machine in charge (machine.h).
#include <cstdint>
#include <string>

class Machine;

enum { VGA = 9, VGAHI = 2 };         // driver and mode of initgraph
enum { COPY_PUT = 0, XOR_PUT = 1 };  // setwritemode (lines and rectangles), putimage
enum { SOLID_LINE = 0, USERBIT_LINE = 4, NORM_WIDTH = 1 };
enum { SOLID_FILL = 1 };
enum { LEFT_TEXT = 0, CENTER_TEXT = 1, TOP_TEXT = 2 };
enum { grOk = 0, grNotDetected = -2, grInvalidDriver = -4, grInvalidMode = -10 };

// The linked-in EGA/VGA driver that registerbgidriver takes.
extern const int EGAVGA_driver;

// VGA for the linked-in driver, grInvalidDriver for anything else.
int registerbgidriver(const int* driver);
// Opens 640x480x16 (driver VGA, mode VGAHI): the card goes to mode 12h, the screen is
// cleared and every setting takes its default. Fails with grNotDetected when the host
// cannot show a screen, grInvalidMode for another driver or mode.
void initgraph(int* driver, int* mode, const char* path);
// The result of the last initgraph or setgraphmode; reading it resets it to grOk.
int graphresult();
const char* grapherrormsg(int code);
// Back to text mode 3.
void closegraph();
int getgraphmode();
void setgraphmode(int mode);
void getaspectratio(int* xasp, int* yasp);
int getmaxx();
int getmaxy();

void cleardevice();
void setcolor(int color);
int getcolor();
// Every fill is solid.
void setfillstyle(int pattern, int color);
void setwritemode(int mode);
// SOLID_LINE or USERBIT_LINE with its 16-bit pattern (bit 15 first); one pixel wide.
void setlinestyle(int style, unsigned pattern, int thickness);
void line(int x1, int y1, int x2, int y2);
// The outline, each pixel drawn once (so XOR mode toggles the corners like the rest).
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);

// Only the 8x8 bitmap font exists, drawn horizontally at 8x8 pixels per character.
void settextstyle(int font, int direction, int size);
// Horizontal 0 left, 1 centre, 2 right of x; vertical 0 bottom, 1 centre, 2 top at y.
void settextjustify(int horizontal, int vertical);
void outtextxy(int x, int y, const char* text);
int textwidth(const char* text);
int textheight(const char* text);

// Draws an image at (x, y), op COPY_PUT or XOR_PUT (others draw nothing). The image starts
// with a 4-byte header, width - 1 and height - 1 as 16-bit little-endian values, followed by
// the rows from top to bottom, each of (width + 1) / 2 bytes holding two pixels per byte,
// the left one in the high four bits (docs/image-format.md). Only the first `size` bytes are
// read: pixels that the data does not reach are not drawn.
void putimage(int x, int y, const void* image, unsigned size, int op);

// The library's side in the machine: its settings and the drawing itself, on the machine's
// card. The calls above forward to these.
class GraphicsLibrary {
public:
  explicit GraphicsLibrary(Machine& pc) : Pc(pc) {}

  void InitGraph(int* driver, int* mode);
  int GraphResult();
  const char* GraphErrorMsg(int code);
  void CloseGraph();
  void SetGraphMode(int mode);
  void ClearDevice();
  void SetColor(int color) { Color = color & 15; }
  int GetColor() const { return Color; }
  void SetFillStyle(int color) { FillColor = color & 15; }
  void SetWriteMode(int mode) { WriteMode = mode == XOR_PUT ? XOR_PUT : COPY_PUT; }
  void SetLineStyle(int style, unsigned pattern);
  void Line(int x1, int y1, int x2, int y2);
  void Rectangle(int left, int top, int right, int bottom);
  void Bar(int left, int top, int right, int bottom);
  void PutPixel(int x, int y, int color);
  unsigned GetPixel(int x, int y) const;
  void SetTextJustify(int horizontal, int vertical);
  void OutTextXY(int x, int y, const char* text);
  void PutImage(int x, int y, const void* image, unsigned size, int op);

private:
  void Plot(int x, int y, int color, int mode);
  void Draw(int x1, int y1, int x2, int y2);
  void Open();

  Machine& Pc;
  int Color = 15;
  int FillColor = 15;
  int WriteMode = COPY_PUT;
  uint16_t Pattern = 0xFFFF;
  int JustifyX = LEFT_TEXT, JustifyY = TOP_TEXT;
  int Result = grOk;
  std::string HostError;  // why the host could not open a screen
  std::string ErrorText;  // the last message of GraphErrorMsg that had to be made up
};
