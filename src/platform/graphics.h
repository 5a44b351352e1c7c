#pragma once
// The 16-colour graphics library of the desktop: 640x480, one palette index per pixel,
// the default palette, the 8x8 code page 866 font. Colours are taken modulo 16.

enum { VGA = 9, VGAHI = 2 };            // driver and mode of initgraph
enum { COPY_PUT = 0, XOR_PUT = 1 };     // setwritemode
enum { SOLID_LINE = 0, USERBIT_LINE = 4, NORM_WIDTH = 1 };
enum { SOLID_FILL = 1 };
enum { LEFT_TEXT = 0, CENTER_TEXT = 1, TOP_TEXT = 2 };
enum { grOk = 0, grNotDetected = -2 };

// The linked-in EGA/VGA driver that registerbgidriver takes.
extern const int EGAVGA_driver;

int registerbgidriver(const int* driver);
void initgraph(int* driver, int* mode, const char* path);
int graphresult();
const char* grapherrormsg(int code);
void closegraph();
int getgraphmode();
void setgraphmode(int mode);
void getaspectratio(int* xasp, int* yasp);
int getmaxx();
int getmaxy();

void cleardevice();
void setcolor(int color);
int getcolor();
void setfillstyle(int pattern, int color);
void setwritemode(int mode);
void setlinestyle(int style, unsigned pattern, int thickness);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);

void settextstyle(int font, int direction, int size);
void settextjustify(int horizontal, int vertical);
void outtextxy(int x, int y, const char* text);
int textwidth(const char* text);
int textheight(const char* text);

// Draws an image at (x, y) in copy mode (op 0). The image starts with a 4-byte header,
// width - 1 and height - 1 as 16-bit little-endian values; `size` bytes are readable.
// The layout of the pixel data is in docs/image-format.md.
void putimage(int x, int y, const void* image, unsigned size, int op);
