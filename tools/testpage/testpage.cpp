// bokal-testpage [--window] [--png FILE], bokal-testpage --help | --version
//
// Draws the test page of the desktop's graphics: the palette, every drawing style, the 3-D
// frames raised and sunken, XOR and dotted lines, the font's 256 characters and a picture
// through putimage. It writes the page as a PNG file (testpage.png unless --png names
// another); with --window it shows the page in a window until a key is pressed or the window
// is closed, and writes the PNG only when --png asks for it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mouse.h"
#include "desktop/rect.h"
#include "platform/answer.h"
#include "platform/codepage.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/headless/png.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/screenimage.h"
#include "platform/sdl/sdlhost.h"

namespace {

void Text(int x, int y, const char* utf8) { outtextxy(x, y, Utf8ToCp866(utf8).c_str()); }

// A picture in the putimage layout: rows of two pixels per byte, the left one high.
std::vector<uint8_t> SampleImage(int w, int h) {
  std::vector<uint8_t> image = {uint8_t(w - 1), uint8_t((w - 1) >> 8), uint8_t(h - 1),
                                uint8_t((h - 1) >> 8)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += 2) {
      auto colour = [&](int px) {
        const int dx = px - w / 2, dy = y - h / 2;
        return dx * dx + dy * dy < (h / 2) * (h / 2) ? (px / 4 + y / 4) % 16 : (px + y) % 2 ? 8 : 7;
      };
      image.push_back(uint8_t(colour(x) << 4 | (x + 1 < w ? colour(x + 1) : 0)));
    }
  return image;
}

void DrawPage() {
  cleardevice();
  setfillstyle(SOLID_FILL, 7);
  bar(0, 0, 639, 479);
  setcolor(0);
  TRect(0, 0, 639, 20).Bar(1);
  setcolor(15);
  TRect(0, 0, 639, 20)
      .OutText(Utf8ToCp866("bokal - тестовая страница графики 640x480, 16 цветов").c_str());

  // The palette, colours 0-15 and 56/58/63 acting as 8/10/15.
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  for (int c = 0; c < 16; ++c) {
    TRect r(12 + c * 38, 30, 33, 20);
    r.Bar(c);
    setcolor(c == 15 || c == 7 || c >= 10 ? 0 : 15);
    r.OutText(std::to_string(c).c_str());
  }
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(0);
  Text(12, 58, "56, 58, 63:");
  for (int i = 0; i < 3; ++i)
    TRect(110 + i * 30, 56, 24, 11).Bar(56 + (i == 1 ? 2 : i == 2 ? 7 : 0));

  // Lines in every direction, outlines, bars, points.
  setcolor(0);
  Text(12, 78, "Линии, рамки, заливки, точки");
  for (int i = 0; i < 12; ++i) {
    setcolor(i + 1);
    line(70, 125, 70 + (i < 6 ? 60 : 60 - (i - 6) * 20), 125 + (i < 6 ? -36 + i * 12 : 36));
  }
  TRect(160, 92, 70, 50).Rectangle(4);
  TRect(170, 102, 50, 30).Bar(14);
  TRect(245, 92, 70, 50).Bar(9);
  TRect(245, 92, 70, 50).Rectangle(15);
  for (int i = 0; i < 30; ++i) PointXY(330 + (i * 7) % 60, 95 + (i * 11) % 45).Draw(i % 16);

  // Dotted lines and XOR.
  setcolor(0);
  Text(400, 78, "Пунктир 3333h и XOR");
  setlinestyle(USERBIT_LINE, 0x3333, NORM_WIDTH);
  setcolor(0);
  line(400, 95, 630, 95);
  line(400, 95, 630, 145);
  TRect(400, 100, 100, 40).Rectangle(2);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  TRect(520, 100, 110, 45).Bar(12);
  setwritemode(XOR_PUT);
  setcolor(15);
  for (int i = 0; i < 5; ++i) line(515 + i * 25, 98, 535 + i * 22, 150);
  setlinestyle(USERBIT_LINE, 0x3333, NORM_WIDTH);
  TRect(510, 110, 80, 25).Rectangle(2);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setwritemode(COPY_PUT);

  // The 3-D frames.
  setcolor(0);
  Text(12, 172, "Border(0)      Border(1)      Button(0)      Button(1)");
  const char* names[4] = {"Рамка", "Рамка", "Кнопка", "Кнопка"};
  for (int i = 0; i < 4; ++i) {
    TRect r(16 + i * 120, 188, 90, 20);
    r.Bar(7);
    if (i < 2)
      r.Border(i);
    else
      r.Button(i - 2);
    setcolor(0);
    (i == 3 ? TRect(r.P.X - 1, r.P.Y - 1, r.dX, r.dY) : r).OutText(Utf8ToCp866(names[i]).c_str());
  }

  // The font: all 256 characters of code page 866.
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(0);
  Text(12, 226, "Шрифт 8x8, кодовая страница 866");
  TRect(12, 240, 16 * 12 + 4, 16 * 12 + 4).Bar(15);
  TRect(12, 240, 16 * 12 + 4, 16 * 12 + 4).Border(1);
  setcolor(0);
  for (int c = 0; c < 256; ++c) {
    const char s[2] = {static_cast<char>(c), 0};
    if (c) outtextxy(16 + (c % 16) * 12, 244 + (c / 16) * 12, s);
  }

  // A picture through putimage, one clipped at the right edge of the screen.
  setcolor(0);
  Text(300, 226, "putimage");
  const std::vector<uint8_t> image = SampleImage(96, 64);
  putimage(300, 244, image.data(), static_cast<unsigned>(image.size()), COPY_PUT);
  putimage(590, 244, image.data(), static_cast<unsigned>(image.size()), COPY_PUT);
  Text(300, 318, "Привет, мир! Съешь же ещё этих");
  Text(300, 330, "мягких французских булок, да выпей чаю.");
  Text(300, 342, "ЁЛКА ЖЁЛТАЯ ЩУКА ЭХО ЮЛА ЯМА Ъ Ы Ь");
  Text(300, 354, "The quick brown fox jumps over");
  Text(300, 366, "0123456789 +-*/ ()[]{}<> №%$#@&");
}

int Closed() { std::exit(0); }

constexpr const char* Usage =
    "usage: bokal-testpage [--window] [--png FILE]\n"
    "       bokal-testpage --help | --version\n";
constexpr const char* Help =
    "\n"
    "Draws the test page of the desktop's graphics: the palette, the drawing styles, the 3-D\n"
    "frames, XOR and dotted lines, the font's 256 characters and a picture. Writes it as a\n"
    "PNG file, testpage.png unless --png names another; --window shows it in a window until a\n"
    "key is pressed, and writes the PNG file only when --png names one.\n";

}  // namespace

