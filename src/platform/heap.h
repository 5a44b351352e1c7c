#pragma once
// The program's heap. Every block that operator new hands out lies between guard words, and
// the live blocks can be walked and checked. A memory limit makes allocation fail on purpose
// (tests); a failed allocation runs the installed new handler, as the language requires.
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

// HEAP_EMPTY without live blocks, HEAP_OK when every block's guard words are intact,
// HEAP_CORRUPT when one is damaged or a damaged block has been freed.
int heapcheck();
// Reports the block after hi->ptr (the first one when it is null) in *hi and returns HEAP_OK;
// HEAP_END after the last block, HEAP_EMPTY when there is none, HEAP_CORRUPT on a damaged
// block. The heap must not change during a walk.
int heapwalk(heapinfo* hi);
// The memory left for new blocks: below the limit when one is set, else what the system has
// free.
unsigned long coreleft();

inline constexpr std::size_t HeapUnlimited = SIZE_MAX;
// Makes allocation fail when the bytes in live blocks would exceed `bytes`.
void SetHeapLimit(std::size_t bytes);
// The bytes asked for by the live blocks.
std::size_t HeapInUse();

// Off: heapcheck answers HEAP_OK without walking, so that benchmarks can measure what the
// checks cost. On by default.
void SetHeapChecks(bool on);
