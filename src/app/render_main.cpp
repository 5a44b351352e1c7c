// bokal-render: renders one picture without the desktop, through the same vessels and
// rendering run, on the headless machine. Prints the names of the files it wrote, unless
// told to be quiet; its errors and messages go to standard error.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/parameters.h"
#include "app/program.h"
#include "app/renderoptions.h"
#include "math/color.h"
#include "output/targa.h"
#include "output/vesa.h"
#include "platform/answer.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/headless/headless.h"
#include "platform/headless/png.h"
#include "trace/workers.h"

namespace {

constexpr int Rows = 480, Columns = 200;  // of a picture at scale 1

// The machine's memory: as given, or else the default and what a picture larger than the
// desktop's needs beyond it (its PNG copy holds the whole picture).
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

// A PNG copy of a Targa picture written by the rendering run.
bool PngCopy(FILE* targa, FILE* png) {
  RgbImage image;
  return ReadTarga(targa, image) && WritePng(png, image);
}

}  // namespace

int main(int argc, char* argv[]) {
  ErrorOutput = stderr;                 // standard output carries the names of the files alone
  std::set_new_handler(MemoryHandler);  // memory used up is error 4, as on the desktop
  RenderOptions options;
  std::string why;
  if (!ParseRenderOptions(argc - 1, argv + 1, options, why) ||
      !ResolveThreads(options.Threads, why)) {
    fprintf(stderr, "bokal-render: %s\n%s", Printable(why).c_str(), RenderUsage);
    return 2;
  }
  if (options.Help) return Answer("bokal-render", std::string(RenderUsage) + "\n" + RenderHelp);
  if (options.Version) return Answer("bokal-render", "bokal-render " BOKAL_VERSION "\n");

  Machine pc(VideoCard(), Memory(options.Scale));
  ProgressHost host(pc, !options.Quiet && isatty(STDERR_FILENO), Rows * options.Scale);
  // The frame loop's threads, on the machine whose memory their blocks count in.
  Workers pool(options.Threads);

  Application App{WithoutDesktop()};
  App.Pool = &pool;
  VESA V;
  App.VESAMode = options.Mode ? int16_t(options.Mode) : DirectColourMode(V);
  ApplyRenderOptions(options, App);
  App.Output = options.Output;
  if (options.Png || EndsWithPng(options.Output)) App.PngCopy = PngCopy;

  RenderVessel(App);

  // Standard output carries the names of the files alone; names that could not be told are
  // a failure.
  if (!options.Quiet)
    for (const std::string& name : RenderedFiles(App)) printf("%s\n", name.c_str());
  if (fflush(stdout) != 0 || ferror(stdout)) {
    perror("bokal-render: standard output");
    return 1;
  }
  return 0;
}
