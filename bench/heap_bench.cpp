// The heap's own costs: one check among the live blocks of a desktop, with the heap set aside
// (as in the frame loop) and not, the check of the blocks set aside after every row, and a
// block allocated and freed the way the ray stack does it (with the check after each).
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/heap.h"
#include "trace/stack.h"

namespace {

// `count` more live blocks of the sizes a desktop holds (windows, items, texts, pictures).
class Blocks {
public:
  explicit Blocks(long count) {
    const std::size_t sizes[] = {24, 40, 100, 256, 300, 5000, 65535};
    for (long i = 0; i < count; ++i) Live.push_back(new char[sizes[i % 7]]);
  }
  ~Blocks() {
    for (char* b : Live) delete[] b;
  }
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;

private:
  std::vector<char*> Live;
};

int LiveBlocks() {
  int n = 0;
  for (heapinfo hi; heapwalk(&hi) == HEAP_OK;) ++n;
  return n;
}

// One heapcheck with `blocks` more live blocks than the benchmark itself holds; aside 1:
// between HeapSetAside and HeapPutBack.
void HeapCheck(benchmark::State& state) {
  Blocks live(state.range(0));
  state.counters["heap_blocks"] = LiveBlocks();
  if (state.range(1)) HeapSetAside();
  for (auto _ : state) benchmark::DoNotOptimize(heapcheck());
  if (state.range(1)) HeapPutBack();
}
BENCHMARK(HeapCheck)->ArgNames({"blocks", "aside"})->ArgsProduct({{0, 117, 1000}, {0, 1}});

// The check of the blocks set aside, once after every row of a rendering.
void HeapCheckAside(benchmark::State& state) {
  Blocks live(state.range(0));
  state.counters["heap_blocks"] = LiveBlocks();
  SetAsideHeap aside;
  for (auto _ : state) benchmark::DoNotOptimize(heapcheckaside());
}
BENCHMARK(HeapCheckAside)->ArgName("blocks")->Arg(0)->Arg(117)->Arg(1000);

// A push and a pop of the ray stack among a desktop's 117 blocks: two allocations' worth of
// heap work and two checks.
void PushPop(benchmark::State& state) {
  Blocks live(117);
  SetHeapChecks(state.range(0) != 0);
  if (state.range(1)) HeapSetAside();
  {
    Stack S;
    StackItem SI;
    for (auto _ : state) {
      S << SI;
      S >> SI;
      benchmark::DoNotOptimize(SI);
    }
  }
  if (state.range(1)) HeapPutBack();
  SetHeapChecks(true);
}
BENCHMARK(PushPop)->ArgNames({"checks", "aside"})->ArgsProduct({{1, 0}, {0, 1}});

// The same on 1, 8 and 15 threads of the benchmark's own at once, each with a stack of its own,
// among a desktop's blocks set aside as in the frame loop. The processor time of all threads is
// measured: a push and a pop cost as much on many threads as on one when the threads take no
// lock in common and write nothing that another reads.
void PushPopThreads(benchmark::State& state) {
  constexpr int PushPops = 100000;
  Blocks live(117);
  SetAsideHeap aside;
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (long t = 0; t < state.range(0); ++t)
      threads.emplace_back([] {
        Stack S;
        StackItem SI;
        for (int i = 0; i < PushPops; ++i) {
          S << SI;
          S >> SI;
          benchmark::DoNotOptimize(SI);
        }
      });
    for (std::thread& t : threads) t.join();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * PushPops);
}
BENCHMARK(PushPopThreads)->ArgName("threads")->Arg(1)->Arg(8)->Arg(15)->MeasureProcessCPUTime();

}  // namespace
