// bokal-render: renders one picture without the desktop, through the same vessels and
// rendering run, on the headless machine. Prints the names of the files it wrote, unless
// told to be quiet; its errors and messages go to standard error.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

constexpr int Rows = 480, Columns = 200;  // of a picture at scale 1

// The machine's memory: as given, or else the default and what a picture larger than the
// desktop's needs beyond it (the frame loop keeps the samples of rows traced ahead).
std::size_t Memory(int scale) {
  std::size_t memory = MemoryFromEnvironment();
  if (!std::getenv("BOKAL_MEMORY"))
    memory += std::size_t(scale * scale - 1) * Rows * Columns * sizeof(Color);
  return memory;
}

bool EndsWithPng(const std::string& name) {
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".png") == 0;
}

// The headless machine, drawing a bar of the rows done on standard error when asked to: the
// frame loop tests the keyboard, and so pumps the host, once after every row.
class ProgressHost : public HeadlessHost {
public:
  ProgressHost(Machine& pc, bool bar, int rows) : HeadlessHost(pc), Bar(bar), Total(rows) {}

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

// A PNG copy of a Targa picture written by the rendering run: its header, the
// identification field, then blue, green, red for each pixel from the top row down.
bool PngCopy(FILE* targa, FILE* png) {
  std::vector<uint8_t> b;
  uint8_t chunk[65536];
  ssize_t got;
  for (off_t at = 0; (got = pread(fileno(targa), chunk, sizeof chunk, at)) > 0; at += got)
    b.insert(b.end(), chunk, chunk + got);
  if (got < 0 || b.size() < 18) return false;
  RgbImage image;
  image.Width = b[12] | b[13] << 8;
  image.Height = b[14] | b[15] << 8;
  const size_t start = 18 + b[0], size = size_t(image.Width) * image.Height * 3;
  if (b.size() < start + size) return false;
  image.Pixels.resize(size);
  for (size_t i = 0; i < size; i += 3) {
    image.Pixels[i] = b[start + i + 2];
    image.Pixels[i + 1] = b[start + i + 1];
    image.Pixels[i + 2] = b[start + i];
  }
  return WritePng(png, image);
}

}  // namespace

int main(int argc, char* argv[]) {
  ErrorOutput = stderr;  // standard output carries the names of the files alone
  RenderOptions options;
  std::string why;
  if (!ParseRenderOptions(argc - 1, argv + 1, options, why) ||
      !ThreadsFromEnvironment(options.Threads, why)) {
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

  Machine pc(VideoCard(), Memory(options.Scale));
  ProgressHost host(pc, !options.Quiet && isatty(STDERR_FILENO), Rows * options.Scale);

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
  App.Output = options.Output;
  if (options.Png || EndsWithPng(options.Output)) App.PngCopy = PngCopy;

  RenderVessel(App);

  // Standard output carries the names of the files alone, unless told to be quiet; names
  // that could not be told are a failure.
  if (!options.Quiet && options.Output.empty()) {
    char name[18];
    snprintf(name, sizeof name, "PICT/pict%.4u", unsigned(App.Rendered));
    printf("%s.tga\n%s.dat\n", name, name);
    if (options.Png) printf("%s.png\n", name);
  } else if (!options.Quiet) {
    const std::string& out = options.Output;
    const std::string stem = out.substr(0, out.size() - 4);
    printf("%s\n%s.dat\n", out.c_str(), stem.c_str());
    if (options.Png && !EndsWithPng(out)) printf("%s.png\n", stem.c_str());
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    perror("bokal-render: standard output");
    return 1;
  }
  return 0;
}
