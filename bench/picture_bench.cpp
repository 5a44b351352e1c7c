// The whole picture of each vessel (200 x 480 pixels) through the frame loop, with the heap
// checks of the ray stack on and off, on one thread or on all cores (wall time). The pixels go to
// the emulated screen and to a Targa file that is thrown away.

#include <benchmark/benchmark.h>

#include "app/application.h"
#include "app/frameoutput.h"
#include "app/renderoptions.h"
#include "app/scenes.h"
#include "output/targa.h"
#include "output/vesa.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "platform/videocard.h"
#include "trace/scene.h"
#include "trace/workers.h"

namespace {

Vessel Make(int vessel) {
  switch (vessel) {
    case 1: return Tumbler();
    case 2: return WineGlass();
    case 3: return CocktailGlass();
    case 4: return FacetedTumbler(10);
    default: return FacetedTumbler(127);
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
  SetHeapChecks(state.range(1) != 0);
  VesaScreen screen(V);
  ConsoleKeys keys;
  Workers pool(state.range(2) > 0 ? int(state.range(2)) : AvailableCores());
  for (auto _ : state) {
    Targa TGA("/dev/null", 200, 480, "ZUV");
    TargaPicture picture(TGA);
    SetAsideHeap aside;  // as the rendering run does
    benchmark::DoNotOptimize(S.Show(200, 0, 400, 480, {&screen, &picture, &keys}, pool));
  }
  SetHeapChecks(true);
  state.SetItemsProcessed(state.iterations() * 200 * 480);
  // The blocks live before the frame loop are set aside, so the checks after every push and
  // pop do not walk them; a rendering started from the desktop has about as many (107 in the
  // window) as this benchmark.
  int blocks = 0;
  for (heapinfo hi; heapwalk(&hi) == HEAP_OK;) ++blocks;
  state.counters["heap_blocks"] = blocks;
}

}  // namespace

// Vessels 1 to 4 (the tumbler, the wine glass, the cocktail glass, the faceted tumbler with
// 10 facets) and 5, the faceted tumbler with 127 facets, the most a user can ask for; heap
// checks 1 on, 0 off; threads 1, or 0 for as many as there are cores.
BENCHMARK(BM_Picture)
    ->ArgNames({"vessel", "checks", "threads"})
    ->ArgsProduct({{1, 2, 3, 4, 5}, {1, 0}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
