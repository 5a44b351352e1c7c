// The guarded heap. Each block is [front guard | data | back guard] on pages of the heap's own.
// Every thread keeps its live blocks in a table that only it changes; the first thread's table
// is the shared one, which every check of every thread walks. While the heap is frozen, the
// shared blocks of the freeze lie on read-only pages, and a check walks only those on pages
// written since.
#include "platform/heap.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/single_threaded.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace {

std::atomic<bool> checks{true};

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
// value. The front words hold the block's place: FrontWord + its index in its table, and
// FrontWord + the table's number. Freeing finds the block's entry through them, and a check
// sees a wrong place as damage.
using Guard = uint64_t __attribute__((vector_size(16)));
constexpr std::size_t GuardSize = sizeof(Guard);
constexpr Guard BackGuard = {BackWord, BackWord};
constexpr Guard NextPlace = {1, 0};

// Tables of threads; one more number marks the blocks frozen in place.
constexpr std::size_t MaxTables = 256;
constexpr std::size_t FrozenTag = MaxTables;

Guard FrontGuard(std::size_t index, std::size_t tag) {
  return Guard{FrontWord + index, FrontWord + tag};
}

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
void* Pointer(const unsigned char* at) {
  void* p;
  std::memcpy(&p, at, sizeof p);
  return p;
}
void SetPointer(unsigned char* at, void* p) { std::memcpy(at, &p, sizeof p); }

// n rounded up to a multiple of step, a power of two.
std::size_t RoundUp(std::size_t n, std::size_t step) { return (n + step - 1) & ~(step - 1); }

// Waits a moment for another thread: a short spin first, as the heap's changes are short,
// then the processor is handed to others.
class Backoff {
public:
  void Wait() {
    if (++spins < MaxSpins)
      __builtin_ia32_pause();
    else
      std::this_thread::yield();
  }

private:
  static constexpr int MaxSpins = 1000;
  int spins = 0;
};

// A lock for the rare paths: taken once, it costs one atomic exchange.
class SpinLock {
public:
  void lock() {
    Backoff backoff;
    while (held.test_and_set(std::memory_order_acquire))
      while (held.test(std::memory_order_relaxed)) backoff.Wait();
  }
  void unlock() { held.clear(std::memory_order_release); }

private:
  std::atomic_flag held;
};

