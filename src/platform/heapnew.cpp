// The global operator new and delete of the program, on the guarded heap.
#ifndef BOKAL_SANITIZE
#include <new>

#include "platform/heapparts.h"

namespace heap {

namespace {

// A new block in table t, which the caller may change; null when the limit or the memory
// refuses it.
void* Place(Table& t, std::size_t size, std::size_t align) {
  const std::size_t room =
      t.Allowance.load(std::memory_order_relaxed) - t.Usage.load(std::memory_order_relaxed);
  if (size > room && !Grant(t, size - room)) return nullptr;
  if (!HasRoom(t)) return nullptr;
  const bool small = Small(size, align);
  const std::size_t bytes =
      small ? SlotBytes(ClassOf(size)) : RoundUp(GuardSize + align + size + GuardSize, pageSize);
  unsigned char* raw = small ? TakeSlot(t, ClassOf(size)) : TakeRun(bytes);
  if (raw == nullptr) return nullptr;
  unsigned char* data = reinterpret_cast<unsigned char*>(
      RoundUp(reinterpret_cast<std::uintptr_t>(raw) + GuardSize, align));
  Enter(t, data - GuardSize, data + size, size, raw, bytes);
  AddUsage(t, size);
  return data;
}

void* TryAllocate(std::size_t size, std::size_t align) {
  if (size > SIZE_MAX / 2 || align > SIZE_MAX / 4) return nullptr;
  Table& t = Mine();
  if (&t != &common) {
    if (t.Remote.load(std::memory_order_relaxed)) FreePending(t);
    return Place(t, size, align);
  }
  std::lock_guard hold(keptLock);
  void* p = Place(common, size, align);
  if (p != nullptr) closedBlocks.fetch_add(1, std::memory_order_relaxed);
  return p;
}

// While the block cannot be had, the new handler may free memory or end the program; without
// a handler the allocation fails.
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
  if (p != nullptr) FreeBlock(p);
}

constexpr std::size_t Aligned = alignof(std::max_align_t);

}  // namespace

}  // namespace heap

using heap::Aligned;
using heap::Allocate;
using heap::AllocateNoThrow;
using heap::Free;

void* operator new(std::size_t size) { return Allocate(size, Aligned); }
void* operator new[](std::size_t size) { return Allocate(size, Aligned); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size, Aligned);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size, Aligned);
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
#endif
