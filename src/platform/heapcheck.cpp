// Checks and walks of the live blocks.
#ifndef BOKAL_SANITIZE
#include "platform/heapparts.h"

namespace heap {

std::atomic<bool> checks{true};
std::atomic<bool> damaged{false};

// The same loads whatever the guard's place in a word, so that a walk over many such guards
// does not branch on it.
uint64_t SplitBackDiff(const unsigned char* back) {
  const std::size_t head = HeadBytes(back);
  const unsigned char* word = back + head;  // the first whole word
  uint64_t d = LoadWord(word) ^ BackFill;
  // The head: a byte at its start, then pieces of 2, 4 and 2 bytes that end at the first whole
  // word, or begin there when the head is shorter than they are.
  d |= Load<uint8_t>(back) ^ uint8_t(BackFill);
  d |= Load<uint16_t>(head >= 2 ? word - 2 : word) ^ uint16_t(BackFill);
  d |= Load<uint32_t>(head >= 4 ? word - 4 : word) ^ uint32_t(BackFill);
  d |= Load<uint16_t>(head >= 6 ? word - 6 : word) ^ uint16_t(BackFill);
  // The tail: the guard's first 8 - head bytes of the next word.
  const uint64_t tail = LoadWord(word + 8) ^ BackFill;
  const unsigned shift = unsigned(head) * 8;
  if constexpr (std::endian::native == std::endian::little)
    d |= tail << shift;
  else
    d |= tail >> shift;
  return d;
}

namespace {

// Nonzero where a back guard of table t that does not begin on a whole word differs from the
// fill.
[[gnu::noinline]] uint64_t WalkSplit(const Table& t) {
  uint64_t bad = 0;
  const GuardPlaces* end = t.Guards + t.Count;
  for (const GuardPlaces* g = t.Guards; g != end; ++g)
    if (HeadBytes(g->Back) != 0) bad |= SplitBackDiff(g->Back);
  return bad;
}

// Nonzero where a guard of a block of table t differs from what it was given. Every block is
// read, whatever an earlier one showed. The back guards that do not begin on a whole word are
// read apart, so that this is a short loop without calls. (Inline: the check after every push
// and pop of the ray stack walks a few blocks, fewer than the instructions of a call.)
[[gnu::always_inline]] inline uint64_t Walk(const Table& t) {
  uint64_t bad = 0;
  bool split = false;
  const uint64_t table = FrontWord + t.Number;
  uint64_t place = FrontWord;
  const GuardPlaces* end = t.Guards + t.Count;
  for (const GuardPlaces* g = t.Guards; g != end; ++g, ++place) {
    bad |= (LoadWord(g->Front) ^ place) | (LoadWord(g->Front + 8) ^ table);
    if (HeadBytes(g->Back) == 0)
      bad |= (LoadWord(g->Back) ^ BackFill) | (LoadWord(g->Back + 8) ^ BackFill);
    else
      split = true;
  }
  if (split) bad |= WalkSplit(t);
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

int Result(uint64_t bad, std::size_t blocks) {
  if (bad != 0) return HEAP_CORRUPT;
  return blocks == 0 ? HEAP_EMPTY : HEAP_OK;
}

// Everything but the common case: a thread without a table of its own, blocks handed over to
// be freed, blocks of ended threads to walk or to take over. Kept out of heapcheck, so that the
// common case saves no registers for it.
[[gnu::noinline]] int CheckFully(Table* me, bool whole) {
  uint64_t bad = damaged.load(std::memory_order_relaxed);
  std::size_t blocks = 0;
  if (me != nullptr && me != &common) {
    if (whole && me == programTable && closedBlocks.load(std::memory_order_relaxed) > 0)
      TakeOverLeft(*me);
    if (me->Remote.load(std::memory_order_relaxed)) FreePending(*me);
    bad |= Walk(*me);
    blocks += me->Count;
  }
  if (closedBlocks.load(std::memory_order_relaxed) > 0 && (whole || me == &common))
    bad |= WalkClosed(whole, blocks);
  return Result(bad, blocks);
}

}  // namespace

}  // namespace heap

using namespace heap;

int heapcheck() {
  if (!checks.load(std::memory_order_relaxed)) return HEAP_OK;
  Table* me = mine;
  // During a rendering the blocks set aside are left to heapcheckaside.
  const bool whole = !setAside.load(std::memory_order_relaxed);
  // The common case, after every push and pop of the ray stack: a thread's own blocks.
  if (me == nullptr || me == &common || me->Remote.load(std::memory_order_relaxed) ||
      (whole && closedBlocks.load(std::memory_order_relaxed) > 0))
    return CheckFully(me, whole);
  return Result(Walk(*me) | damaged.load(std::memory_order_relaxed), me->Count);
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