class Locked {
public:
  explicit Locked(SpinLock& l) : lock(l) { lock.lock(); }
  ~Locked() { lock.unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

private:
  SpinLock& lock;
};

// Guards the memory, the limit and the list of tables.
SpinLock poolLock;
std::atomic<bool> damaged{false};  // a damaged block was freed, or freeing met no live block
void MarkDamaged() { damaged.store(true, std::memory_order_relaxed); }

// All memory of the heap, its blocks and its own tables: one range of address space,
// reserved at the first allocation and made usable step by step. Nothing in it goes back to
// the system, so a thread that reads the shared table while another frees a block never
// reads unmapped memory.
constexpr std::size_t CommitStep = std::size_t(1) << 20;
unsigned char* region = nullptr;
std::size_t regionBytes = 0, regionUsed = 0, regionCommitted = 0;
std::size_t pageSize = 4096;

// Whole pages of new memory, or null. Under poolLock.
unsigned char* Claim(std::size_t bytes) {
  if (region == nullptr) {
    pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (int shift : {36, 32, 30}) {
      void* r = mmap(nullptr, std::size_t(1) << shift, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (r == MAP_FAILED) continue;
      region = static_cast<unsigned char*>(r);
      regionBytes = std::size_t(1) << shift;
      break;
    }
    if (region == nullptr) return nullptr;
  }
  if (bytes > regionBytes - regionUsed) return nullptr;
  bytes = RoundUp(bytes, pageSize);
  if (bytes > regionBytes - regionUsed) return nullptr;
  if (regionUsed + bytes > regionCommitted) {
    const std::size_t to = std::min(regionBytes, RoundUp(regionUsed + bytes, CommitStep));
    if (mprotect(region + regionCommitted, to - regionCommitted, PROT_READ | PROT_WRITE) != 0)
      return nullptr;
    regionCommitted = to;
  }
  unsigned char* p = region + regionUsed;
  regionUsed += bytes;
  return p;
}

unsigned char* ClaimLocked(std::size_t bytes) {
  Locked l(poolLock);
  return Claim(bytes);
}

// Freed runs of pages (the large blocks), kept for the next large block that fits.
struct Run {
  Run* Next;
  std::size_t Bytes;
};
Run* freeRuns = nullptr;

unsigned char* TakeRun(std::size_t bytes) {
  bytes = RoundUp(bytes, pageSize);
  Locked l(poolLock);
  for (Run** r = &freeRuns; *r != nullptr; r = &(*r)->Next) {
    Run* run = *r;
    if (run->Bytes < bytes) continue;
    *r = run->Next;
    if (run->Bytes > bytes) {
      Run* rest = reinterpret_cast<Run*>(reinterpret_cast<unsigned char*>(run) + bytes);
      *rest = Run{freeRuns, run->Bytes - bytes};
      freeRuns = rest;
    }
    return reinterpret_cast<unsigned char*>(run);
  }
  return Claim(bytes);
}

void GiveRun(unsigned char* raw, std::size_t bytes) {
  Locked l(poolLock);
  Run* run = reinterpret_cast<Run*>(raw);
  *run = Run{freeRuns, bytes};
  freeRuns = run;
}

// Small blocks lie in slots of 16-byte size classes, cut from chunks of their class; a freed
// slot waits in its table's list for the next block of its class. A waiting slot is in no
// table, so it is neither walked nor checked, and its front guard keeps the mark of a freed
// block (its second word links the list).
constexpr std::size_t ClassStep = 16, MaxSmall = 256, ChunkBytes = 16384;
constexpr std::size_t Classes = MaxSmall / ClassStep + 1;
std::size_t ClassOf(std::size_t size) {
  return std::max<std::size_t>(1, RoundUp(size, ClassStep) / ClassStep);
}
std::size_t SlotBytes(std::size_t c) { return GuardSize + c * ClassStep + GuardSize; }
bool Small(std::size_t size, std::size_t align) {
  return size <= MaxSmall && align <= alignof(std::max_align_t);
}

// Where the guards of a live block lie. A check reads these two addresses of each block,
// side by side in one table, so it needs no load that depends on another load of the block.
struct GuardPlaces {
  unsigned char* Front;  // right before the data
  unsigned char* Back;   // right after the data
};
// What else the heap keeps of a live block, in a table of its own beside the first.
struct BlockInfo {
  std::size_t Size;    // bytes asked for
  unsigned char* Raw;  // the slot or run
  std::size_t Room;    // its bytes
};

// The blocks of one thread. Only its owner changes it, except the shared table, which also
// takes blocks from ended threads and frees from other threads under its lock, and which
// other threads read without a lock: its writers make `seq` odd while they change it.
struct Table {
  std::atomic<GuardPlaces*> guards{nullptr};
  BlockInfo* info = nullptr;
  std::atomic<std::size_t> count{0};
  std::size_t capacity = 0;
  std::size_t number = 0;
  std::atomic<std::size_t> usage{0};      // bytes asked for by its live blocks
  std::atomic<std::size_t> allowance{0};  // its share of the limit, at least `usage`
  std::atomic<unsigned> seq{0};
  // Blocks of this table freed by other threads, for the owner to take out.
  SpinLock remoteLock;
  std::atomic<bool> remote{false};  // `pending` holds blocks
  std::atomic<bool> closed{false};  // the owner has ended: its blocks are shared now
  void** pending = nullptr;
  std::size_t pendingCount = 0, pendingCapacity = 0;
  unsigned char* freeSlots[Classes] = {};
  unsigned char* cut[Classes] = {};  // the next slot to cut from the class's chunk
  unsigned char* cutEnd[Classes] = {};
};

Table* tables[MaxTables];
std::atomic<std::size_t> tableCount{0};
std::size_t freeTables[MaxTables], freeTableCount = 0;
Table* shared = nullptr;
SpinLock sharedLock;
thread_local Table* mine = nullptr;

// The limit, and the sum of the tables' allowances (under poolLock).
std::atomic<std::size_t> limit{HeapUnlimited};
std::size_t granted = 0;
constexpr std::size_t AllowanceStep = 4096;

// Holds a table for a change: the shared table's lock (unless the process has only ever had
// one thread, which the C library's flag tells; it stays false once a thread has started),
// and its sequence number odd for the change.
class Writing {
public:
  explicit Writing(Table& t) : table(t), locked(&t == shared && !__libc_single_threaded) {
    if (locked) sharedLock.lock();
    if (&t == shared) {
      table.seq.store(table.seq.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_release);
    }
  }
  ~Writing() {
    if (&table == shared)
      table.seq.store(table.seq.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    if (locked) sharedLock.unlock();
  }
  Writing(const Writing&) = delete;
  Writing& operator=(const Writing&) = delete;

private:
  Table& table;
  const bool locked;
};

// A table for a new owner. A table given back stays closed until it is handed on, so that a
// thread still freeing a block of the former owner finds the block in the shared table.
Table* NewTable() {
  if (freeTableCount > 0) {
    Table* t = tables[freeTables[--freeTableCount]];
    t->closed.store(false, std::memory_order_release);
    return t;
  }
  const std::size_t n = tableCount.load(std::memory_order_relaxed);
  if (n == MaxTables) return nullptr;
  unsigned char* room = Claim(sizeof(Table));
  if (room == nullptr) return nullptr;
  Table* t = new (room) Table;
  t->number = n;
  tables[n] = t;
  tableCount.store(n + 1, std::memory_order_release);
  return t;
}

void CloseMine();

// Ends the calling thread's table when the thread ends.
struct Closer {
  bool armed = false;
  ~Closer() {
    if (armed) CloseMine();
  }
};
thread_local Closer closer;

// The calling thread's table, made at its first use; the first one is the shared table.
// Past MaxTables threads, or while a thread ends, the thread uses the shared table.
Table& Mine() {
  if (mine != nullptr) return *mine;
  {
    Locked l(poolLock);
    Table* t = NewTable();
    if (shared == nullptr) shared = t;
    mine = t != nullptr ? t : shared;
  }
  if (mine == nullptr) std::abort();  // no memory for the first table
  if (mine != shared) closer.armed = true;
  return *mine;
}

bool Grant(Table& t, std::size_t need) {
  Locked l(poolLock);
  const std::size_t lim = limit.load(std::memory_order_relaxed);
  if (lim == HeapUnlimited) {
    t.allowance.store(HeapUnlimited, std::memory_order_relaxed);
    return true;
  }
  const std::size_t room = lim > granted ? lim - granted : 0;
  if (need > room) return false;
  const std::size_t add = std::min(room, need + AllowanceStep);
  t.allowance.store(t.allowance.load(std::memory_order_relaxed) + add, std::memory_order_relaxed);
  granted += add;
  return true;
}

// Gives back what a table holds of the limit beyond its use and one step.
void Return(Table& t) {
  Locked l(poolLock);
  const std::size_t use = t.usage.load(std::memory_order_relaxed);
  const std::size_t held = t.allowance.load(std::memory_order_relaxed);
  if (limit.load(std::memory_order_relaxed) == HeapUnlimited || held < use + 2 * AllowanceStep)
    return;
  const std::size_t back = held - use - AllowanceStep;
  t.allowance.store(held - back, std::memory_order_relaxed);
  granted -= back;
}

// Room for one more entry in table t, which the caller holds.
bool Grow(Table& t);
inline bool HasRoom(Table& t) {
  return t.count.load(std::memory_order_relaxed) < t.capacity || Grow(t);
}
bool Grow(Table& t) {
  const std::size_t more = t.capacity ? 2 * t.capacity : 256;
  Locked l(poolLock);
  auto* g = reinterpret_cast<GuardPlaces*>(Claim(more * sizeof(GuardPlaces)));
  auto* inf = reinterpret_cast<BlockInfo*>(Claim(more * sizeof(BlockInfo)));
  if (g == nullptr || inf == nullptr) return false;
  // The old tables stay where they are: a thread may still be reading the shared one.
  if (t.capacity > 0) {
    std::memcpy(g, t.guards.load(std::memory_order_relaxed), t.capacity * sizeof(GuardPlaces));
    std::memcpy(inf, t.info, t.capacity * sizeof(BlockInfo));
  }
  t.info = inf;
  t.guards.store(g, std::memory_order_release);
  t.capacity = more;
  return true;
}

// Enters a block into table t, which the caller holds and which has room; the caller counts
// its bytes.
// (The information comes in parts, not as one BlockInfo that the caller has just stored.)
inline void Enter(Table& t, unsigned char* front, unsigned char* back, std::size_t size,
                  unsigned char* raw, std::size_t room) {
  const std::size_t n = t.count.load(std::memory_order_relaxed);
  t.guards.load(std::memory_order_relaxed)[n] = GuardPlaces{front, back};
  t.info[n] = BlockInfo{size, raw, room};
  Store(front, FrontGuard(n, t.number));
  Store(back, BackGuard);
  t.count.store(n + 1, std::memory_order_release);
}

void AddUsage(Table& t, std::size_t bytes) {
  t.usage.store(t.usage.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}

// Takes memory back into table t's lists, or to the pool.
void Release(Table& t, const BlockInfo& b) {
  if (b.Room >= pageSize) {
    GiveRun(b.Raw, b.Room);
    return;
  }
  const std::size_t c = (b.Room - 2 * GuardSize) / ClassStep;
  SetWord(b.Raw, FreedWord);
  SetPointer(b.Raw + sizeof(uint64_t), t.freeSlots[c]);
  t.freeSlots[c] = b.Raw;
}

unsigned char* TakeSlot(Table& t, std::size_t c) {
  if (unsigned char* p = t.freeSlots[c]) {
    t.freeSlots[c] = static_cast<unsigned char*>(Pointer(p + sizeof(uint64_t)));
    return p;
  }
  const std::size_t bytes = SlotBytes(c);
  if (t.cut[c] == nullptr || static_cast<std::size_t>(t.cutEnd[c] - t.cut[c]) < bytes) {
    unsigned char* chunk = ClaimLocked(ChunkBytes);
    if (chunk == nullptr) return nullptr;
    t.cut[c] = chunk;
    t.cutEnd[c] = chunk + ChunkBytes;
  }
  unsigned char* p = t.cut[c];
  t.cut[c] += bytes;
  return p;
}

// Guard words of the block at `at` in its table differ from what they were given.
bool Damaged(const GuardPlaces& at, Guard front) {
  const Guard d = (Load(at.Front) ^ front) | (Load(at.Back) ^ BackGuard);
  return (d[0] | d[1]) != 0;
}

// Takes the block whose front guard is at `front` out of table t, which the caller holds.
void Remove(Table& t, unsigned char* front) {
  const std::size_t n = t.count.load(std::memory_order_relaxed);
  GuardPlaces* g = t.guards.load(std::memory_order_relaxed);
  const std::size_t i = Word(front) - FrontWord;
  // A block that is not in the table (freed before, or its front guard overwritten) is left
  // alone; the next check reports it.
  if (i >= n || g[i].Front != front) {
    MarkDamaged();
    return;
  }
  if (Damaged(g[i], FrontGuard(i, t.number))) MarkDamaged();
  const BlockInfo b = t.info[i];
  SetWord(front, FreedWord);
  // The last block takes the freed place; its first guard word learns the new place, unless
  // it is damaged, which must stay visible.
  if (i != n - 1) {
    g[i] = g[n - 1];
    t.info[i] = t.info[n - 1];
    if (Word(g[i].Front) != FrontWord + n - 1)
      MarkDamaged();
    else
      SetWord(g[i].Front, FrontWord + i);
  }
  t.count.store(n - 1, std::memory_order_release);
  t.usage.store(t.usage.load(std::memory_order_relaxed) - b.Size, std::memory_order_relaxed);
  Release(t, b);
  if (limit.load(std::memory_order_relaxed) != HeapUnlimited &&
      t.allowance.load(std::memory_order_relaxed) - t.usage.load(std::memory_order_relaxed) >
          2 * AllowanceStep)
    Return(t);
}

// The frozen blocks: the shared table's blocks at the freeze, sorted by address, and the
// read-only pages that hold their guards.
struct FrozenBlock {
  unsigned char* Front;
  unsigned char* Back;
  BlockInfo Info;
  bool Freed;  // freed during the freeze; its memory is taken back at the thaw
};
struct Frozen {
  FrozenBlock* blocks = nullptr;
  std::size_t count = 0, capacity = 0;
  unsigned char** pages = nullptr;  // sorted
  std::size_t* first = nullptr;     // of page k: the blocks first[k] .. last[k] - 1 touch it
  std::size_t* last = nullptr;
  unsigned char* written = nullptr;  // of page k: it has been written since the freeze
  std::size_t* writtenList = nullptr;
  unsigned char* listed = nullptr;  // entry i of writtenList is complete
  std::size_t pageCount = 0, pageCapacity = 0;
  std::atomic<std::size_t> writtenCount{0};
  // The shared table's free slots and the rest of its chunks' pages at the freeze: they lie
  // beside frozen blocks, so blocks made during the freeze do not take them.
  unsigned char* keptSlots[Classes] = {};
};
Frozen frozen;
std::atomic<bool> isFrozen{false};
int freezeDepth = 0;  // under the shared table's lock

// The block of the frozen set whose front guard is at `front`, freed by any thread.
void FreeFrozen(unsigned char* front) {
  const std::size_t i = Word(front) - FrontWord;
  if (i >= frozen.count || frozen.blocks[i].Front != front || frozen.blocks[i].Freed) {
    MarkDamaged();
    return;
  }
  FrozenBlock& b = frozen.blocks[i];
  if (Damaged(GuardPlaces{b.Front, b.Back}, FrontGuard(i, FrozenTag))) MarkDamaged();
  b.Freed = true;
  shared->usage.store(shared->usage.load(std::memory_order_relaxed) - b.Info.Size,
                      std::memory_order_relaxed);
}

void FreeBlock(void* p);

// Frees what other threads have freed of table t's blocks, a batch at a time; t is the
// caller's own. Closing it makes other threads free its blocks in the shared table.
void Drain(Table& t, bool close) {
  constexpr std::size_t Batch = 64;
  for (;;) {
    void* batch[Batch];
    std::size_t n;
    {
      Locked l(t.remoteLock);
      n = std::min(Batch, t.pendingCount);
      t.pendingCount -= n;
      std::memcpy(batch, t.pending + t.pendingCount, n * sizeof(void*));
      if (t.pendingCount == 0) {
        t.remote.store(false, std::memory_order_relaxed);
        if (close) t.closed.store(true, std::memory_order_relaxed);
      }
    }
    for (std::size_t i = 0; i < n; ++i) FreeBlock(batch[i]);
    if (n < Batch && (!close || t.closed.load(std::memory_order_relaxed))) return;
  }
}

// Hands block p to table t's owner; false when the owner has ended. A block handed over
// twice is damage.
bool HandOver(Table& t, void* p) {
  Locked l(t.remoteLock);
  if (t.closed.load(std::memory_order_acquire)) return false;
  if (std::find(t.pending, t.pending + t.pendingCount, p) != t.pending + t.pendingCount) {
    MarkDamaged();
    return true;
  }
  if (t.pendingCount == t.pendingCapacity) {
    const std::size_t more = t.pendingCapacity ? 2 * t.pendingCapacity : 64;
    void** grown = reinterpret_cast<void**>(ClaimLocked(more * sizeof(void*)));
    if (grown == nullptr) return true;  // the block stays allocated
    std::memcpy(grown, t.pending, t.pendingCount * sizeof(void*));
    t.pending = grown;
    t.pendingCapacity = more;
  }
  t.pending[t.pendingCount++] = p;
  t.remote.store(true, std::memory_order_relaxed);
  return true;
}

// Frees a block of any table from any thread.
void FreeBlock(void* p) {
  unsigned char* front = static_cast<unsigned char*>(p) - GuardSize;
  Table& me = Mine();
  for (;;) {
    const std::size_t tag = Word(front + sizeof(uint64_t)) - FrontWord;
    if (tag == FrozenTag || tag == 0) {
      Writing w(*shared);
      const std::size_t now = Word(front + sizeof(uint64_t)) - FrontWord;
      if (now != tag) continue;  // thawed meanwhile
      if (tag == FrozenTag)
        FreeFrozen(front);
      else
        Remove(*shared, front);
      return;
    }
    if (tag >= tableCount.load(std::memory_order_acquire)) {
      MarkDamaged();
      return;
    }
    Table& t = *tables[tag];
    if (&t == &me) {
      Remove(t, front);
      return;
    }
    // Another thread's block goes to that thread; when the thread has ended, its blocks
    // have moved to the shared table and the loop finds them there.
    if (HandOver(t, p)) return;
  }
}

// Table t's blocks move to the shared table, t is closed to other threads' frees and waits for
// the next thread; its owner, the calling thread, uses the shared table from then on.
void Retire(Table& t) {
  std::size_t moved = 0;
  {
    Writing w(*shared);
    const std::size_t n = t.count.load(std::memory_order_relaxed);
    GuardPlaces* g = t.guards.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < n; ++i) {
      if (!HasRoom(*shared)) std::abort();  // no memory for the shared table's entries
      if (Damaged(g[i], FrontGuard(i, t.number))) MarkDamaged();
      moved += t.info[i].Size;
      const BlockInfo& b = t.info[i];
      Enter(*shared, g[i].Front, g[i].Back, b.Size, b.Raw, b.Room);
    }
    AddUsage(*shared, moved);
    t.count.store(0, std::memory_order_relaxed);
    t.usage.store(0, std::memory_order_relaxed);
    Locked l(poolLock);
    if (limit.load(std::memory_order_relaxed) != HeapUnlimited) {
      granted = granted - t.allowance.load(std::memory_order_relaxed) + moved;
      shared->allowance.store(shared->allowance.load(std::memory_order_relaxed) + moved,
                              std::memory_order_relaxed);
    }
    t.allowance.store(0, std::memory_order_relaxed);
  }
  mine = shared;
  Drain(t, true);
  Locked l(poolLock);
  t.allowance.store(limit.load(std::memory_order_relaxed) == HeapUnlimited ? HeapUnlimited : 0,
                    std::memory_order_relaxed);
  freeTables[freeTableCount++] = t.number;
}

// At the end of a thread.
void CloseMine() {
  if (mine != shared) Retire(*mine);
}

// A new block, or null when the limit or the memory refuses it.
void* TryAllocate(std::size_t size, std::size_t align) {
  Table& t = Mine();
  if (&t != shared && t.remote.load(std::memory_order_relaxed)) Drain(t, false);
  if (size > SIZE_MAX / 2 || align > SIZE_MAX / 4) return nullptr;
  Writing w(t);
  const std::size_t room =
      t.allowance.load(std::memory_order_relaxed) - t.usage.load(std::memory_order_relaxed);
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
  if (p != nullptr) FreeBlock(p);
}

// Nonzero where a guard word of the n blocks of a table with the given number differs from
// what it was given. Every block is read, whatever an earlier one showed: no branch in the
// loop but its end, and four blocks a pass, so that the loads of several blocks are under way
// at once.
Guard Walk(const GuardPlaces* g, std::size_t n, std::size_t tag) {
  Guard bad = {0, 0};
  Guard front = FrontGuard(0, tag);
#pragma GCC unroll 4
  for (std::size_t i = 0; i < n; ++i, front += NextPlace)
    bad |= (Load(g[i].Front) ^ front) | (Load(g[i].Back) ^ BackGuard);
  return bad;
}

// The frozen blocks on the pages written since the freeze.
Guard WalkWritten() {
  Guard bad = {0, 0};
  const std::size_t n = frozen.writtenCount.load(std::memory_order_acquire);
  for (std::size_t w = 0; w < n; ++w) {
    if (!__atomic_load_n(&frozen.listed[w], __ATOMIC_ACQUIRE)) continue;
    const std::size_t k = frozen.writtenList[w];
    for (std::size_t i = frozen.first[k]; i < frozen.last[k]; ++i) {
      const FrozenBlock& b = frozen.blocks[i];
      bad |= (Load(b.Front) ^ FrontGuard(i, FrozenTag)) | (Load(b.Back) ^ BackGuard);
    }
  }
  return bad;
}

// The place of page `at` among the read-only pages, or pageCount.
std::size_t PageIndex(const void* at) {
  const auto a = reinterpret_cast<std::uintptr_t>(at) & ~(std::uintptr_t(pageSize) - 1);
  unsigned char** end = frozen.pages + frozen.pageCount;
  unsigned char** p = std::lower_bound(frozen.pages, end, reinterpret_cast<unsigned char*>(a));
  return p != end && reinterpret_cast<std::uintptr_t>(*p) == a ? std::size_t(p - frozen.pages)
                                                               : frozen.pageCount;
}

struct sigaction earlier;

// A write to a read-only page of the freeze: the page becomes writable and is listed as
// written. Any other fault goes to the handler that was there before.
void OnFault(int sig, siginfo_t* si, void* context) {
  if (isFrozen.load(std::memory_order_acquire)) {
    const std::size_t k = PageIndex(si->si_addr);
    if (k < frozen.pageCount) {
      const int kept = errno;
      if (!__atomic_exchange_n(&frozen.written[k], 1, __ATOMIC_ACQ_REL)) {
        const std::size_t w = frozen.writtenCount.fetch_add(1, std::memory_order_acq_rel);
        frozen.writtenList[w] = k;
        __atomic_store_n(&frozen.listed[w], 1, __ATOMIC_RELEASE);
      }
      mprotect(frozen.pages[k], pageSize, PROT_READ | PROT_WRITE);
      errno = kept;
      return;
    }
  }
  if (earlier.sa_flags & SA_SIGINFO) {
    earlier.sa_sigaction(sig, si, context);
  } else if (earlier.sa_handler == SIG_DFL || earlier.sa_handler == SIG_IGN) {
    // The fault repeats on return and then ends the process as it would have.
    signal(sig, SIG_DFL);
  } else {
    earlier.sa_handler(sig);
  }
}

// Our handler stays in front: if another one has been installed since, it becomes the one
// this handler passes other faults to.
void InstallHandler() {
  struct sigaction now;
  sigaction(SIGSEGV, nullptr, &now);
  if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == OnFault) return;
  struct sigaction mineAction = {};
  mineAction.sa_sigaction = OnFault;
  mineAction.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&mineAction.sa_mask);
  sigaction(SIGSEGV, &mineAction, &earlier);
}

// Sets the protection of the read-only pages, a run of neighbours at a time.
void Protect(int protection) {
  for (std::size_t k = 0; k < frozen.pageCount;) {
    std::size_t j = k + 1;
    while (j < frozen.pageCount && frozen.pages[j] == frozen.pages[j - 1] + pageSize) ++j;
    mprotect(frozen.pages[k], (j - k) * pageSize, protection);
    k = j;
  }
}

template <class T>
bool Reserve(T*& array, std::size_t n) {
  array = reinterpret_cast<T*>(Claim(std::max<std::size_t>(n, 1) * sizeof(T)));
  return array != nullptr;
}

// Room for the frozen set of n blocks (at most four guard pages each).
bool ReserveFrozen(std::size_t n) {
  Locked l(poolLock);
  if (n > frozen.capacity) {
    if (!Reserve(frozen.blocks, n)) return false;
    frozen.capacity = n;
  }
  const std::size_t pages = 4 * n;
  if (pages > frozen.pageCapacity) {
    if (!Reserve(frozen.pages, pages) || !Reserve(frozen.first, pages) ||
        !Reserve(frozen.last, pages) || !Reserve(frozen.written, pages) ||
        !Reserve(frozen.writtenList, pages) || !Reserve(frozen.listed, pages))
      return false;
    frozen.pageCapacity = pages;
  }
  return true;
}

unsigned char* PageOf(const unsigned char* p) {
  return reinterpret_cast<unsigned char*>(reinterpret_cast<std::uintptr_t>(p) &
                                          ~(std::uintptr_t(pageSize) - 1));
}

// The shared table's free slots, and the slots still to be cut on the current page of each
// chunk, wait until the thaw: they lie beside frozen blocks.
void KeepSlots(Table& t) {
  for (std::size_t c = 1; c < Classes; ++c) {
    frozen.keptSlots[c] = t.freeSlots[c];
    t.freeSlots[c] = nullptr;
    if (t.cut[c] == nullptr) continue;
    unsigned char* fresh = PageOf(t.cut[c] - 1) + pageSize;
    const std::size_t bytes = SlotBytes(c);
    while (t.cut[c] < fresh && static_cast<std::size_t>(t.cutEnd[c] - t.cut[c]) >= bytes) {
      SetWord(t.cut[c], FreedWord);
      SetPointer(t.cut[c] + sizeof(uint64_t), frozen.keptSlots[c]);
      frozen.keptSlots[c] = t.cut[c];
      t.cut[c] += bytes;
    }
  }
}

void GiveBackSlots(Table& t) {
  for (std::size_t c = 1; c < Classes; ++c) {
    while (unsigned char* p = frozen.keptSlots[c]) {
      frozen.keptSlots[c] = static_cast<unsigned char*>(Pointer(p + sizeof(uint64_t)));
      SetPointer(p + sizeof(uint64_t), t.freeSlots[c]);
      t.freeSlots[c] = p;
    }
  }
}

#endif

}  // namespace

