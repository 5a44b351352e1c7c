// Small blocks: slots of 16-byte size classes, cut from chunks of their class. A freed slot
// waits in a table's list for the next block of its class; a waiting slot is in no table, so it
// is neither walked nor checked.
#ifndef BOKAL_SANITIZE
#include "platform/heapparts.h"

namespace heap {

unsigned char* TakeSlot(Table& t, std::size_t c) {
  if (unsigned char* p = t.FreeSlots[c]) {
    t.FreeSlots[c] = reinterpret_cast<unsigned char*>(std::uintptr_t(LoadWord(p + 8)));
    return p;
  }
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

void Release(Table& t, const BlockInfo& b) {
  if (b.Room >= pageSize) {
    GiveRun(b.Raw, b.Room);
    return;
  }
  const std::size_t c = (b.Room - 2 * GuardSize) / ClassStep;
  StoreWord(b.Raw, FreedWord);
  StoreWord(b.Raw + 8, reinterpret_cast<std::uintptr_t>(t.FreeSlots[c]));
  t.FreeSlots[c] = b.Raw;
}

}  // namespace heap
#endif
