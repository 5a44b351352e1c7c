// A block's way in and out: the global operator new and delete of the program, on the guarded
// heap. A block goes back through the table that holds it: the owner of an open table takes its
// blocks out itself, another thread hands them over to it, and a block of a closed table is
// taken out under keptLock by whoever frees it.
#ifndef BOKAL_SANITIZE
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/heapparts.h"

namespace heap {

namespace {

// Hands block p over to the owner of table t; false when t is closed. A block handed over
// twice is damage.
bool HandOver(Table& t, void* p) {
  std::lock_guard hold(t.RemoteLock);
  if (t.Closed.load(std::memory_order_relaxed)) return false;
  if (std::find(t.Pending, t.Pending + t.PendingCount, p) != t.Pending + t.PendingCount) {
    MarkDamaged();
    return true;
  }
  if (t.PendingCount == t.PendingCapacity) {
    const std::size_t more = t.PendingCapacity ? 2 * t.PendingCapacity : 64;
    void** grown = reinterpret_cast<void**>(ClaimLocked(more * sizeof(void*)));
    if (grown == nullptr) return true;  // the block stays allocated
    std::memcpy(grown, t.Pending, t.PendingCount * sizeof(void*));
    if (t.PendingCapacity > 0)
      GiveRun(reinterpret_cast<unsigned char*>(t.Pending),
              RoundUp(t.PendingCapacity * sizeof(void*), pageSize));
    t.Pending = grown;
    t.PendingCapacity = more;
  }
  t.Pending[t.PendingCount++] = p;
  t.Remote.store(true, std::memory_order_relaxed);
  return true;
}

}  // namespace

void FreePending(Table& t) {
  constexpr std::size_t Batch = 64;
  for (;;) {
    void* batch[Batch];
    std::size_t n;
    {
      std::lock_guard hold(t.RemoteLock);
      n = std::min(Batch, t.PendingCount);
      t.PendingCount -= n;
      std::memcpy(batch, t.Pending + t.PendingCount, n * sizeof(void*));
      if (t.PendingCount == 0) t.Remote.store(false, std::memory_order_relaxed);
    }
    for (std::size_t i = 0; i < n; ++i) FreeBlock(batch[i]);
    if (n < Batch) return;
  }
}

void FreeBlock(void* p) {
  unsigned char* front = static_cast<unsigned char*>(p) - GuardSize;
  Table& me = Mine();
  for (;;) {
    const std::size_t n = TableAt(front);
    if (n >= tableCount.load(std::memory_order_acquire)) {
      MarkDamaged();
      return;
    }
    Table& t = *tables[n];
    if (&t == &me && &me != &common) {
      Remove(t, front, me);
      return;
    }
    if (HandOver(t, p)) return;
    // A closed table's block. It may have moved to another table meanwhile (a table set aside
    // for a rendering gets its blocks back), and the table may have been opened again.
    std::lock_guard hold(keptLock);
    if (TableAt(front) != n || !t.Closed.load(std::memory_order_relaxed)) continue;
    const std::size_t before = t.Count;
    Remove(t, front, me);
    closedBlocks.fetch_sub(before - t.Count, std::memory_order_relaxed);
    if (t.Left && !t.Draining && t.Count == 0) Recycle(t);
    return;
  }
}

namespace {

constexpr std::size_t Aligned = alignof(std::max_align_t);

// A new block in table t, which the caller may change; null when the limit or the memory
// refuses it.
void* Place(Table& t, std::size_t size, std::size_t align) {
  const std::size_t room =
      t.Allowance.load(std::memory_order_relaxed) - t.Usage.load(std::memory_order_relaxed);
  if (size > room && !Grant(t, size - room)) return nullptr;
  if (!HasRoom(t)) return nullptr;
  unsigned char* raw;
  unsigned char* data;
  std::size_t bytes;
  if (Small(size, align)) {
    // A slot lies on 16 bytes, as the data after its front guard does.
    bytes = SlotBytes(ClassOf(size));
    raw = TakeSlot(t, ClassOf(size));
    data = raw + GuardSize;
  } else {
    bytes = RoundUp(GuardSize + align + size + GuardSize, pageSize);
    raw = TakeRun(bytes);
    data = reinterpret_cast<unsigned char*>(
        RoundUp(reinterpret_cast<std::uintptr_t>(raw) + GuardSize, align));
  }
  if (raw == nullptr) return nullptr;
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
// a handler the allocation fails. (Apart from Allocate, whose way is then short.)
[[gnu::noinline]] void* AllocateAgain(std::size_t size, std::size_t align) {
  for (;;) {
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
    if (void* p = TryAllocate(size, align)) return p;
  }
}

void* Allocate(std::size_t size, std::size_t align) {
  if (void* p = TryAllocate(size, align)) return p;
  return AllocateAgain(size, align);
}

// The short way first, for a block of the usual alignment.
void* AllocateAligned(std::size_t size) {
  if (void* p = TakeOwn(size)) return p;
  return Allocate(size, Aligned);
}

void* AllocateNoThrow(std::size_t size, std::size_t align) noexcept {
  try {
    return Allocate(size, align);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void Free(void* p) noexcept {
  if (p != nullptr && !FreeOwn(p)) FreeBlock(p);
}

}  // namespace

}  // namespace heap

using heap::Aligned;
using heap::Allocate;
using heap::AllocateAligned;
using heap::AllocateNoThrow;
using heap::Free;

void* operator new(std::size_t size) { return AllocateAligned(size); }
void* operator new[](std::size_t size) { return AllocateAligned(size); }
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