#ifndef BOKAL_SANITIZE

int heapcheck() {
  if (!checks.load(std::memory_order_relaxed)) return HEAP_OK;
  Table* t = mine;
  Guard bad = {damaged.load(std::memory_order_relaxed), 0};
  std::size_t blocks = 0;
  if (t != nullptr && t != shared) {
    if (t->remote.load(std::memory_order_relaxed)) Drain(*t, false);
    const std::size_t n = t->count.load(std::memory_order_relaxed);
    bad |= Walk(t->guards.load(std::memory_order_relaxed), n, t->number);
    blocks += n;
  }
  if (shared != nullptr) {
    for (Backoff backoff;; backoff.Wait()) {
      const unsigned s = shared->seq.load(std::memory_order_acquire);
      if (s & 1) continue;
      const std::size_t n = shared->count.load(std::memory_order_acquire);
      Guard found = Walk(shared->guards.load(std::memory_order_acquire), n, 0);
      std::size_t more = n;
      if (isFrozen.load(std::memory_order_acquire)) {
        found |= WalkWritten();
        more += frozen.count;
      }
      std::atomic_thread_fence(std::memory_order_acquire);
      if (shared->seq.load(std::memory_order_relaxed) != s) continue;
      bad |= found;
      blocks += more;
      break;
    }
  }
  if (bad[0] | bad[1]) return HEAP_CORRUPT;
  return blocks == 0 ? HEAP_EMPTY : HEAP_OK;
}

