// The heap's own costs: one check of every live block, and a block allocated and freed the
// way the ray stack does it (with the check after each).
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/heap.h"
#include "trace/stack.h"

namespace {

// One heapcheck with `blocks` more live blocks than the benchmark itself holds.
void HeapCheck(benchmark::State& state) {
  std::vector<StackItem*> live;
  for (int i = 0; i < state.range(0); ++i) live.push_back(new StackItem);
  std::size_t blocks = 0;
  for (heapinfo hi; heapwalk(&hi) == HEAP_OK;) ++blocks;
  for (auto _ : state) benchmark::DoNotOptimize(heapcheck());
  for (StackItem* s : live) delete s;
  state.SetItemsProcessed(state.iterations() * blocks);
  state.counters["heap_blocks"] = double(blocks);
}
BENCHMARK(HeapCheck)->Arg(0)->Arg(100)->Arg(1000);

// A push and a pop of the ray stack: two allocations' worth of heap work and two checks.
void PushPop(benchmark::State& state) {
  SetHeapChecks(state.range(0) != 0);
  Stack S;
  StackItem SI;
  for (auto _ : state) {
    S << SI;
    S >> SI;
    benchmark::DoNotOptimize(SI);
  }
  SetHeapChecks(true);
  state.SetLabel(state.range(0) ? "heap checks on" : "heap checks off");
}
BENCHMARK(PushPop)->Arg(1)->Arg(0);

}  // namespace
