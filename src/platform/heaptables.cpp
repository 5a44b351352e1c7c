// The tables of live blocks: one per thread, made at its first block and closed when it ends;
// the closed tables; the setting aside of a thread's blocks for a rendering.
#ifndef BOKAL_SANITIZE
#include <cstring>
#include <new>

#include "platform/heapparts.h"

namespace heap {

constinit Table common{0, true};
Table* tables[MaxTables] = {&common};
std::atomic<std::size_t> tableCount{1};
constinit thread_local Table* mine = nullptr;
Table* programTable = nullptr;

std::mutex keptLock;
Table* closedTables = &common;
std::atomic<std::size_t> closedBlocks{0};
std::atomic<bool> setAside{false};

namespace {

// Numbers of the tables given back, for the next threads. Under poolLock.
std::size_t freeTables[MaxTables], freeTableCount = 0;

// A table for a new thread, or null. Under poolLock.
Table* NewTable() {
  if (freeTableCount > 0) return tables[freeTables[--freeTableCount]];
  const std::size_t n = tableCount.load(std::memory_order_relaxed);
  if (n == MaxTables) return nullptr;
  unsigned char* room = Claim(sizeof(Table));
  if (room == nullptr) return nullptr;
  Table* t = new (room) Table(n, false);
  tables[n] = t;
  tableCount.store(n + 1, std::memory_order_release);
  return t;
}

// A table for the calling thread, open; null when there is none.
Table* OpenTable() {
  Table* t;
  {
    std::lock_guard hold(poolLock);
    t = NewTable();
    if (t != nullptr && programTable == nullptr) programTable = t;
  }
  if (t != nullptr) {
    std::lock_guard hold(t->RemoteLock);
    t->Closed.store(false, std::memory_order_relaxed);
  }
  return t;
}

// Closes table t, which its thread leaves: its blocks are changed under keptLock from now on,
// and it goes back to the pool once they are all freed. Under keptLock.
void Leave(Table& t) {
  {
    std::lock_guard hold(t.RemoteLock);
    t.Closed.store(true, std::memory_order_relaxed);
  }
  t.Left = true;
  t.Draining = true;
  LinkClosed(t);
}

// Frees what was handed over to table t before it was left, and gives t back when it is empty.
void Drain(Table& t) {
  FreePending(t);
  std::lock_guard hold(keptLock);
  t.Draining = false;
  TrimAllowance(t);
  if (t.Count == 0) Recycle(t);
}

void UnlinkClosed(Table& t) {
  for (Table** c = &closedTables; *c != nullptr; c = &(*c)->NextClosed) {
    if (*c != &t) continue;
    *c = t.NextClosed;
    closedBlocks.fetch_sub(t.Count, std::memory_order_relaxed);
    return;
  }
}

// Moves blocks from table `from` into table `to`, the last first, while `to` has room. Both
// are the caller's to change. A damaged block stops the move: it stays where it is, with the
// damage that the checks report.
void MoveBlocks(Table& from, Table& to) {
  std::size_t bytes = 0;
  while (from.Count > 0 && HasRoom(to)) {
    const std::size_t i = from.Count - 1;
    const GuardPlaces g = from.Guards[i];
    const BlockInfo b = from.Info[i];
    if (Damaged(g, i, from.Number)) break;
    const std::size_t n = to.Count;
    to.Guards[n] = g;
    to.Info[n] = b;
    SetFront(g.Front, n, to.Number);
    to.Count = n + 1;
    from.Count = i;
    bytes += b.Size;
  }
  MoveUsage(from, to, bytes);
}

// Ends the calling thread's table when the thread ends.
struct Closer {
  bool armed = false;
  ~Closer() {
    if (!armed) return;
    Table& t = *mine;
    {
      std::lock_guard hold(keptLock);
      Leave(t);
    }
    mine = &common;  // for what the thread still frees or makes on its way out
    Drain(t);
  }
};
thread_local Closer closer;

// The table set aside, and the thread's depth of calls.
Table* asideTable = nullptr;
thread_local int asideDepth = 0;

}  // namespace

Table& FirstMine() {
  Table* t = OpenTable();
  mine = t != nullptr ? t : &common;
  if (t != nullptr) closer.armed = true;
  return *mine;
}

bool Grow(Table& t) {
  const std::size_t more = t.Capacity ? 2 * t.Capacity : 256;
  auto* g = reinterpret_cast<GuardPlaces*>(ClaimLocked(more * sizeof(GuardPlaces)));
  auto* info = g ? reinterpret_cast<BlockInfo*>(ClaimLocked(more * sizeof(BlockInfo))) : nullptr;
  if (info == nullptr) {
    if (g != nullptr) GiveRun(reinterpret_cast<unsigned char*>(g), more * sizeof(GuardPlaces));
    return false;
  }
  if (t.Capacity > 0) {
    std::memcpy(g, t.Guards, t.Capacity * sizeof(GuardPlaces));
    std::memcpy(info, t.Info, t.Capacity * sizeof(BlockInfo));
    GiveRun(reinterpret_cast<unsigned char*>(t.Guards),
            RoundUp(t.Capacity * sizeof(GuardPlaces), pageSize));
    GiveRun(reinterpret_cast<unsigned char*>(t.Info),
            RoundUp(t.Capacity * sizeof(BlockInfo), pageSize));
  }
  t.Guards = g;
  t.Info = info;
  t.Capacity = more;
  return true;
}

void LinkClosed(Table& t) {
  t.NextClosed = closedTables;
  closedTables = &t;
  closedBlocks.fetch_add(t.Count, std::memory_order_relaxed);
}

void Recycle(Table& t) {
  UnlinkClosed(t);
  t.Left = false;
  TrimAllowance(t);
  std::lock_guard hold(poolLock);
  freeTables[freeTableCount++] = t.Number;
}

void TakeOverLeft(Table& to) {
  std::lock_guard hold(keptLock);
  for (Table* c = closedTables; c != nullptr;) {
    Table* next = c->NextClosed;
    if (c->Left && !c->Draining) {
      const std::size_t before = c->Count;
      MoveBlocks(*c, to);
      closedBlocks.fetch_sub(before - c->Count, std::memory_order_relaxed);
      if (c->Count == 0) Recycle(*c);
    }
    c = next;
  }
}

}  // namespace heap

