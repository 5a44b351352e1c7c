// The guarded heap: each block is [header | front guard | data | back guard], taken from
// malloc, and all live blocks form a doubly linked list that heapcheck walks.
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
  Header* Prev;
  Header* Next;
  std::size_t Size;   // bytes asked for
  void* Raw;          // what malloc returned
  uint64_t Front[2];  // right before the data
};
static_assert(sizeof(Header) % alignof(std::max_align_t) == 0);
constexpr std::size_t BackSize = 2 * sizeof(uint64_t);

std::mutex lock;
Header* first = nullptr;
std::size_t inUse = 0;
std::size_t limit = HeapUnlimited;
bool damaged = false;  // a damaged block was freed or seen

void* Data(Header* h) { return h + 1; }
Header* HeaderOf(void* p) { return static_cast<Header*>(p) - 1; }
unsigned char* Back(Header* h) { return static_cast<unsigned char*>(Data(h)) + h->Size; }

void WriteGuards(Header* h) {
  h->Front[0] = h->Front[1] = FrontWord;
  const uint64_t back[2] = {BackWord, BackWord};
  std::memcpy(Back(h), back, BackSize);
}

bool FrontIntact(const Header* h) { return h->Front[0] == FrontWord && h->Front[1] == FrontWord; }

bool Intact(Header* h) {
  if (!FrontIntact(h)) return false;
  uint64_t back[2];
  std::memcpy(back, Back(h), BackSize);
  return back[0] == BackWord && back[1] == BackWord &&
         (h->Next == nullptr || h->Next->Prev == h);
}

// A new block, or null when the limit or the system refuses it.
void* TryAllocate(std::size_t size, std::size_t align) {
  std::lock_guard<std::mutex> hold(lock);
  const std::size_t lead = (sizeof(Header) + align - 1) / align * align;
  if (inUse > limit || size > limit - inUse || size > SIZE_MAX - lead - BackSize) return nullptr;
  void* raw = nullptr;
  if (align <= alignof(std::max_align_t))
    raw = std::malloc(lead + size + BackSize);
  else if (posix_memalign(&raw, align, lead + size + BackSize) != 0)
    raw = nullptr;
  if (raw == nullptr) return nullptr;
  Header* h = HeaderOf(static_cast<unsigned char*>(raw) + lead);
  h->Prev = nullptr;
  h->Next = first;
  h->Size = size;
  h->Raw = raw;
  WriteGuards(h);
  if (first) first->Prev = h;
  first = h;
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
  // The links of a block whose front guard is damaged cannot be trusted: it stays where it
  // is, and the next check reports it.
  if (!FrontIntact(h)) {
    damaged = true;
    return;
  }
  if (!Intact(h)) damaged = true;
  if (h->Prev)
    h->Prev->Next = h->Next;
  else
    first = h->Next;
  if (h->Next) h->Next->Prev = h->Prev;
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
  if (first == nullptr) return HEAP_EMPTY;
  if (first->Prev != nullptr) return HEAP_CORRUPT;
  // The front guard is tested before a block's link is followed.
  for (Header* h = first; h; h = h->Next)
    if (!Intact(h)) return HEAP_CORRUPT;
  return HEAP_OK;
}

int heapwalk(heapinfo* hi) {
  std::lock_guard<std::mutex> hold(lock);
  if (first == nullptr) return HEAP_EMPTY;
  Header* h = hi->ptr == nullptr ? first : HeaderOf(hi->ptr)->Next;
  if (h == nullptr) return HEAP_END;
  if (!Intact(h)) return HEAP_CORRUPT;
  hi->ptr = Data(h);
  hi->size = h->Size;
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
