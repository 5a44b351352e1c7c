#pragma once
// The program's heap. Every block that operator new hands out lies between guard words, and
// the live blocks can be walked and checked. A memory limit makes allocation fail on purpose
// (tests); a failed allocation runs the installed new handler, as the language requires.
//
// Threads: each thread keeps the blocks it makes in a table of its own; the blocks of the
// first thread (the one that starts the program) and those left by threads that have ended
// are shared. While the heap is frozen (below), what the first thread makes is its own too,
// until the thaw. A check finds damage to any block of the thread that checks and to any
// shared block. A block may be freed by any thread.
//
// Under the sanitizer build (BOKAL_SANITIZE) the heap steps aside: operator new is the
// sanitizer's own, which finds damage at the faulty access itself; heapcheck then always
// reports a correct heap, heapwalk reports no block and the limit has no effect.
#include <cstddef>
#include <cstdint>

// Results of heapcheck and heapwalk.
enum { HEAP_CORRUPT = -1, HEAP_EMPTY = 1, HEAP_OK = 2, HEAP_END = 5 };

// One block reported by heapwalk. All blocks of this heap are in use: a freed block leaves the
// walk at once (it goes back to the system, or a small one waits for the next block of its
// size).
struct heapinfo {
  void* ptr = nullptr;   // the block's memory; null starts a walk
  std::size_t size = 0;  // bytes asked for
  int in_use = 0;
};

#ifdef BOKAL_SANITIZE
inline constexpr bool HeapGuarded = false;
#else
inline constexpr bool HeapGuarded = true;
#endif

// HEAP_EMPTY without live blocks, HEAP_OK when the guard words of every block it looks at
// (the calling thread's and the shared ones) are intact, HEAP_CORRUPT when one is damaged or
// a damaged block has been freed.
int heapcheck();
// Reports the block after hi->ptr (the first one when it is null) in *hi and returns HEAP_OK;
// HEAP_END after the last block, HEAP_EMPTY when there is none, HEAP_CORRUPT on a damaged
// block. The walk goes over the blocks of every thread; the heap must not change during it.
int heapwalk(heapinfo* hi);
// The memory left for new blocks: below the limit when one is set, else what the system has
// free.
unsigned long coreleft();

inline constexpr std::size_t HeapUnlimited = SIZE_MAX;
// Makes allocation fail when the bytes in live blocks would exceed `bytes`. Each thread holds
// a share of the limit, taken a few kilobytes at a time, so a thread may be refused while
// another holds unused room (at most a few kilobytes). Set it while no other thread allocates.
void SetHeapLimit(std::size_t bytes);
// The bytes asked for by the live blocks.
std::size_t HeapInUse();

// Off: heapcheck answers HEAP_OK without walking, so that benchmarks can measure what the
// checks cost. On by default.
void SetHeapChecks(bool on);

// From HeapFreeze to HeapThaw (the frame loop) the shared blocks live at the freeze lie on
// read-only pages. The first write to such a page makes it writable again and marks it, and a
// check then looks only at the blocks made since the freeze and at those on marked pages:
// its cost no longer grows with the blocks the program holds, and damage is found at the same
// check as without the freeze. No system call may write into a block that was live at the
// freeze while it lasts (the kernel does not trap its own writes). Calls nest; only the
// outermost pair acts. Call both on the thread that started the program.
void HeapFreeze();
void HeapThaw();

// Freezes the heap for its lifetime.
class FrozenHeap {
public:
  FrozenHeap() { HeapFreeze(); }
  ~FrozenHeap() { HeapThaw(); }
  FrozenHeap(const FrozenHeap&) = delete;
  FrozenHeap& operator=(const FrozenHeap&) = delete;
};