using namespace heap;

void HeapSetAside() {
  Table& a = Mine();
  if (asideDepth++ > 0 || &a == &common) return;
  Table* fresh = OpenTable();
  if (fresh == nullptr) return;  // nothing set aside: the checks walk every block, as before
  {
    std::lock_guard hold(keptLock);
    {
      std::lock_guard remote(a.RemoteLock);
      a.Closed.store(true, std::memory_order_relaxed);
    }
    LinkClosed(a);
    asideTable = &a;
    setAside.store(true, std::memory_order_relaxed);
  }
  mine = fresh;
  FreePending(a);
}

void HeapPutBack() {
  if (asideDepth == 0 || --asideDepth > 0 || asideTable == nullptr) return;
  Table& made = *mine;
  Table& a = *asideTable;
  {
    std::lock_guard hold(keptLock);
    Leave(made);
    UnlinkClosed(a);
    // The blocks made meanwhile go back with the others; any that find no room stay in the
    // closed table, where the checks still find them.
    const std::size_t before = made.Count;
    MoveBlocks(made, a);
    closedBlocks.fetch_sub(before - made.Count, std::memory_order_relaxed);
    {
      std::lock_guard remote(a.RemoteLock);
      a.Closed.store(false, std::memory_order_relaxed);
    }
    asideTable = nullptr;
    setAside.store(false, std::memory_order_relaxed);
  }
  mine = &a;
  Drain(made);
}
#endif