int main(int argc, char** argv) {
  EndWhenMemoryRunsOut("bokal-testpage");
  if (argc == 2 && !std::strcmp(argv[1], "--help"))
    return Answer("bokal-testpage", std::string(Usage) + Help);
  if (argc == 2 && !std::strcmp(argv[1], "--version"))
    return Answer("bokal-testpage", "bokal-testpage " BOKAL_VERSION "\n");
  bool window = false;
  std::string png;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--window")) {
      window = true;
    } else if (!std::strcmp(argv[i], "--png") && i + 1 < argc) {
      png = argv[++i];
    } else {
      std::fputs(Usage, stderr);
      return 2;
    }
  }
  if (!window && png.empty()) png = "testpage.png";
  Machine pc;
  std::unique_ptr<Host> host;
  if (window)
    host = std::make_unique<SdlHost>(pc);
  else
    host = std::make_unique<HeadlessHost>(pc);
  int driver = VGA, mode = VGAHI;
  registerbgidriver(&EGAVGA_driver);
  initgraph(&driver, &mode, "");
  if (int code = graphresult(); code != grOk) {
    std::fprintf(stderr, "bokal-testpage: %s\n", grapherrormsg(code));
    return 1;
  }
  DrawPage();
  if (!png.empty()) {
    std::string why;
    if (!WritePng(png, ScreenImage(pc.Card), why)) {
      std::fprintf(stderr, "bokal-testpage: %s\n", why.c_str());
      return 1;
    }
    std::printf("%s\n", png.c_str());
  }
  if (window) {
    ctrlbrk(Closed);
    IsMouse();
    ShowMouse();
    // Poll keyboard and mouse as the desktop does, until a key comes.
    int x, y, buttons;
    while (!kbhit()) GetMouseCoo(x, y, buttons);
    getch();
  }
  closegraph();
  return 0;
}
