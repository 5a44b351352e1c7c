// Reading a window of many items from wins.dat, as the start-up reads window 1: the time
// must grow in step with the number of items.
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

// Window 1 of `items` items: texts, buttons and lines by turns.
std::string ManyItems(int items) {
  std::string s = "[1]\nX = 10\nY = 10\nDX = 600\nDY = 400\n";
  for (int i = 0; i < items; ++i) {
    switch (i % 3) {
      case 0: s += "TEXT = 0, 10, 20, 100, 14, \"Label\"\n"; break;
      case 1: s += "TEXT = " + std::to_string(100 + i % 50) + ", 120, 20, 60, 16, \"OK\"\n"; break;
      default: s += "LINE = 0, 10, 40, 200, 40\n";
    }
  }
  return s;
}

void WindowOfManyItems(benchmark::State& state) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::string dir = (std::filesystem::temp_directory_path() / "bokal-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) std::abort();
  std::filesystem::current_path(dir);
  std::ofstream("wins.dat") << ManyItems(static_cast<int>(state.range(0)));
  HeadlessHost host;
  InstallCard(VideoCard());
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  SetHeapChecks(state.range(1) != 0);
  for (auto _ : state) {
    TWindows W;
    W.Read(1);
    benchmark::DoNotOptimize(W.Last);
  }
  SetHeapChecks(true);
  closegraph();
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}
// Items, and whether the heap is checked as the program does, after each item.
BENCHMARK(WindowOfManyItems)
    ->ArgsProduct({{5000, 10000, 20000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