void HeapFreeze() {
  Mine();
  Table& t = *shared;
  Writing w(t);
  if (freezeDepth++ > 0) return;
  const std::size_t n = t.count.load(std::memory_order_relaxed);
  if (!ReserveFrozen(n)) {
    // Without room for the frozen set the heap stays as it is: every check walks it all.
    freezeDepth = 0;
    return;
  }
  GuardPlaces* g = t.guards.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < n; ++i) {
    if (Damaged(g[i], FrontGuard(i, 0))) MarkDamaged();
    frozen.blocks[i] = FrozenBlock{g[i].Front, g[i].Back, t.info[i], false};
  }
  frozen.count = n;
  std::sort(frozen.blocks, frozen.blocks + n,
            [](const FrozenBlock& a, const FrozenBlock& b) { return a.Front < b.Front; });
  std::size_t pages = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const FrozenBlock& b = frozen.blocks[i];
    Store(b.Front, FrontGuard(i, FrozenTag));
    for (const unsigned char* at :
         {b.Front, b.Front + GuardSize - 1, b.Back, b.Back + GuardSize - 1})
      frozen.pages[pages++] = PageOf(at);
  }
  t.count.store(0, std::memory_order_relaxed);
  std::sort(frozen.pages, frozen.pages + pages);
  frozen.pageCount = std::size_t(std::unique(frozen.pages, frozen.pages + pages) - frozen.pages);
  // The blocks that touch a page are neighbours in address order.
  for (std::size_t k = 0; k < frozen.pageCount; ++k) {
    unsigned char* page = frozen.pages[k];
    FrozenBlock* end = frozen.blocks + n;
    frozen.first[k] = std::size_t(
        std::partition_point(frozen.blocks, end,
                             [page](const FrozenBlock& b) { return b.Back + GuardSize <= page; }) -
        frozen.blocks);
    frozen.last[k] =
        std::size_t(std::partition_point(frozen.blocks, end,
                                         [page, size = pageSize](const FrozenBlock& b) {
                                           return b.Front < page + size;
                                         }) -
                    frozen.blocks);
    frozen.written[k] = 0;
    frozen.listed[k] = 0;
  }
  frozen.writtenCount.store(0, std::memory_order_relaxed);
  KeepSlots(t);
  InstallHandler();
  isFrozen.store(true, std::memory_order_release);
  Protect(PROT_READ);
}

