// The desktop's share of the main loop: reading the windows of a description file, and one
// pass of the window manager over an event, with the heap checks on and off. A pass ends
// with a heap check, which walks every live block.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/windows.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "platform/videocard.h"

namespace {

// Seven windows of twelve items each, like the program's own.
std::string Description() {
  std::string s;
  for (int n = 1; n <= 7; ++n) {
    s += "[" + std::to_string(n) + "]\nX = " + std::to_string(20 * n) +
         "\nY = " + std::to_string(10 * n) + "\nDX = 300\nDY = 260\n; parameters\n";
    s += "TEXT = 0, 10, 8, 280, 14, \"Window " + std::to_string(n) + "\"\n";
    s += "LINE = 0, 10, 26, 290, 26\n";
    for (int i = 0; i < 5; ++i) {
      std::string y = std::to_string(36 + 40 * i);
      s += "TEXT = 0, 10, " + y + ", 120, 16, \"Parameter\"\n";
      s += "EDIT = " + std::to_string(10 * n + i) + ", 150, " + y + ", 100, 16, \"1.5\"\n";
    }
    s += "TEXT = " + std::to_string(10 * n + 9) + ", 200, 240, 60, 16, \"OK\"\n";
  }
  return s;
}

// The machine with wins.dat in a folder of its own, for the length of one benchmark.
class Desktop {
public:
  Desktop() : Before(std::filesystem::current_path()) {
    std::string dir = (std::filesystem::temp_directory_path() / "bokal-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    Folder = dir;
    std::filesystem::current_path(Folder);
    std::ofstream("wins.dat") << Description();
    InstallCard(VideoCard());
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
  }
  ~Desktop() {
    SetHeapChecks(true);
    closegraph();
    std::filesystem::current_path(Before);
    std::filesystem::remove_all(Folder);
  }

private:
  HeadlessHost Host;
  std::filesystem::path Before, Folder;
};

void BM_ReadWindows(benchmark::State& state) {
  Desktop desktop;
  SetHeapChecks(state.range(0) != 0);
  for (auto _ : state) {
    TWindows W;
    for (int n = 1; n <= 7; ++n) W.Read(n);
    benchmark::DoNotOptimize(W.Last);
  }
  state.SetItemsProcessed(state.iterations() * 7);
}
BENCHMARK(BM_ReadWindows)->ArgName("checks")->Arg(0)->Arg(1);

// Passes with all seven windows open: the mouse rests (kind 0), or it goes
// on and off a button, so that each pass switches its highlight.
void BM_EventPass(benchmark::State& state) {
  Desktop desktop;
  TWindows W;
  for (int n = 1; n <= 7; ++n) W.Read(n);
  W.Draw();
  SetHeapChecks(state.range(1) != 0);
  const bool moving = state.range(0) != 0;
  const PointXY ok = W.Last->A_First->R.P + PointXY(5, 5), outside(W.Last->R.P.X + 20, 0);
  int i = 0;
  for (auto _ : state) {
    TEvent e;
    e.What = moving ? evMouseMove : evNothing;
    e.Info.P = moving && i++ % 2 ? outside : ok;
    W.HandleEvent(e);
    benchmark::DoNotOptimize(e.What);
  }
  int blocks = 0;
  for (heapinfo hi; heapwalk(&hi) == HEAP_OK;) ++blocks;
  state.counters["heap_blocks"] = blocks;
}
BENCHMARK(BM_EventPass)->ArgNames({"moving", "checks"})->ArgsProduct({{0, 1}, {0, 1}});

}  // namespace
