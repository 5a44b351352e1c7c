// The memory limit. Each table holds a share of it, its allowance, at least what its blocks
// use; a thread takes more a step at a time and gives back what it no longer needs, so that
// the limit costs a lock only now and then.
#ifndef BOKAL_SANITIZE
#include <unistd.h>

#include <algorithm>

#include "platform/heapparts.h"

namespace heap {

std::atomic<std::size_t> limit{HeapUnlimited};

namespace {

std::size_t granted = 0;  // the sum of the allowances, under poolLock

bool Limited() { return limit.load(std::memory_order_relaxed) != HeapUnlimited; }

}  // namespace

bool Grant(Table& t, std::size_t need) {
  std::lock_guard hold(poolLock);
  const std::size_t lim = limit.load(std::memory_order_relaxed);
  if (lim == HeapUnlimited) {
    t.Allowance.store(HeapUnlimited, std::memory_order_relaxed);
    return true;
  }
  const std::size_t room = lim > granted ? lim - granted : 0;
  if (need > room) return false;
  const std::size_t add = std::min(room, need + AllowanceStep);
  t.Allowance.store(t.Allowance.load(std::memory_order_relaxed) + add, std::memory_order_relaxed);
  granted += add;
  return true;
}

// Gives back what a table holds beyond its use and one step.
void Return(Table& t) {
  std::lock_guard hold(poolLock);
  const std::size_t use = t.Usage.load(std::memory_order_relaxed);
  const std::size_t held = t.Allowance.load(std::memory_order_relaxed);
  if (!Limited() || held < use + 2 * AllowanceStep) return;
  const std::size_t back = held - use - AllowanceStep;
  t.Allowance.store(held - back, std::memory_order_relaxed);
  granted -= back;
}

// Blocks worth `bytes` moved from one table to another; their share of the limit goes along.
void MoveUsage(Table& from, Table& to, std::size_t bytes) {
  std::lock_guard hold(poolLock);
  from.Usage.store(from.Usage.load(std::memory_order_relaxed) - bytes, std::memory_order_relaxed);
  to.Usage.store(to.Usage.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
  if (!Limited()) return;
  from.Allowance.store(from.Allowance.load(std::memory_order_relaxed) - bytes,
                       std::memory_order_relaxed);
  to.Allowance.store(to.Allowance.load(std::memory_order_relaxed) + bytes,
                     std::memory_order_relaxed);
}

// A table whose thread has left it holds no more than its blocks use.
void TrimAllowance(Table& t) {
  std::lock_guard hold(poolLock);
  if (!Limited()) return;
  const std::size_t use = t.Usage.load(std::memory_order_relaxed);
  granted -= t.Allowance.load(std::memory_order_relaxed) - use;
  t.Allowance.store(use, std::memory_order_relaxed);
}

unsigned long SystemFree() {
  return static_cast<unsigned long>(sysconf(_SC_AVPHYS_PAGES)) *
         static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
}

}  // namespace heap

using namespace heap;

void SetHeapLimit(std::size_t bytes) {
  Mine();
  std::lock_guard kept(keptLock);
  std::lock_guard hold(poolLock);
  limit.store(bytes, std::memory_order_relaxed);
  granted = 0;
  const std::size_t n = tableCount.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t use = tables[i]->Usage.load(std::memory_order_relaxed);
    tables[i]->Allowance.store(bytes == HeapUnlimited ? HeapUnlimited : use,
                               std::memory_order_relaxed);
    granted += use;
  }
}

std::size_t HeapInUse() {
  Table& me = Mine();
  if (&me != &common && me.Remote.load(std::memory_order_relaxed)) FreePending(me);
  std::size_t sum = 0;
  const std::size_t n = tableCount.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < n; ++i) sum += tables[i]->Usage.load(std::memory_order_relaxed);
  return sum;
}

unsigned long coreleft() {
  const std::size_t lim = limit.load(std::memory_order_relaxed);
  if (lim == HeapUnlimited) return SystemFree();
  const std::size_t use = HeapInUse();
  return lim > use ? lim - use : 0;
}
#endif
