// The heap's memory: one range of address space, reserved at the first allocation and made
// usable a step at a time. Nothing in it goes back to the system; freed runs of pages wait for
// the next large block that fits. Small blocks lie in slots of 16-byte size classes, cut from
// chunks of their class; a freed slot waits in a table's list for the next block of its class
// (heapparts.h), in no table, so it is neither walked nor checked.
#ifndef BOKAL_SANITIZE
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "platform/heapparts.h"

namespace heap {

std::mutex poolLock;
std::size_t pageSize = 4096;

namespace {

constexpr std::size_t CommitStep = std::size_t(1) << 20;
// The most address space the heap reserves: 64 GiB, or 512 MiB where addresses have 32 bits.
constexpr uint64_t MostReserved = sizeof(void*) >= 8 ? uint64_t(1) << 36 : uint64_t(1) << 29;
// Less than this is not worth reserving: the allocations fail instead.
constexpr std::size_t LeastReserved = std::size_t(64) << 10;

unsigned char* region = nullptr;
std::size_t regionBytes = 0, regionUsed = 0, regionCommitted = 0;

// What to ask for: at most half of the address space the process may have, so that thread
// stacks, the libraries and the C library's own allocations keep the other half.
std::size_t Wanted() {
  uint64_t want = MostReserved;
  rlimit space;
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
    want = std::min<uint64_t>(want, space.rlim_cur / 2);
  return std::size_t(want) & ~(pageSize - 1);
}

// Reserves the region, halving what it asks for until the system grants it.
bool Reserve() {
  pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (std::size_t bytes = Wanted(); bytes >= LeastReserved; bytes = bytes / 2 & ~(pageSize - 1)) {
    void* r = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (r == MAP_FAILED) continue;
    region = static_cast<unsigned char*>(r);
    regionBytes = bytes;
    return true;
  }
  return false;
}

// Freed runs of pages, kept for the next large block that fits.
struct Run {
  Run* Next;
  std::size_t Bytes;
};
Run* freeRuns = nullptr;

}  // namespace

unsigned char* Claim(std::size_t bytes) {
  if (region == nullptr && !Reserve()) return nullptr;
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
  std::lock_guard hold(poolLock);
  return Claim(bytes);
}

unsigned char* TakeRun(std::size_t bytes) {
  bytes = RoundUp(bytes, pageSize);
  std::lock_guard hold(poolLock);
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
  std::lock_guard hold(poolLock);
  Run* run = reinterpret_cast<Run*>(raw);
  *run = Run{freeRuns, bytes};
  freeRuns = run;
}

unsigned char* CutSlot(Table& t, std::size_t c) {
  const std::size_t bytes = SlotBytes(c);
  if (t.Cut[c] == nullptr || static_cast<std::size_t>(t.CutEnd[c] - t.Cut[c]) < bytes) {
    unsigned char* chunk = ClaimLocked(ChunkBytes);
    if (chunk == nullptr) return nullptr;
    t.Cut[c] = chunk;
    t.CutEnd[c] = chunk + ChunkBytes;
  }
  unsigned char* p = t.Cut[c];
  t.Cut[c] += bytes;
  return p;
}

}  // namespace heap
#endif
