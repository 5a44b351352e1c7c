// The guarded heap: each block is [header | front guard | data | back guard], taken from
// malloc, and a table of all live blocks lets heapcheck go through them.
#include "platform/heap.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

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

struct Header {
  std::size_t Index;  // where the block stands in the table of live blocks
  std::size_t Size;   // bytes asked for
  void* Raw;          // what malloc returned
  uint64_t Front[3];  // right before the data
};
static_assert(sizeof(Header) % alignof(std::max_align_t) == 0);
constexpr std::size_t BackSize = 2 * sizeof(uint64_t);

// The live blocks, in a table of their own (grown with realloc, outside this heap) rather
// than a list through the blocks: a check then reads the blocks independently of each other
// instead of following one link after the other.
std::mutex lock;
Header** table = nullptr;
std::size_t count = 0, capacity = 0;
std::size_t inUse = 0;
std::size_t limit = HeapUnlimited;
bool damaged = false;  // a damaged block was freed, or freeing met a block that is not live

void* Data(Header* h) { return h + 1; }
Header* HeaderOf(void* p) { return static_cast<Header*>(p) - 1; }
unsigned char* Back(Header* h) { return static_cast<unsigned char*>(Data(h)) + h->Size; }

void WriteGuards(Header* h) {
  h->Front[0] = h->Front[1] = h->Front[2] = FrontWord;
  const uint64_t back[2] = {BackWord, BackWord};
  std::memcpy(Back(h), back, BackSize);
}

// Whether the block at table[i] is whole: its front guard first, since a damaged front
// guard may mean a damaged size.
bool Intact(std::size_t i) {
  Header* h = table[i];
  if (h->Front[0] != FrontWord || h->Front[1] != FrontWord || h->Front[2] != FrontWord ||
      h->Index != i)
    return false;
  uint64_t back[2];
  std::memcpy(back, Back(h), BackSize);
  return back[0] == BackWord && back[1] == BackWord;
}

// A new block, or null when the limit or the system refuses it.
void* TryAllocate(std::size_t size, std::size_t align) {
  std::lock_guard<std::mutex> hold(lock);
  const std::size_t lead = (sizeof(Header) + align - 1) / align * align;
  if (inUse > limit || size > limit - inUse || size > SIZE_MAX - lead - BackSize) return nullptr;
  if (count == capacity) {
    const std::size_t more = capacity ? 2 * capacity : 256;
    void* grown = std::realloc(table, more * sizeof(Header*));
    if (grown == nullptr) return nullptr;
    table = static_cast<Header**>(grown);
    capacity = more;
  }
  void* raw = nullptr;
  if (align <= alignof(std::max_align_t))
    raw = std::malloc(lead + size + BackSize);
  else if (posix_memalign(&raw, align, lead + size + BackSize) != 0)
    raw = nullptr;
  if (raw == nullptr) return nullptr;
  Header* h = HeaderOf(static_cast<unsigned char*>(raw) + lead);
  h->Index = count;
  h->Size = size;
  h->Raw = raw;
  WriteGuards(h);
  table[count++] = h;
  inUse += size;
  return Data(h);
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
  std::lock_guard<std::mutex> hold(lock);
  Header* h = HeaderOf(p);
  const std::size_t i = h->Index;
  // A block that is not in the table (freed before, or its header overwritten) is left
  // alone; the next check reports it.
  if (i >= count || table[i] != h) {
    damaged = true;
    return;
  }
  if (!Intact(i)) damaged = true;
  table[i] = table[--count];
  table[i]->Index = i;
  inUse -= h->Size;
  h->Front[0] = FreedWord;
  std::free(h->Raw);
}

#endif

}  // namespace

#ifndef BOKAL_SANITIZE

int heapcheck() {
  if (!checks) return HEAP_OK;
  std::lock_guard<std::mutex> hold(lock);
  if (damaged) return HEAP_CORRUPT;
  if (count == 0) return HEAP_EMPTY;
  for (std::size_t i = 0; i < count; ++i)
    if (!Intact(i)) return HEAP_CORRUPT;
  return HEAP_OK;
}

int heapwalk(heapinfo* hi) {
  std::lock_guard<std::mutex> hold(lock);
  if (count == 0) return HEAP_EMPTY;
  const std::size_t i = hi->ptr == nullptr ? 0 : HeaderOf(hi->ptr)->Index + 1;
  if (i >= count) return HEAP_END;
  if (!Intact(i)) return HEAP_CORRUPT;
  hi->ptr = Data(table[i]);
  hi->size = table[i]->Size;
  hi->in_use = 1;
  return HEAP_OK;
}

void SetHeapLimit(std::size_t bytes) {
  std::lock_guard<std::mutex> hold(lock);
  limit = bytes;
}

std::size_t HeapInUse() {
  std::lock_guard<std::mutex> hold(lock);
  return inUse;
}

unsigned long coreleft() {
  {
    std::lock_guard<std::mutex> hold(lock);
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
