// Checks and walks of the live blocks.
#ifndef BOKAL_SANITIZE
#include "platform/heapparts.h"

namespace heap {

std::atomic<bool> checks{true};
std::atomic<bool> damaged{false};

namespace {

// Nonzero where a guard of a block of table t differs from what it was given. Every block is
// read, whatever an earlier one showed: no branch in the loop that depends on the guards.
uint64_t Walk(const Table& t) {
  uint64_t bad = 0;
  for (std::size_t i = 0; i < t.Count; ++i)
    bad |= FrontDiff(t.Guards[i].Front, i, t.Number) | BackDiff(t.Guards[i].Back);
  return bad;
}

// The closed tables, or only the common one; the blocks looked at are added to `blocks`.
uint64_t WalkClosed(bool all, std::size_t& blocks) {
  uint64_t bad = 0;
  std::lock_guard hold(keptLock);
  for (const Table* c = closedTables; c != nullptr; c = c->NextClosed) {
    if (!all && c != &common) continue;
    bad |= Walk(*c);
    blocks += c->Count;
  }
  return bad;
}

bool Damaged(const GuardPlaces& g, std::size_t index, std::size_t table) {
  return (FrontDiff(g.Front, index, table) | BackDiff(g.Back)) != 0;
}

}  // namespace

}  // namespace heap

using namespace heap;

int heapcheck() {
  if (!checks.load(std::memory_order_relaxed)) return HEAP_OK;
  Table* me = mine;
  uint64_t bad = damaged.load(std::memory_order_relaxed);
  std::size_t blocks = 0;
  // During a rendering the blocks set aside are left to heapcheckaside.
  const bool whole = !setAside.load(std::memory_order_relaxed);
  if (me != nullptr && me != &common) {
    if (whole && me == programTable && closedBlocks.load(std::memory_order_relaxed) > 0)
      TakeOverLeft(*me);
    if (me->Remote.load(std::memory_order_relaxed)) FreePending(*me);
    bad |= Walk(*me);
    blocks += me->Count;
  }
  if (closedBlocks.load(std::memory_order_relaxed) > 0 && (whole || me == &common))
    bad |= WalkClosed(whole, blocks);
  if (bad != 0) return HEAP_CORRUPT;
  return blocks == 0 ? HEAP_EMPTY : HEAP_OK;
}

int heapcheckaside() {
  if (!checks.load(std::memory_order_relaxed)) return HEAP_OK;
  uint64_t bad = damaged.load(std::memory_order_relaxed);
  std::size_t blocks = 0;
  if (closedBlocks.load(std::memory_order_relaxed) > 0) bad |= WalkClosed(true, blocks);
  return bad != 0 ? HEAP_CORRUPT : HEAP_OK;
}

int heapwalk(heapinfo* hi) {
  Table& me = Mine();
  if (&me != &common && me.Remote.load(std::memory_order_relaxed)) FreePending(me);
  std::lock_guard hold(keptLock);
  // The blocks in order: each table's by number.
  const std::size_t numbers = tableCount.load(std::memory_order_acquire);
  std::size_t n = 0, i = 0;
  if (hi->ptr != nullptr) {
    const unsigned char* front = static_cast<unsigned char*>(hi->ptr) - GuardSize;
    n = TableAt(front);
    i = IndexAt(front);
    if (n >= numbers || i >= tables[n]->Count || tables[n]->Guards[i].Front != front)
      return HEAP_CORRUPT;
    ++i;
  }
  for (; n < numbers; ++n, i = 0) {
    const Table& t = *tables[n];
    if (i >= t.Count) continue;
    if (Damaged(t.Guards[i], i, n)) return HEAP_CORRUPT;
    hi->ptr = t.Guards[i].Front + GuardSize;
    hi->size = t.Info[i].Size;
    hi->in_use = 1;
    return HEAP_OK;
  }
  return hi->ptr == nullptr ? HEAP_EMPTY : HEAP_END;
}

void SetHeapChecks(bool on) { checks.store(on, std::memory_order_relaxed); }
#endif
