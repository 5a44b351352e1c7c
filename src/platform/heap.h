#pragma once
// The program's heap. Every block that operator new hands out lies between guard words, and
// the live blocks can be walked and checked. A memory limit makes allocation fail on purpose
// (tests); a failed allocation runs the installed new handler, as the language requires.
//
// Threads: each thread keeps the blocks it makes in a table of its own; a block may be freed by
// any thread. A check walks the calling thread's own blocks and those left by threads that
// have ended (the program's own thread takes those over). During a rendering the blocks that
// lived at its start are set aside (SetAsideHeap): the checks leave them to heapcheckaside,
// which the frame loop calls once after every row.
//
// Under the sanitizer build (BOKAL_SANITIZE) the heap steps aside: operator new is the
// sanitizer's own, which finds damage at the faulty access itself; heapcheck then always
// reports a correct heap, heapwalk reports no block and the limit has no effect.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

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

// HEAP_EMPTY without live blocks, HEAP_OK when the guard words of every block it looks at are
// intact, HEAP_CORRUPT when one is damaged or a damaged block has been freed. It looks at the
// calling thread's blocks and, unless the heap is set aside, at those of threads that have
// ended.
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
// The memory that the heap has taken for its blocks, their guards and its tables, with the
// free room between them: it stays level while a program frees what it makes.
std::size_t HeapFootprint();

// For the programs without an error screen (the tools): from now on, memory used up ends the
// program with "NAME: out of memory" on standard error and status 1.
inline const char* OutOfMemoryName = "";
inline void EndWhenMemoryRunsOut(const char* name) {
  OutOfMemoryName = name;
  std::set_new_handler([] {
    std::fputs(OutOfMemoryName, stderr);
    std::fputs(": out of memory\n", stderr);
    std::_Exit(1);
  });
}

// Off: heapcheck answers HEAP_OK without walking, so that benchmarks can measure what the
// checks cost. On by default.
void SetHeapChecks(bool on);

// From HeapSetAside to HeapPutBack (a rendering) the blocks of the calling thread and those of
// threads that have ended are set aside, and so are those of threads that end meanwhile: every
// check looks only at its own thread's blocks, for the calling thread those it makes meanwhile
// (the ray stack's records, the ring of rows), so that the cost of a check does not grow with
// the blocks the program holds; heapcheckaside looks at the blocks set aside. They may still be
// written and freed by any thread. Calls nest; only the outermost pair acts. Call both on the
// same thread, one thread at a time.
void HeapSetAside();
void HeapPutBack();

// HEAP_CORRUPT when a block set aside (or left by a thread that has ended) is damaged, or a
// damaged block has been freed; else HEAP_OK.
int heapcheckaside();

// Sets the heap aside for its lifetime.
class SetAsideHeap {
public:
  SetAsideHeap() { HeapSetAside(); }
  ~SetAsideHeap() { HeapPutBack(); }
  SetAsideHeap(const SetAsideHeap&) = delete;
  SetAsideHeap& operator=(const SetAsideHeap&) = delete;
};
