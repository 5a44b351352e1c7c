// bokal-render: renders one picture without the desktop, through the same vessels and
// rendering run, on the headless machine. Prints the names of the files it wrote, unless
// told to be quiet.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/parameters.h"
#include "app/renderoptions.h"
#include "output/vesa.h"
#include "platform/error.h"
#include "platform/headless/headless.h"
#include "platform/headless/png.h"

namespace {

constexpr int Rows = 480;  // rows of a picture at scale 1

// The headless machine, drawing a bar of the rows done on standard error when asked to: the
// frame loop tests the keyboard, and so pumps the host, once after every row.
class ProgressHost : public HeadlessHost {
public:
  ProgressHost(bool bar, int rows) : Bar(bar), Total(rows) {}

  void Pump(bool idle) override {
    if (Bar && Done < Total) DrawBar();
    HeadlessHost::Pump(idle);
  }

private:
  void DrawBar() {
    ++Done;
    const int width = 50, filled = Done * width / Total;
    fprintf(stderr, "\r[%s%s] %d/%d", std::string(filled, '#').c_str(),
            std::string(width - filled, ' ').c_str(), Done, Total);
    if (Done == Total) fputs("\r\033[K", stderr);
  }

  bool Bar;
  int Total;  // rows of the picture
  int Done = 0;
};

// A PNG copy of a Targa file written by the rendering run: its header, the identification
// field, then blue, green, red for each pixel from the top row down.
void WritePngCopy(const std::string& tga, const std::string& png) {
  std::ifstream in(tga, std::ios::binary);
  const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  RgbImage image;
  if (b.size() >= 18) {
    image.Width = b[12] | b[13] << 8;
    image.Height = b[14] | b[15] << 8;
  }
  const size_t start = 18 + (b.empty() ? 0 : b[0]), size = size_t(image.Width) * image.Height * 3;
  std::string why;
  if (b.size() < start + size) error(18, png.c_str());
  image.Pixels.resize(size);
  for (size_t i = 0; i < size; i += 3) {
    image.Pixels[i] = b[start + i + 2];
    image.Pixels[i + 1] = b[start + i + 1];
    image.Pixels[i + 2] = b[start + i];
  }
  if (!WritePng(png, image, why)) error(18, png.c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
  RenderOptions options;
  std::string why;
  if (!ParseRenderOptions(argc - 1, argv + 1, options, why)) {
    fprintf(stderr, "bokal-render: %s\n%s", why.c_str(), RenderUsage);
    return 2;
  }
  if (options.Help) {
    printf("%s\n%s", RenderUsage, RenderHelp);
    return 0;
  }
  if (options.Version) {
    printf("bokal-render %s\n", BOKAL_VERSION);
    return 0;
  }

  ProgressHost host(!options.Quiet && isatty(STDERR_FILENO), Rows * options.Scale);

  Application App{WithoutDesktop()};
  if (options.Mode) {
    App.VESAMode = int16_t(options.Mode);
  } else {
    // The first of the true-colour and hi-colour modes that the card offers.
    VESA V;
    for (int mode : {0x112, 0x111, 0x110})
      if (V.IsMode(mode)) {
        App.VESAMode = int16_t(mode);
        break;
      }
  }
  ApplyRenderOptions(options, App);

  char name[18];
  snprintf(name, sizeof name, "PICT/pict%.4u", unsigned(App.PictN));
  RenderVessel(App);

  const std::string base = name;
  if (!options.Quiet) printf("%s.tga\n%s.dat\n", name, name);
  if (options.Png) {
    WritePngCopy(base + ".tga", base + ".png");
    if (!options.Quiet) printf("%s.png\n", name);
  }
  return 0;
}
