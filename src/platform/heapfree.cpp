// Freeing: a block goes back through the table that holds it. The owner of an open table takes
// its blocks out itself; another thread hands them over to it. A block of a closed table is
// taken out under keptLock by whoever frees it.
#ifndef BOKAL_SANITIZE
#include <algorithm>
#include <cstring>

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

}  // namespace heap
#endif
