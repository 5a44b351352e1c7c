// The guarded heap: each block is [front guard | data | back guard], taken from malloc, and a
// table of all live blocks lets heapcheck go through them.
#include "platform/heap.h"

#include <sys/single_threaded.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <atomic>
#include <new>
#include <thread>

namespace {

bool checks = true;

unsigned long SystemFree() {
  return static_cast<unsigned long>(sysconf(_SC_AVPHYS_PAGES)) *
         static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
}

#ifndef BOKAL_SANITIZE

constexpr uint64_t FrontWord = 0xF0E1D2C3B4A59687u;
constexpr uint64_t BackWord = 0x8796A5B4C3D2E1F0u;
// Written over the front guard when a block is freed, so that freeing it again is seen.
constexpr uint64_t FreedWord = 0xDEADBEEFDEADBEEFu;

// Two guard words on either side of the data, each pair read and compared as one 16-byte
// value. The first front word also holds the block's place in the table (FrontWord + index),
// so that freeing finds the block's entry and a check sees a wrong place as damage.
using Guard = uint64_t __attribute__((vector_size(16)));
constexpr std::size_t GuardSize = sizeof(Guard);
constexpr Guard FrontGuard = {FrontWord, FrontWord};
constexpr Guard BackGuard = {BackWord, BackWord};
constexpr Guard NextPlace = {1, 0};

// Where the guards of a live block lie. A check reads these two addresses of each block,
// side by side in one table, so it needs no load that depends on another load of the block.
struct GuardPlaces {
  unsigned char* Front;  // right before the data
  unsigned char* Back;   // right after the data
};
// What else the heap keeps of a live block, in a table of its own beside the first.
struct BlockInfo {
  std::size_t Size;  // bytes asked for
  void* Raw;         // what malloc returned
};

// The heap's lock. The program allocates on one thread, and SDL's audio callback allocates
// nothing; but a library that SDL loads (a graphics or sound driver written in C++) may call
// operator new on a thread of its own. Nearly always nobody else holds the lock, and taking it
// is then one atomic exchange, where a mutex costs two calls into the thread library.
class SpinLock {
public:
  void lock() {
    while (held.test_and_set(std::memory_order_acquire))
      while (held.test(std::memory_order_relaxed)) std::this_thread::yield();
  }
  void unlock() { held.clear(std::memory_order_release); }

private:
  std::atomic_flag held;
};

SpinLock lock;

// Holds the lock for one operation of the heap. While the process has only ever had one
// thread (the C library keeps that flag), nobody else can be in the heap, and the atomic
// exchange, which also waits for every store under way, is left out: a batch rendering never
// starts a thread. The flag stays false once a thread has been started, and no thread is
// started from within an operation of the heap.
class Hold {
public:
  Hold() : locked(!__libc_single_threaded) {
    if (locked) lock.lock();
  }
  ~Hold() {
    if (locked) lock.unlock();
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

private:
  const bool locked;
};

// The live blocks, in tables of their own (grown with realloc, outside this heap) rather than
// a list through the blocks.
GuardPlaces* guards = nullptr;
BlockInfo* info = nullptr;
std::size_t count = 0, capacity = 0;
std::size_t inUse = 0;
std::size_t limit = HeapUnlimited;
bool damaged = false;  // a damaged block was freed, or freeing met a block that is not live

Guard Load(const unsigned char* at) {
  Guard g;
  std::memcpy(&g, at, sizeof g);
  return g;
}
void Store(unsigned char* at, Guard g) { std::memcpy(at, &g, sizeof g); }
uint64_t Word(const unsigned char* at) {
  uint64_t w;
  std::memcpy(&w, at, sizeof w);
  return w;
}
void SetWord(unsigned char* at, uint64_t w) { std::memcpy(at, &w, sizeof w); }

// The front guard of the block in place i.
Guard FrontAt(std::size_t i) { return FrontGuard + Guard{i, 0}; }

// Nonzero where a guard word of the block in place i differs from what it was given.
Guard Damage(std::size_t i, Guard front) {
  return (Load(guards[i].Front) ^ front) | (Load(guards[i].Back) ^ BackGuard);
}
bool Damaged(std::size_t i) {
  const Guard d = Damage(i, FrontAt(i));
  return (d[0] | d[1]) != 0;
}

// Freed small blocks wait here for the next block of their size class instead of going back
// to malloc: the ray stack frees a record and allocates the next one several times for every
// pixel. A waiting block is in no table, so it is neither walked nor checked, and its front
// guard keeps the mark of a freed block. Every small block is made with the room of its whole
// class, so that any size of the class fits it.
constexpr std::size_t ClassStep = 16, MaxCached = 256, CachedPerClass = 8;
constexpr std::size_t Classes = MaxCached / ClassStep + 1;
void* cache[Classes][CachedPerClass];
std::size_t cached[Classes];

bool Small(std::size_t size, std::size_t align) {
  return size <= MaxCached && align <= alignof(std::max_align_t);
}
std::size_t ClassOf(std::size_t size) { return (size + ClassStep - 1) / ClassStep; }

// The place of the block whose data starts at p, or count when p is not a live block (freed
// before, or its front guard overwritten).
std::size_t IndexOf(const void* p) {
  const unsigned char* front = static_cast<const unsigned char*>(p) - GuardSize;
  const std::size_t i = Word(front) - FrontWord;
  return i < count && guards[i].Front == front ? i : count;
}

// A new block, or null when the limit or the system refuses it.
void* TryAllocate(std::size_t size, std::size_t align) {
  Hold hold;
  const std::size_t lead = (GuardSize + align - 1) / align * align;
  if (inUse > limit || size > limit - inUse || size > SIZE_MAX - lead - GuardSize) return nullptr;
  if (count == capacity) {
    const std::size_t more = capacity ? 2 * capacity : 256;
    void* grownGuards = std::realloc(guards, more * sizeof(GuardPlaces));
    if (grownGuards == nullptr) return nullptr;
    guards = static_cast<GuardPlaces*>(grownGuards);
    void* grownInfo = std::realloc(info, more * sizeof(BlockInfo));
    if (grownInfo == nullptr) return nullptr;
    info = static_cast<BlockInfo*>(grownInfo);
    capacity = more;
  }
  void* raw = nullptr;
  if (Small(size, align)) {
    const std::size_t c = ClassOf(size);
    raw = cached[c] ? cache[c][--cached[c]] : std::malloc(lead + c * ClassStep + GuardSize);
  } else if (align <= alignof(std::max_align_t))
    raw = std::malloc(lead + size + GuardSize);
  else if (posix_memalign(&raw, align, lead + size + GuardSize) != 0)
    raw = nullptr;
  if (raw == nullptr) return nullptr;
  unsigned char* data = static_cast<unsigned char*>(raw) + lead;
  guards[count] = GuardPlaces{data - GuardSize, data + size};
  info[count] = BlockInfo{size, raw};
  Store(guards[count].Front, FrontAt(count));
  Store(guards[count].Back, BackGuard);
  ++count;
  inUse += size;
  return data;
}

// The allocation loop: while the block cannot be had, the new handler may free memory or end
// the program; without a handler the allocation fails.
void* Allocate(std::size_t size, std::size_t align) {
  for (;;) {
    if (void* p = TryAllocate(size, align)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* AllocateNoThrow(std::size_t size, std::size_t align) noexcept {
  try {
    return Allocate(size, align);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void Free(void* p) noexcept {
  if (p == nullptr) return;
  Hold hold;
  const std::size_t i = IndexOf(p);
  // A block that is not in the table (freed before, or its front guard overwritten) is left
  // alone; the next check reports it.
  if (i == count) {
    damaged = true;
    return;
  }
  if (Damaged(i)) damaged = true;
  const GuardPlaces g = guards[i];
  const BlockInfo b = info[i];
  inUse -= b.Size;
  SetWord(g.Front, FreedWord);
  // The last block takes the freed place; its first guard word learns the new place, unless
  // it is damaged, which must stay visible.
  if (--count != i) {
    guards[i] = guards[count];
    info[i] = info[count];
    if (Word(guards[i].Front) != FrontWord + count)
      damaged = true;
    else
      SetWord(guards[i].Front, FrontWord + i);
  }
  // A small block of the ordinary alignment begins with its front guard.
  const std::size_t c = ClassOf(b.Size);
  if (b.Size <= MaxCached && b.Raw == g.Front && cached[c] < CachedPerClass)
    cache[c][cached[c]++] = b.Raw;
  else
    std::free(b.Raw);
}

#endif

}  // namespace

#ifndef BOKAL_SANITIZE

int heapcheck() {
  if (!checks) return HEAP_OK;
  Hold hold;
  // Every block is read, whatever an earlier one showed: no branch in the loop but its end,
  // and four blocks a pass, so that the loads of several blocks are under way at once.
  Guard bad = {damaged, 0};
  Guard front = FrontAt(0);
#pragma GCC unroll 4
  for (std::size_t i = 0; i < count; ++i, front += NextPlace) bad |= Damage(i, front);
  if (bad[0] | bad[1]) return HEAP_CORRUPT;
  return count == 0 ? HEAP_EMPTY : HEAP_OK;
}

int heapwalk(heapinfo* hi) {
  Hold hold;
  if (count == 0) return HEAP_EMPTY;
  std::size_t i = 0;
  if (hi->ptr != nullptr) {
    i = IndexOf(hi->ptr);
    if (i == count) return HEAP_CORRUPT;
    ++i;
  }
  if (i >= count) return HEAP_END;
  if (Damaged(i)) return HEAP_CORRUPT;
  hi->ptr = guards[i].Front + GuardSize;
  hi->size = info[i].Size;
  hi->in_use = 1;
  return HEAP_OK;
}

void SetHeapLimit(std::size_t bytes) {
  Hold hold;
  limit = bytes;
}

std::size_t HeapInUse() {
  Hold hold;
  return inUse;
}

unsigned long coreleft() {
  {
    Hold hold;
    if (limit != HeapUnlimited) return limit > inUse ? limit - inUse : 0;
  }
  return SystemFree();
}

void* operator new(std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t align) {
  return Allocate(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return Allocate(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size, static_cast<std::size_t>(align));
}

void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }

#else

int heapcheck() { return HEAP_OK; }
int heapwalk(heapinfo*) { return HEAP_EMPTY; }
void SetHeapLimit(std::size_t) {}
std::size_t HeapInUse() { return 0; }
unsigned long coreleft() { return SystemFree(); }

#endif

void SetHeapChecks(bool on) { checks = on; }
