#pragma once
// The parts of the guarded heap, shared by its files (heap*.cpp); the platform's interface to
// the heap is heap.h.
//
// A block is [front guard | data | back guard]. The front guard holds the block's place: its
// index in its table and the table's number; the back guard, right after the data, a fixed
// byte. Each thread keeps its live blocks in a table that only it changes. A table without a
// thread of its own is closed: the table of a thread that has ended, the common table of the
// threads that have none, and the table set aside for a rendering. Closed tables change only
// under keptLock. A block of a thread that lives, freed by another thread, is handed over to
// its owner.
//
// Locks, always taken in this order: keptLock, a table's RemoteLock, poolLock.
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/heap.h"

namespace heap {

constexpr std::size_t GuardSize = 16;
constexpr uint64_t FrontWord = 0xF0E1D2C3B4A59687u;
// Written over the front guard when a block is freed, so that freeing it again is seen.
constexpr uint64_t FreedWord = 0xDEADBEEFDEADBEEFu;
constexpr unsigned char BackByte = 0xB5;
constexpr uint64_t BackFill = 0x0101010101010101u * BackByte;

// Guards are read and written as atomics: a check may read a guard that another thread
// damages, a thread freeing a block reads its place while the owner may move it. Each access
// is naturally aligned. (std::atomic_ref where the library has it; the compiler's builtins,
// of which it is made, where it does not, as in the libc++ of emscripten 3.1.6.)
template <class T>
T Load(const unsigned char* at) {
  T* p = reinterpret_cast<T*>(const_cast<unsigned char*>(at));
#ifdef __cpp_lib_atomic_ref
  return std::atomic_ref(*p).load(std::memory_order_relaxed);
#else
  return __atomic_load_n(p, __ATOMIC_RELAXED);
#endif
}
template <class T>
void Store(unsigned char* at, T value) {
  T* p = reinterpret_cast<T*>(at);
#ifdef __cpp_lib_atomic_ref
  std::atomic_ref(*p).store(value, std::memory_order_relaxed);
#else
  __atomic_store_n(p, value, __ATOMIC_RELAXED);
#endif
}
inline uint64_t LoadWord(const unsigned char* at) { return Load<uint64_t>(at); }
inline void StoreWord(unsigned char* at, uint64_t w) { Store(at, w); }
inline void StoreByte(unsigned char* at, unsigned char b) { Store(at, b); }

// The front guard: two words on a 16-byte boundary, right before the data.
inline void SetFront(unsigned char* front, std::size_t index, std::size_t table) {
  StoreWord(front, FrontWord + index);
  StoreWord(front + 8, FrontWord + table);
}
inline std::size_t IndexAt(const unsigned char* front) { return LoadWord(front) - FrontWord; }
inline std::size_t TableAt(const unsigned char* front) { return LoadWord(front + 8) - FrontWord; }
// Nonzero where the front guard differs from the place given.
inline uint64_t FrontDiff(const unsigned char* front, std::size_t index, std::size_t table) {
  return (LoadWord(front) ^ (FrontWord + index)) | (LoadWord(front + 8) ^ (FrontWord + table));
}

// The back guard: GuardSize bytes anywhere, right after the data. The bytes before its first
// whole word may share that word with the data, which another thread may be writing: they are
// written one by one and read in naturally aligned pieces that lie within the guard. The bytes
// after the guard's last whole word share theirs only with the slot's spare room, which nobody
// writes: they are read as one word.
inline std::size_t HeadBytes(const unsigned char* back) {
  return -reinterpret_cast<std::uintptr_t>(back) & 7;
}
inline void SetBack(unsigned char* back) {
  const std::size_t head = HeadBytes(back);
  if (head == 0) {
    StoreWord(back, BackFill);
    StoreWord(back + 8, BackFill);
    return;
  }
  for (std::size_t i = 0; i < head; ++i) StoreByte(back + i, BackByte);
  StoreWord(back + head, BackFill);
  for (std::size_t i = head + 8; i < GuardSize; ++i) StoreByte(back + i, BackByte);
}
// Nonzero where the back guard differs from the fill. One that begins on a whole word (after
// the data of a block of whole words: the ray stack's records, arrays of numbers) is two
// loads.
uint64_t SplitBackDiff(const unsigned char* back);
inline uint64_t BackDiff(const unsigned char* back) {
  if (HeadBytes(back) != 0) return SplitBackDiff(back);
  return (LoadWord(back) ^ BackFill) | (LoadWord(back + 8) ^ BackFill);
}

// n rounded up to a multiple of step, a power of two.
inline std::size_t RoundUp(std::size_t n, std::size_t step) { return (n + step - 1) & ~(step - 1); }

// Small blocks lie in slots of 16-byte size classes, cut from chunks of their class.
constexpr std::size_t ClassStep = 16, MaxSmall = 256, ChunkBytes = 16384;
constexpr std::size_t Classes = MaxSmall / ClassStep + 1;
inline std::size_t ClassOf(std::size_t size) {
  return size <= ClassStep ? 1 : RoundUp(size, ClassStep) / ClassStep;
}
inline std::size_t SlotBytes(std::size_t c) { return GuardSize + c * ClassStep + GuardSize; }
inline bool Small(std::size_t size, std::size_t align) {
  return size <= MaxSmall && align <= alignof(std::max_align_t);
}

// Where the guards of a live block lie, side by side in one array, so that a check needs no
// load that depends on another load of the block.
struct GuardPlaces {
  unsigned char* Front;
  unsigned char* Back;
};
// Whether a guard of the block at `index` of table `table` has changed.
inline bool Damaged(const GuardPlaces& g, std::size_t index, std::size_t table) {
  return (FrontDiff(g.Front, index, table) | BackDiff(g.Back)) != 0;
}
// What else a table keeps of a live block.
struct BlockInfo {
  std::size_t Size;    // bytes asked for
  unsigned char* Raw;  // its slot or run
  std::size_t Room;    // the bytes of the slot or run
};

struct Table {
  constexpr explicit Table(std::size_t number, bool closed) : Number(number), Closed(closed) {}