namespace {

// The thaw, with the shared table held.
void Thaw(Table& t) {
  Protect(PROT_READ | PROT_WRITE);
  isFrozen.store(false, std::memory_order_release);
  for (std::size_t i = 0; i < frozen.count; ++i) {
    const FrozenBlock& b = frozen.blocks[i];
    if (Damaged(GuardPlaces{b.Front, b.Back}, FrontGuard(i, FrozenTag))) MarkDamaged();
    if (b.Freed) {
      Release(t, b.Info);
      continue;
    }
    if (!HasRoom(t)) std::abort();  // no memory for the entries the table had before
    Enter(t, b.Front, b.Back, b.Info.Size, b.Info.Raw, b.Info.Room);
  }
  frozen.count = 0;
  GiveBackSlots(t);
}

}  // namespace

void HeapThaw() {
  Mine();
  Table& t = *shared;
  Writing w(t);
  if (freezeDepth == 0 || --freezeDepth > 0) return;
  Thaw(t);
}

int heapwalk(heapinfo* hi) {
  Table& me = Mine();
  if (&me != shared && me.remote.load(std::memory_order_relaxed)) Drain(me, false);
  // The blocks in order: each table's by number, then the frozen ones not yet freed.
  const std::size_t tableNumbers = tableCount.load(std::memory_order_acquire);
  std::size_t tag = 0, i = 0;
  if (hi->ptr != nullptr) {
    const unsigned char* front = static_cast<unsigned char*>(hi->ptr) - GuardSize;
    tag = Word(front + sizeof(uint64_t)) - FrontWord;
    i = Word(front) - FrontWord;
    const bool live =
        tag == FrozenTag
            ? i < frozen.count && frozen.blocks[i].Front == front
            : tag < tableNumbers && i < tables[tag]->count.load(std::memory_order_relaxed) &&
                  tables[tag]->guards.load(std::memory_order_relaxed)[i].Front == front;
    if (!live) return HEAP_CORRUPT;
    ++i;
  }
  for (; tag < tableNumbers; ++tag, i = 0) {
    const Table& t = *tables[tag];
    if (i >= t.count.load(std::memory_order_relaxed)) continue;
    const GuardPlaces& g = t.guards.load(std::memory_order_relaxed)[i];
    if (Damaged(g, FrontGuard(i, tag))) return HEAP_CORRUPT;
    hi->ptr = g.Front + GuardSize;
    hi->size = t.info[i].Size;
    hi->in_use = 1;
    return HEAP_OK;
  }
  for (; i < frozen.count; ++i) {
    const FrozenBlock& b = frozen.blocks[i];
    if (b.Freed) continue;
    if (Damaged(GuardPlaces{b.Front, b.Back}, FrontGuard(i, FrozenTag))) return HEAP_CORRUPT;
    hi->ptr = b.Front + GuardSize;
    hi->size = b.Info.Size;
    hi->in_use = 1;
    return HEAP_OK;
  }
  return hi->ptr == nullptr ? HEAP_EMPTY : HEAP_END;
}

