// The heap's memory: one range of address space, reserved at the first allocation and made
// usable a step at a time. Nothing in it goes back to the system; a freed run of pages joins
// the free runs beside it and waits for the next large block that fits, and one that reaches
// the top of the used part gives its pages back to it. Small blocks lie in slots of 16-byte
// size classes, cut from chunks of their class; a freed slot waits in a table's list for the
// next block of its class (heapparts.h), in no table, so it is neither walked nor checked.
//
// WebAssembly has no address space to reserve: a mapping takes its memory at once. There
// the region is a segment of a few megabytes, and another follows when it is used up.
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
#ifdef __EMSCRIPTEN__
// A segment. The heap's page stays 4 KB: its large blocks round to it as on the native
// machines, not to WebAssembly's pages of 64 KB.
constexpr std::size_t SegmentBytes = std::size_t(4) << 20;
#else
// The most address space the heap reserves: 64 GiB, or 512 MiB where addresses have 32 bits.
constexpr uint64_t MostReserved = sizeof(void*) >= 8 ? uint64_t(1) << 36 : uint64_t(1) << 29;
// Less than this is not worth reserving: the allocations fail instead.
constexpr std::size_t LeastReserved = std::size_t(64) << 10;
#endif

unsigned char* region = nullptr;
std::size_t regionBytes = 0, regionUsed = 0, regionCommitted = 0;
std::size_t earlierSegments = 0;  // the bytes of the segments before this one

// Free runs of pages, in the order of their addresses; no two touch.
struct Run {
  Run* Next;
  std::size_t Bytes;
};
Run* freeRuns = nullptr;

unsigned char* Start(Run* r) { return reinterpret_cast<unsigned char*>(r); }

// Frees a run of whole pages, under poolLock: it joins the runs that touch it, and a run that
// ends at the top of the used part goes back to it.
void PutRun(unsigned char* raw, std::size_t bytes) {
  Run** link = &freeRuns;  // where it goes: behind the runs below it
  Run** below = nullptr;   // the link to the run just below it
  while (*link != nullptr && Start(*link) < raw) {
    below = link;
    link = &(*link)->Next;
  }
  Run* above = *link;
  if (above != nullptr && raw + bytes == Start(above)) {
    bytes += above->Bytes;
    above = above->Next;
  }
  if (below != nullptr && Start(*below) + (*below)->Bytes == raw) {
    raw = Start(*below);
    bytes += (*below)->Bytes;
    link = below;
  }
  if (raw + bytes == region + regionUsed) {
    regionUsed -= bytes;
    *link = above;
    return;
  }
  Run* run = reinterpret_cast<Run*>(raw);
  *run = Run{above, bytes};
  *link = run;
}

#ifdef __EMSCRIPTEN__
// A new segment for at least `bytes`; the rest of the one before becomes a free run.
bool Reserve(std::size_t bytes) {
  if (bytes > SIZE_MAX - pageSize) return false;
  bytes = std::max(SegmentBytes, RoundUp(bytes, pageSize));
  void* r = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (r == MAP_FAILED) return false;
  if (regionUsed < regionBytes) PutRun(region + regionUsed, regionBytes - regionUsed);
  earlierSegments += regionBytes;
  region = static_cast<unsigned char*>(r);
  regionBytes = regionCommitted = bytes;
  regionUsed = 0;
  return true;
}
#else
// What to ask for: at most half of the address space the process may have, so that thread
// stacks, the libraries and the C library's own allocations keep the other half.
std::size_t Wanted() {
  uint64_t want = MostReserved;
  rlimit space;
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
    want = std::min<uint64_t>(want, space.rlim_cur / 2);
  return std::size_t(want) & ~(pageSize - 1);
}

// Reserves the region once, halving what it asks for until the system grants it.
bool Reserve(std::size_t) {
  if (region != nullptr) return false;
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
#endif

}  // namespace

unsigned char* Claim(std::size_t bytes) {
  if ((region == nullptr || bytes > regionBytes - regionUsed) && !Reserve(bytes)) return nullptr;
  if (bytes > regionBytes - regionUsed) return nullptr;
  bytes = RoundUp(bytes, pageSize);  // still within the room, which is whole pages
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

// The first free run that fits, in the order of addresses, which keeps the large runs whole.
unsigned char* TakeRun(std::size_t bytes) {
  bytes = RoundUp(bytes, pageSize);
  std::lock_guard hold(poolLock);
  for (Run** r = &freeRuns; *r != nullptr; r = &(*r)->Next) {
    Run* run = *r;
    if (run->Bytes < bytes) continue;
    if (run->Bytes == bytes) {
      *r = run->Next;
    } else {
      Run* rest = reinterpret_cast<Run*>(Start(run) + bytes);
      *rest = Run{run->Next, run->Bytes - bytes};
      *r = rest;
    }
    return Start(run);
  }
  return Claim(bytes);
}

void GiveRun(unsigned char* raw, std::size_t bytes) {
  std::lock_guard hold(poolLock);
  PutRun(raw, RoundUp(bytes, pageSize));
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

std::size_t HeapFootprint() {
  std::lock_guard hold(heap::poolLock);
  return heap::earlierSegments + heap::regionUsed;
}
#endif