  std::size_t Number = 0;
  // The live blocks.
  GuardPlaces* Guards = nullptr;
  BlockInfo* Info = nullptr;
  std::size_t Count = 0, Capacity = 0;
  std::atomic<std::size_t> Usage{0};      // bytes asked for by the live blocks
  std::atomic<std::size_t> Allowance{0};  // its share of the limit, at least Usage
  // Memory for new small blocks: freed slots of each class (a freed slot's front guard keeps
  // the freed mark, its second word links the list), and the rest of the class's chunk.
  unsigned char* FreeSlots[Classes] = {};
  unsigned char* Cut[Classes] = {};
  unsigned char* CutEnd[Classes] = {};
  // Blocks freed by other threads, for the owner to take out; under RemoteLock.
  std::mutex RemoteLock;
  std::atomic<bool> Remote{false};  // Pending holds blocks
  std::atomic<bool> Closed{false};  // no thread owns it; set and cleared under both locks
  void** Pending = nullptr;
  std::size_t PendingCount = 0, PendingCapacity = 0;
  // Under keptLock while closed.
  Table* NextClosed = nullptr;
  bool Left = false;      // its thread has left it: it goes back to the pool once empty
  bool Draining = false;  // its last thread still frees what was handed over to it
};

// Tables by number; number 0 is the common table.
constexpr std::size_t MaxTables = 4096;
extern Table* tables[MaxTables];
extern std::atomic<std::size_t> tableCount;
extern Table common;
extern constinit thread_local Table* mine;  // the calling thread's open table, or common

extern std::mutex poolLock;  // the memory, the tables' numbers, the limit's sum
extern std::mutex keptLock;  // the closed tables
extern Table* closedTables;  // linked through NextClosed
// The blocks in closed tables, and whether a rendering has set the heap aside.
extern std::atomic<std::size_t> closedBlocks;
extern std::atomic<bool> setAside;

extern std::atomic<bool> checks;
extern std::atomic<bool> damaged;  // a damaged block was freed, or a free met no live block
inline void MarkDamaged() { damaged.store(true, std::memory_order_relaxed); }

// The reserved region (heapregion.cpp): whole pages of new memory, or null.
extern std::size_t pageSize;
unsigned char* Claim(std::size_t bytes);  // under poolLock
unsigned char* ClaimLocked(std::size_t bytes);
unsigned char* TakeRun(std::size_t bytes);
void GiveRun(unsigned char* raw, std::size_t bytes);
unsigned long SystemFree();

// The limit (heaplimit.cpp). Each table holds a share of it, its allowance, taken a step at a
// time; the shares add up to at most the limit.
extern std::atomic<std::size_t> limit;
constexpr std::size_t AllowanceStep = 4096;
bool Grant(Table& t, std::size_t need);
void Return(Table& t);
void MoveUsage(Table& from, Table& to, std::size_t bytes);
void TrimAllowance(Table& t);
inline void AddUsage(Table& t, std::size_t bytes) {
  t.Usage.store(t.Usage.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}
// Whether table t, its blocks using `use` bytes, holds more of a limit than it is to keep.
inline bool HoldsTooMuch(const Table& t, std::size_t use) {
  return limit.load(std::memory_order_relaxed) != HeapUnlimited &&
         t.Allowance.load(std::memory_order_relaxed) - use > 2 * AllowanceStep;
}

inline void SubtractUsage(Table& t, std::size_t bytes) {
  const std::size_t use = t.Usage.load(std::memory_order_relaxed) - bytes;
  t.Usage.store(use, std::memory_order_relaxed);
  if (HoldsTooMuch(t, use)) Return(t);
}

// Frees (heapnew.cpp): a block freed by any thread, and the blocks handed over to a table.
void FreeBlock(void* p);
void FreePending(Table& t);

// A new slot of class c from the class's chunk, or null (heapregion.cpp).
unsigned char* CutSlot(Table& t, std::size_t c);

// The tables (heaptables.cpp).
Table& FirstMine();  // at the first use on a thread
// The calling thread's table, made at its first use.
inline Table& Mine() { return mine != nullptr ? *mine : FirstMine(); }
bool Grow(Table& t);
void LinkClosed(Table& t);
void Recycle(Table& t);
void TakeOverLeft(Table& to);
extern Table* programTable;  // the table of the thread that made the first block

// The way of a block of its own thread, in and out, which every push and pop of the ray stack
// takes: short, and inline where it is used.
// A freed slot holds the next freed slot of its class after its first word.
inline unsigned char* NextSlot(const unsigned char* slot) {
  return reinterpret_cast<unsigned char*>(std::uintptr_t(LoadWord(slot + 8)));
}

inline unsigned char* TakeSlot(Table& t, std::size_t c) {
  unsigned char* p = t.FreeSlots[c];
  if (p == nullptr) return CutSlot(t, c);
  t.FreeSlots[c] = NextSlot(p);
  return p;
}

// A small block's slot goes to the list of its class.
inline void FreeSlot(Table& t, const BlockInfo& b) {
  const std::size_t c = (b.Room - 2 * GuardSize) / ClassStep;
  StoreWord(b.Raw, FreedWord);
  StoreWord(b.Raw + 8, reinterpret_cast<std::uintptr_t>(t.FreeSlots[c]));
  t.FreeSlots[c] = b.Raw;
}

inline void Release(Table& t, const BlockInfo& b) {
  if (b.Room >= pageSize)
    GiveRun(b.Raw, b.Room);
  else
    FreeSlot(t, b);
}

inline bool HasRoom(Table& t) { return t.Count < t.Capacity || Grow(t); }

// Enters a block into table t, which has room. (The block's information comes in parts, not
// as one BlockInfo that the caller has just stored: the stores then need not wait for the
// loads of a copy.)
inline void Enter(Table& t, unsigned char* front, unsigned char* back, std::size_t size,
                  unsigned char* raw, std::size_t room) {
  const std::size_t n = t.Count;
  t.Guards[n] = GuardPlaces{front, back};
  t.Info[n] = BlockInfo{size, raw, room};
  SetFront(front, n, t.Number);
  SetBack(back);
  t.Count = n + 1;
}

// A small block of `size` bytes in the calling thread's own table, in a slot of its class that
// waits to be taken again (as the slot of the ray-stack record freed a moment before does).
// Null where the long way must decide: no table of its own, blocks handed over to be freed, no
// slot waiting, a full table, the limit.
inline void* TakeOwn(std::size_t size) {
  Table* t = mine;
  if (t == nullptr || t == &common || size > MaxSmall) return nullptr;
  const std::size_t c = ClassOf(size);
  unsigned char* raw = t->FreeSlots[c];
  const std::size_t use = t->Usage.load(std::memory_order_relaxed);
  if (raw == nullptr || t->Count == t->Capacity || t->Remote.load(std::memory_order_relaxed) ||
      size > t->Allowance.load(std::memory_order_relaxed) - use)
    return nullptr;
  t->FreeSlots[c] = NextSlot(raw);
  unsigned char* data = raw + GuardSize;
  Enter(*t, raw, data + size, size, raw, SlotBytes(c));
  t->Usage.store(use + size, std::memory_order_relaxed);
  return data;
}

// Takes the block whose front guard is at `front` out of table t, which that guard names; its
// memory goes to the lists of table `lists`. (The guard's index is then right by itself: the
// block is damaged when the table holds another block at that index, or its back guard is.)
inline void Remove(Table& t, unsigned char* front, Table& lists) {
  const std::size_t n = t.Count;
  const std::size_t i = IndexAt(front);
  // A block that is not in the table (freed before, or its front guard overwritten) is left
  // alone; the next check reports it.
  if (i >= n || t.Guards[i].Front != front) {
    MarkDamaged();
    return;
  }
  if (BackDiff(t.Guards[i].Back)) MarkDamaged();
  const BlockInfo b = t.Info[i];
  StoreWord(front, FreedWord);
  // The last block takes the freed place; its first guard word learns the new place, unless
  // it is damaged, which must stay visible.
  if (i != n - 1) {
    t.Guards[i] = t.Guards[n - 1];
    t.Info[i] = t.Info[n - 1];
    unsigned char* moved = t.Guards[i].Front;
    if (IndexAt(moved) != n - 1)
      MarkDamaged();
    else
      StoreWord(moved, FrontWord + i);
  }
  t.Count = n - 1;
  SubtractUsage(t, b.Size);
  Release(lists, b);
}

// Frees block p the short way: the newest block of the calling thread's own table (as the top
// record of the ray stack is), in a small slot, with a back guard that begins on a whole word,
// and nothing of the table's share of the limit to give back. False where the long way
// (FreeBlock) must; the short way has no call, so that it saves no registers for one.
inline bool FreeOwn(void* p) {
  unsigned char* front = static_cast<unsigned char*>(p) - GuardSize;
  Table* t = mine;
  if (t == nullptr || t == &common || TableAt(front) != t->Number) return false;
  const std::size_t n = t->Count, i = IndexAt(front);
  if (n == 0 || i != n - 1) return false;
  const GuardPlaces g = t->Guards[i];
  const BlockInfo b = t->Info[i];
  const std::size_t use = t->Usage.load(std::memory_order_relaxed) - b.Size;
  if (g.Front != front || HeadBytes(g.Back) != 0 || b.Room >= pageSize || HoldsTooMuch(*t, use))
    return false;
  if (BackDiff(g.Back)) MarkDamaged();
  t->Count = i;
  t->Usage.store(use, std::memory_order_relaxed);
  FreeSlot(*t, b);
  return true;
}

}  // namespace heap