namespace {

// The bytes in live blocks of all threads.
std::size_t InUse() {
  std::size_t sum = 0;
  const std::size_t n = tableCount.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < n; ++i) sum += tables[i]->usage.load(std::memory_order_relaxed);
  return sum;
}

}  // namespace

void SetHeapLimit(std::size_t bytes) {
  Mine();
  Locked l(poolLock);
  limit.store(bytes, std::memory_order_relaxed);
  granted = 0;
  const std::size_t n = tableCount.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t use = tables[i]->usage.load(std::memory_order_relaxed);
    tables[i]->allowance.store(bytes == HeapUnlimited ? HeapUnlimited : use,
                               std::memory_order_relaxed);
    granted += use;
  }
}

std::size_t HeapInUse() {
  Table& me = Mine();
  if (&me != shared && me.remote.load(std::memory_order_relaxed)) Drain(me, false);
  return InUse();
}

unsigned long coreleft() {
  const std::size_t lim = limit.load(std::memory_order_relaxed);
  if (lim == HeapUnlimited) return SystemFree();
  const std::size_t use = HeapInUse();
  return lim > use ? lim - use : 0;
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
void HeapFreeze() {}
void HeapThaw() {}

#endif

void SetHeapChecks(bool on) { checks.store(on, std::memory_order_relaxed); }
