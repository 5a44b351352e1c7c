// The whole picture of each vessel (200 x 480 pixels) through the frame loop, with the heap
// checks of the ray stack on and off. The pixels go to the emulated screen and to a Targa
// file that is thrown away.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/application.h"
#include "app/scenes.h"
#include "output/targa.h"
#include "output/vesa.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "platform/videocard.h"
#include "trace/scene.h"

namespace {

Vessel Make(int vessel) {
  switch (vessel) {
    case 1: return Tumbler();
    case 2: return WineGlass();
    case 3: return CocktailGlass();
    default: return FacetedTumbler(10);
  }
}

void BM_Picture(benchmark::State& state) {
  HeadlessHost host;  // no key ever comes, and nothing waits for one
  InstallCard(VideoCard());
  Application A{WithoutDesktop()};
  Vessel v = Make(int(state.range(0)));
  Scene S;
  for (Object* f : v.Facets) S << f;
  S << A.UserCamera(v.h, v.d) << &A.L;
  for (Object* o : v.Objects) S << o;
  VESA V;
  V.SetMode(0x112);
  // The desktop keeps some 900 small blocks of its own live while it renders (its windows,
  // items and texts), and every heap check walks them too.
  std::vector<std::unique_ptr<char[]>> desktop;
  for (int i = 0; i < state.range(2); ++i) desktop.emplace_back(new char[40]);
  SetHeapChecks(state.range(1) != 0);
  for (auto _ : state) {
    Targa TGA("/dev/null", 200, 480, "ZUV");
    benchmark::DoNotOptimize(S.Show(200, 0, 400, 480, &V, &TGA));
  }
  SetHeapChecks(true);
  state.SetItemsProcessed(state.iterations() * 200 * 480);
  // Every heap check walks all live blocks, so its cost grows with them.
  int blocks = 0;
  for (heapinfo hi; heapwalk(&hi) == HEAP_OK;) ++blocks;
  state.counters["heap_blocks"] = blocks;
}

}  // namespace

// Vessels 1 to 4 (the tumbler, the wine glass, the cocktail glass, the faceted tumbler with
// 10 facets); heap checks 1 on, 0 off; no blocks of the desktop, and for the tumbler with the
// checks on also as many as the desktop holds.
BENCHMARK(BM_Picture)
    ->ArgNames({"vessel", "checks", "desktop_blocks"})
    ->ArgsProduct({{1, 2, 3, 4}, {1, 0}, {0}})
    ->Args({1, 1, 900})
    ->Unit(benchmark::kMillisecond);
